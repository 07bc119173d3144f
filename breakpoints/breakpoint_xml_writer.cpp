/*
 * Turns breakpoint records into the text of a breakpoint file. FormatBreakpointXMLPieces writes
 * the head and the end of the document and runs a BreakpointWriter for each record, all into one
 * buffer that it hands to the callback whenever it is large enough. BreakpointWriter follows the
 * KnownElements table, going into inner groups by recursion, and puts kept elements back where
 * they were read. FormatBreakpointXML joins the pieces into one string.
 */
#include "breakpoints/breakpoint_xml_writer.h"

#include <functional>

#include "breakpoints/tracepoint.h"

namespace {

// A leaf element at the given depth, written from the element's name.
void WriteLeaf(std::string& out, std::string_view tabs, std::string_view name, std::string_view value) {
    out.append(tabs);
    out += '<';
    out.append(name);
    out += '>';
    // The value is copied as it stands, with no escaping, so it must already be valid as XML
    // content.
    out.append(value);
    out += "</";
    out.append(name);
    out += ">\n";
}

void WriteEmpty(std::string& out, std::string_view tabs, std::string_view name) {
    out.append(tabs);
    out += '<';
    out.append(name);
    out += " />\n";
}

// Writes a record's elements in the order of the element table, each kept element right after the
// known element it followed.
class BreakpointWriter {
  public:
    BreakpointWriter(std::string& out, const BreakpointXMLData& data) : m_Out(out), m_Data(data) {}

    void Write() {
        WriteText(m_Out, "\t\t<Breakpoint>\n");
        WriteGroup(KeptElement::Group::kBreakpoint, 3);
        WriteText(m_Out, "\t\t</Breakpoint>\n");
    }

  private:
    // The group's own elements, depth tabs in.
    void WriteGroup(KeptElement::Group group, std::size_t depth) {
        // The depths in use are 3 for the breakpoint, 4 for its groups and 5 for a group inside
        // one of them. kTabs has eight tabs, and substr would give no more than that for a deeper
        // level.
        const std::string_view tabs = kTabs.substr(0, depth);
        // Elements read before the group's first known element have after -1, which the loop below
        // never reaches.
        WriteKept(group, -1, tabs);
        const std::vector<KnownElement>& known = KnownElements(group);
        for (std::size_t index = 0; index < known.size(); ++index) {
            const KnownElement& element = known[index];
            switch (element.form) {
                case ElementForm::kText:
                    WriteLeaf(m_Out, tabs, element.name, *element.field(m_Data));
                    break;
                case ElementForm::kTextOrEmpty:
                    // An empty value gives <Labels /> in this form, while kText writes a start and
                    // an end tag even around nothing.
                    if (const FieldText& text = *element.field(m_Data); !text.empty()) {
                        WriteLeaf(m_Out, tabs, element.name, text);
                    } else {
                        WriteEmpty(m_Out, tabs, element.name);
                    }
                    break;
                case ElementForm::kGroup:
                    m_Out.append(tabs);
                    m_Out += '<';
                    m_Out.append(element.name);
                    m_Out += ">\n";
                    // Indexes start again at 0 in the inner group, and its kept elements are
                    // written by this call, matched by their own group.
                    WriteGroup(element.inner, depth + 1);
                    m_Out.append(tabs);
                    m_Out += "</";
                    m_Out.append(element.name);
                    m_Out += ">\n";
                    break;
                case ElementForm::kAlwaysEmpty:
                    WriteEmpty(m_Out, tabs, element.name);
                    break;
                case ElementForm::kNotWritten:
                    break;
            }
            // This runs for kNotWritten elements too; otherwise an element kept after one of them
            // would be lost.
            WriteKept(group, static_cast<int>(index), tabs);
        }
    }

    // The kept elements of a group that followed its known element `after`, each on a line of its own.
    void WriteKept(KeptElement::Group group, int after, std::string_view tabs) {
        // The whole list is scanned for each position, so elements kept at the same place stay in
        // the order they were read. One whose after is neither -1 nor an index of its group is not
        // written.
        for (const KeptElement& kept : m_Data.Kept) {
            if (kept.group == group && kept.after == after) {
                m_Out.append(tabs);
                m_Out.append(kept.text);
                m_Out += '\n';
            }
        }
    }

    static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t";
    std::string& m_Out;
    const BreakpointXMLData& m_Data;
};

}  // namespace

void WriteText(std::string& out, std::string_view text) {
    out.append(text);
}

// Both tags are given complete with their brackets, unlike WriteLeaf, which builds them from the
// name.
void WriteElement(std::string& out, std::string_view startTag, std::string_view value, std::string_view endTag) {
    out.append(startTag);
    out.append(value);
    out.append(endTag);
    out += '\n';
}

void FormatBreakpointXMLPieces(const std::vector<BreakpointXMLData>& list,
                               const std::function<void(std::string_view)>& write, std::string_view traceRun) {
    constexpr std::size_t kPiece = 1 << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    WriteText(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    WriteText(out,
              "<BreakpointCollection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n");
    WriteText(out, "\t<Breakpoints>\n");
    for (const BreakpointXMLData& data : list) {
        BreakpointWriter(out, data).Write();
        // The size is checked between records, so a piece ends with a whole record and may be
        // longer than kPiece. The view passed to write is good only during the call, since the
        // buffer is cleared and used again.
        if (out.size() >= kPiece) {
            write(out);
            out.clear();
        }
    }
    WriteText(out, "\t</Breakpoints>\n");
    WriteText(out, "</BreakpointCollection>\n");
    // The run record goes after the root's end tag, outside the document's elements.
    if (!traceRun.empty()) WriteText(out, WritingRunRecord(traceRun));
    // The last piece is always handed over, so write is called at least once, even for an empty
    // list.
    write(out);
}

std::string FormatBreakpointXML(const std::vector<BreakpointXMLData>& list, std::string_view traceRun) {
    std::string document;
    // An estimate that only saves regrowth: 6000 records reserve 9600256 bytes, and a longer text
    // still fits by growing.
    document.reserve(256 + list.size() * 1600);
    FormatBreakpointXMLPieces(
        list, [&](std::string_view piece) { document.append(piece); }, traceRun);
    return document;
}
