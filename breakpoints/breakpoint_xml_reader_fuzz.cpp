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

bool HasMarkup(const BreakpointXMLData& d) {
    const std::string* fields[] = {&d.Version,
                                   &d.IsEnabled,
                                   &d.IsVisible,
                                   &d.IsEmulated,
                                   &d.IsCondition,
                                   &d.ConditionType,
                                   &d.LocationType,
                                   &d.TextPosition.Version,
                                   &d.TextPosition.FileName,
                                   &d.TextPosition.startLine,
                                   &d.TextPosition.StartColumn,
                                   &d.TextPosition.EndLine,
                                   &d.TextPosition.EndColumn,
                                   &d.TextPosition.MarkerId,
                                   &d.TextPosition.IsLineBased,
                                   &d.TextPosition.IsDocumentPathNotFound,
                                   &d.TextPosition.ShouldUpdateTextSpan,
                                   &d.TextPosition.Checksum.Version,
                                   &d.TextPosition.Checksum.Algorithm,
                                   &d.TextPosition.Checksum.ByteCount,
                                   &d.HitCountType,
                                   &d.HitCountTarget,
                                   &d.Language,
                                   &d.IsMapped,
                                   &d.BreakpointType,
                                   &d.AddressLocation.Version,
                                   &d.AddressLocation.MarkerId,
                                   &d.AddressLocation.FunctionLine,
                                   &d.AddressLocation.FunctionColumn,
                                   &d.AddressLocation.Language,
                                   &d.DataCount,
                                   &d.IsTracepointActive,
                                   &d.IsBreakWhenHit,
                                   &d.IsRunMacroWhenHit,
                                   &d.UseChecksum,
                                   &d.Labels,
                                   &d.RequestRemapped,
                                   &d.parentIndex};
    for (const std::string* field : fields) {
        if (field->find('<') != std::string::npos) {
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
        if (!HasMarkup(record)) {
            // These four are never written, so they cannot come back.
            record.NamedLocationText.clear();
            record.NamedLocationLine.clear();
            record.NamedLocationColumn.clear();
            record.TextPosition.Checksum.Bytes.clear();
            plain.push_back(record);
        }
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
