#include "breakpoints/breakpoint_xml_reader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string_view TagNameView(std::string_view text, std::size_t pos) {
    std::size_t open = text.find('<', pos);
    if (open == kNone) {
        return {};
    }
    std::size_t start = open + 1;
    if (start < text.size() && text[start] == '/') {
        ++start;
    }
    std::size_t end = text.find_first_of(" />", start);
    if (end == kNone) {
        end = text.size();
    }
    return text.substr(start, end - start);
}

// One outermost element found by the scan: the whole element is [start, end), its content
// [contentBegin, contentEnd). A self-closing tag has no content (contentBegin == contentEnd == end).
struct Element {
    std::size_t start, contentBegin, contentEnd, end;
    bool selfClosing;
};

// The scan of ExtractElements, calling found(Element) for each outermost complete element and, when
// selfClosing is set, for each self-closing tag met at depth 0 as well. found returns false to stop.
template <typename Found>
void ScanElements(std::string_view text, bool selfClosing, Found found) {
    const std::size_t length = text.size();
    int depth = 0;
    std::string_view candidateName;
    std::size_t candidateStart = 0;
    // The first '>' at or after the scan position. The scan only moves forward, so this search
    // does too, which keeps the whole scan linear.
    std::size_t nextClose = text.find('>');
    for (std::size_t pos = 0; pos < length; ++pos) {
        const void* open = std::memchr(text.data() + pos, '<', length - pos);
        if (open == nullptr) return;
        pos = static_cast<std::size_t>(static_cast<const char*>(open) - text.data());
        if (nextClose != kNone && nextClose < pos) nextClose = text.find('>', pos);
        std::size_t close = nextClose;
        if (close == kNone) {
            return;  // a tag that never closes: nothing after it can complete
        }
        if (pos + 1 < length && text[pos + 1] == '/') {
            --depth;
            if (depth == 0 && TagNameView(text, pos) == candidateName) {
                std::size_t startClose = text.find('>', candidateStart);
                if (!found(Element{candidateStart, startClose + 1, pos, close + 1, false})) return;
                pos = close;
            }
        } else {
            if (text[close - 1] != '/') {
                if (depth == 0) {
                    candidateName = TagNameView(text, pos);
                    candidateStart = pos;
                }
                ++depth;
            } else if (selfClosing && depth == 0) {
                if (!found(Element{pos, close + 1, close + 1, close + 1, true})) return;
            }
            pos = close;
        }
    }
}

}  // namespace

void ExtractElements(std::string_view text, std::vector<std::string>& list, ExtractMode mode) {
    ScanElements(text, false, [&](const Element& e) {
        if (mode == ExtractMode::kInner) {
            list.emplace_back(text.substr(e.contentBegin, e.contentEnd - e.contentBegin));
        } else {
            list.emplace_back(text.substr(e.start, e.end - e.start));
        }
        return true;
    });
}

std::string GetTagName(std::string_view text, std::size_t pos) {
    return std::string(TagNameView(text, pos));
}

namespace {

// Calls store(name, content, element text, self-closing) for each element of a group's text, known
// or not, in order.
template <typename Store>
void ForEachElement(std::string_view text, Store store) {
    ScanElements(text, true, [&](const Element& e) {
        std::string_view whole = text.substr(e.start, e.end - e.start);
        // An end tag that holds a '<' ends its element only where the scan starts: written back
        // inside a breakpoint it would leave the file unreadable, so such an element is not kept.
        bool keepable = e.selfClosing || text.substr(e.contentEnd, e.end - e.contentEnd).find('<', 1) == kNone;
        store(TagNameView(whole, 0), text.substr(e.contentBegin, e.contentEnd - e.contentBegin), whole, e.selfClosing,
              keepable);
        return true;
    });
}

// The elements of one group of a breakpoint: known names fill fields (an element that closes itself
// sets nothing), other elements are kept with the known element they followed.
void ReadGroup(BreakpointXMLData& data, KeptElement::Group group, std::string_view text) {
    int lastKnown = -1;
    ForEachElement(text, [&](std::string_view name, std::string_view content, std::string_view whole, bool selfClosing,
                             bool keepable) {
        int index = KnownElementIndex(group, name);
        if (index < 0) {
            if (keepable) data.Kept.push_back({group, static_cast<std::int8_t>(lastKnown), std::string(whole)});
            return;
        }
        lastKnown = index;
        if (selfClosing) return;
        if (FieldText* field = KnownField(data, group, index)) {
            *field = content;
        } else {
            ReadGroup(data, InnerGroup(group, index), content);
        }
    });
}

}  // namespace

void SetBreakpointField(BreakpointXMLData& data, const std::string& name, const std::string& content) {
    int index = KnownElementIndex(KeptElement::Group::kBreakpoint, name);
    if (FieldText* field = index < 0 ? nullptr : KnownField(data, KeptElement::Group::kBreakpoint, index)) {
        *field = content;
    } else if (index >= 0) {
        ReadGroup(data, InnerGroup(KeptElement::Group::kBreakpoint, index), content);
    }
}

bool ParseBreakpointXML(std::string_view text, std::vector<BreakpointXMLData>& list) {
    // The first '>' normally closes the XML declaration (with any byte-order mark before it).
    std::size_t declarationEnd = text.find('>');
    std::string_view rest = declarationEnd == kNone ? std::string_view() : text.substr(declarationEnd + 1);

    // Only the first complete element counts as the root.
    std::string_view root;
    bool found = false;
    ScanElements(rest, false, [&](const Element& e) {
        root = rest.substr(e.contentBegin, e.contentEnd - e.contentBegin);
        found = true;
        return false;
    });
    if (!found) {
        return false;
    }
    BreakpointXMLData data;
    ScanElements(root, false, [&](const Element& collection) {
        std::string_view breakpoints =
            root.substr(collection.contentBegin, collection.contentEnd - collection.contentBegin);
        ScanElements(breakpoints, false, [&](const Element& breakpoint) {
            data.Clear();
            ReadGroup(data, KeptElement::Group::kBreakpoint,
                      breakpoints.substr(breakpoint.contentBegin, breakpoint.contentEnd - breakpoint.contentBegin));
            list.push_back(data);
            return true;
        });
        return true;
    });
    return true;
}
