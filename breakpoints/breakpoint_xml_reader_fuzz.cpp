// libFuzzer target for the breakpoint file reader: any bytes must scan without reading outside the
// text, and records without markup in their values must survive a write and a second read, the
// elements they keep beyond their fields included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"

namespace {

// Whether a field of the group, or of a group inside it, holds a '<'.
bool HasMarkup(BreakpointXMLData& d, KeptElement::Group group = KeptElement::Group::kBreakpoint) {
    for (int index = 0; index < static_cast<int>(KnownElements(group).size()); ++index) {
        if (FieldText* field = KnownField(d, group, index)) {
            if (field->View().find('<') != std::string_view::npos) return true;
        } else if (HasMarkup(d, InnerGroup(group, index))) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<BreakpointXMLData> records;
    bool root = ParseBreakpointXML(text, records);

    // The stream, fed in uneven pieces, gives the exact reader's records or gives up.
    std::vector<BreakpointXMLData> streamed;
    BreakpointXMLStream stream(streamed);
    bool going = true;
    for (std::size_t at = 0, piece = 1; going && at < size; at += piece, piece = piece * 3 % 17 + 1) {
        going = stream.Feed(text.substr(at, piece));
    }
    if (going && stream.Finish()) {
        if (!root || streamed.size() != records.size() ||
            FormatBreakpointXML(streamed) != FormatBreakpointXML(records)) {
            std::abort();
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!(streamed[i].Kept == records[i].Kept) ||
                streamed[i].NamedLocationText != records[i].NamedLocationText ||
                streamed[i].TextPosition.Checksum.Bytes != records[i].TextPosition.Checksum.Bytes) {
                std::abort();
            }
        }
    }

    std::vector<BreakpointXMLData> plain;
    for (BreakpointXMLData& record : records) {
        // These four are never written, so they cannot come back.
        record.NamedLocationText.clear();
        record.NamedLocationLine.clear();
        record.NamedLocationColumn.clear();
        record.TextPosition.Checksum.Bytes.clear();
        if (!HasMarkup(record)) plain.push_back(record);
    }
    std::string document = FormatBreakpointXML(plain);
    std::vector<BreakpointXMLData> again;
    if (!ParseBreakpointXML(document, again) || again.size() != plain.size()) {
        std::abort();
    }
    if (FormatBreakpointXML(again) != document) {
        std::abort();
    }
    // Every kept element comes back, in its group (its place is checked by the document above).
    auto keptOf = [](const BreakpointXMLData& record) {
        std::vector<std::pair<int, std::string>> kept;
        for (const KeptElement& element : record.Kept) kept.emplace_back(static_cast<int>(element.group), element.text);
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (keptOf(plain[i]) != keptOf(again[i])) std::abort();
    }
    return 0;
}
