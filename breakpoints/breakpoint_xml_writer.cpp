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
    out.append(value);
    out += "</";
    out.append(name);
    out += ">\n";
}

// The kept elements of a group that followed its known element `after`, each on a line of its own.
class KeptWriter {
  public:
    KeptWriter(std::string& out, const BreakpointXMLData& data) : m_Out(out), m_Kept(data.Kept) {}
    void Write(KeptElement::Group group, int after, std::string_view tabs) {
        for (const KeptElement& kept : m_Kept) {
            if (kept.group == group && kept.after == after) {
                m_Out.append(tabs);
                m_Out.append(kept.text);
                m_Out += '\n';
            }
        }
    }

  private:
    std::string& m_Out;
    const std::vector<KeptElement>& m_Kept;
};

void WriteBreakpoint(std::string& out, const BreakpointXMLData& data) {
    constexpr std::string_view k3 = "\t\t\t";
    constexpr std::string_view k4 = "\t\t\t\t";
    constexpr std::string_view k5 = "\t\t\t\t\t";
    const TextPositionData& position = data.TextPosition;
    const ChecksumData& checksum = position.Checksum;
    const AddressLocationData& address = data.AddressLocation;
    KeptWriter kept(out, data);
    const bool any = !data.Kept.empty();
    using Group = KeptElement::Group;
    // A known element, then what was kept after it.
    auto leaf = [&](Group group, int index, std::string_view tabs, std::string_view name, std::string_view value) {
        WriteLeaf(out, tabs, name, value);
        if (any) kept.Write(group, index, tabs);
    };
    auto top = [&](int index, std::string_view name, std::string_view value) {
        leaf(Group::kBreakpoint, index, k3, name, value);
    };
    auto textPosition = [&](int index, std::string_view name, std::string_view value) {
        leaf(Group::kTextPosition, index, k4, name, value);
    };
    auto checksumLeaf = [&](int index, std::string_view name, std::string_view value) {
        leaf(Group::kChecksum, index, k5, name, value);
    };
    auto addressLeaf = [&](int index, std::string_view name, std::string_view value) {
        leaf(Group::kAddressLocation, index, k4, name, value);
    };

    WriteText(out, "\t\t<Breakpoint>\n");
    if (any) kept.Write(Group::kBreakpoint, -1, k3);
    top(0, "Version", data.Version);
    top(1, "IsEnabled", data.IsEnabled);
    top(2, "IsVisible", data.IsVisible);
    top(3, "IsEmulated", data.IsEmulated);
    top(4, "IsCondition", data.IsCondition);
    top(5, "ConditionType", data.ConditionType);
    top(6, "LocationType", data.LocationType);
    WriteText(out, "\t\t\t<TextPosition>\n");
    if (any) kept.Write(Group::kTextPosition, -1, k4);
    textPosition(0, "Version", position.Version);
    textPosition(1, "FileName", position.FileName);
    textPosition(2, "startLine", position.startLine);
    textPosition(3, "StartColumn", position.StartColumn);
    textPosition(4, "EndLine", position.EndLine);
    textPosition(5, "EndColumn", position.EndColumn);
    textPosition(6, "MarkerId", position.MarkerId);
    textPosition(7, "IsLineBased", position.IsLineBased);
    textPosition(8, "IsDocumentPathNotFound", position.IsDocumentPathNotFound);
    textPosition(9, "ShouldUpdateTextSpan", position.ShouldUpdateTextSpan);
    WriteText(out, "\t\t\t\t<Checksum>\n");
    if (any) kept.Write(Group::kChecksum, -1, k5);
    checksumLeaf(0, "Version", checksum.Version);
    checksumLeaf(1, "Algorithm", checksum.Algorithm);
    checksumLeaf(2, "ByteCount", checksum.ByteCount);
    // The checksum bytes are never written, whatever the record holds: the file has changed.
    WriteText(out, "\t\t\t\t\t<Bytes />\n");
    if (any) kept.Write(Group::kChecksum, 3, k5);
    WriteText(out, "\t\t\t\t</Checksum>\n");
    if (any) kept.Write(Group::kTextPosition, 10, k4);
    WriteText(out, "\t\t\t</TextPosition>\n");
    if (any) {
        // The named location is never written; what followed it stands after the text position.
        for (int index = 7; index <= 10; ++index) kept.Write(Group::kBreakpoint, index, k3);
    }
    top(11, "HitCountType", data.HitCountType);
    top(12, "HitCountTarget", data.HitCountTarget);
    top(13, "Language", data.Language);
    top(14, "IsMapped", data.IsMapped);
    top(15, "BreakpointType", data.BreakpointType);
    WriteText(out, "\t\t\t<AddressLocation>\n");
    if (any) kept.Write(Group::kAddressLocation, -1, k4);
    addressLeaf(0, "Version", address.Version);
    addressLeaf(1, "MarkerId", address.MarkerId);
    addressLeaf(2, "FunctionLine", address.FunctionLine);
    addressLeaf(3, "FunctionColumn", address.FunctionColumn);
    addressLeaf(4, "Language", address.Language);
    WriteText(out, "\t\t\t</AddressLocation>\n");
    if (any) kept.Write(Group::kBreakpoint, 16, k3);
    top(17, "DataCount", data.DataCount);
    top(18, "IsTracepointActive", data.IsTracepointActive);
    top(19, "IsBreakWhenHit", data.IsBreakWhenHit);
    top(20, "IsRunMacroWhenHit", data.IsRunMacroWhenHit);
    top(21, "UseChecksum", data.UseChecksum);
    if (data.Labels.empty()) {
        WriteText(out, "\t\t\t<Labels />\n");
    } else {
        WriteElement(out, "\t\t\t<Labels>", data.Labels, "</Labels>");
    }
    if (any) kept.Write(Group::kBreakpoint, 22, k3);
    top(23, "RequestRemapped", data.RequestRemapped);
    top(24, "parentIndex", data.parentIndex);
    WriteText(out, "\t\t</Breakpoint>\n");
}

}  // namespace

void WriteText(std::string& out, std::string_view text) {
    out.append(text);
}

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
        WriteBreakpoint(out, data);
        if (out.size() >= kPiece) {
            write(out);
            out.clear();
        }
    }
    WriteText(out, "\t</Breakpoints>\n");
    WriteText(out, "</BreakpointCollection>\n");
    if (!traceRun.empty()) WriteText(out, WritingRunRecord(traceRun));
    write(out);
}

std::string FormatBreakpointXML(const std::vector<BreakpointXMLData>& list, std::string_view traceRun) {
    std::string document;
    document.reserve(256 + list.size() * 1600);
    FormatBreakpointXMLPieces(
        list, [&](std::string_view piece) { document.append(piece); }, traceRun);
    return document;
}
