// libFuzzer target for taking a trace run's tracepoints from a breakpoint file: any file must be
// read without a fault, and what it gives must hold together: the run's tracepoints in number order,
// each with the run's message for its number and an end line not above its start; when the run is
// not named, each at its number's position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/breakpoint_xml_reader.h"
#include "report/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<BreakpointXMLData> records;
    ParseBreakpointXML(text, records);
    for (std::string_view runId : {std::string_view(), std::string_view("1f3a9c02")}) {
        report::Manifest manifest;
        std::string problem = report::MakeManifest(records, runId, manifest);
        if (!problem.empty()) continue;
        if (manifest.runId.size() != 8 || (!runId.empty() && std::string_view(manifest.runId) != runId)) std::abort();
        std::uint32_t previous = 0;
        for (const report::Tracepoint& tracepoint : manifest.tracepoints) {
            if (tracepoint.message != "Hitmapper " + manifest.runId + "#" + std::to_string(tracepoint.number)) {
                std::abort();
            }
            if (tracepoint.endLine < tracepoint.startLine || tracepoint.number < previous) std::abort();
            if (runId.empty() && (tracepoint.number == previous || tracepoint.number > records.size())) std::abort();
            previous = tracepoint.number;
        }
        std::size_t ours = manifest.tracepoints.size() + manifest.userTracepoints;
        for (const report::OtherRun& run : manifest.otherRuns) {
            if (run.runId == manifest.runId || run.tracepoints == 0) std::abort();
            ours += run.tracepoints;
        }
        if (ours > records.size()) std::abort();
    }
    return 0;
}
