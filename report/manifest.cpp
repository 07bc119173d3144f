/*
 * Turns breakpoint records into the manifest of one run. A first pass sorts out the records whose
 * message is ours and tallies them by run; then one run is chosen, by name, as the writer of the
 * file, or by the position of its records; a second pass collects that run's tracepoints. An empty
 * string means success, any other is the reason for failure.
 */
#include "report/manifest.h"

#include <algorithm>
#include <optional>

#include "breakpoints/element_text.h"
#include "breakpoints/tracepoint.h"
#include "report/ui_texts.h"

namespace report {
namespace {

struct RunSeen {
    std::string runId;
    std::uint32_t tracepoints = 0;
    // Numbers count from 1, so the record at index 4 is in place when its number is 5.
    std::uint32_t inPlace = 0;  // whose number is their position
    std::size_t lastIndex = 0;  // of the run's last record
};

// The run and number of a record's message when it is one of ours.
std::optional<TracepointMessageParts> OurMessage(const std::string& message) {
    // The match must start at 0 and fill the message; with any text around it the tracepoint
    // counts as the user's.
    TracepointMessageParts parts;
    if (FindTracepointMessage(message, 0, parts) != 0 || parts.length != message.size()) return std::nullopt;
    return parts;
}

}  // namespace

std::string MakeManifest(const std::vector<BreakpointXMLData>& records, std::string_view runId, Manifest& manifest,
                         std::string_view writingRun) {
    manifest = Manifest();
    std::vector<RunSeen> runs;
    std::vector<std::optional<std::string>> messages(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        messages[i] = TracepointTextOf(records[i]);
        if (!messages[i]) continue;
        std::optional<TracepointMessageParts> parts = OurMessage(*messages[i]);
        if (!parts) {
            ++manifest.userTracepoints;
            // Emptied so that the second pass skips it and can parse what remains without
            // checking.
            messages[i].reset();
            continue;
        }
        auto run = std::find_if(runs.begin(), runs.end(),
                                [&](const RunSeen& seen) { return std::string_view(seen.runId) == parts->runId; });
        if (run == runs.end()) run = runs.insert(runs.end(), RunSeen{std::string(parts->runId)});
        ++run->tracepoints;
        if (parts->number == i + 1) ++run->inPlace;
        run->lastIndex = i;
    }
    const auto find = [&](std::string_view id) {
        return std::find_if(runs.begin(), runs.end(),
                            [&](const RunSeen& seen) { return std::string_view(seen.runId) == id; });
    };
    // A trace run that changed no line wrote a file that records it but holds none of its tracepoints.
    if (runId.empty() && !writingRun.empty() && find(writingRun) == runs.end()) {
        runs.push_back(RunSeen{std::string(writingRun)});
    }
    if (runs.empty()) return kNotTraceFile;

    // Points into runs, so nothing may be added to runs from here on.
    const RunSeen* own = nullptr;
    if (!runId.empty()) {
        auto named = find(runId);
        if (named == runs.end()) return std::string(kRunNotInFile) + std::string(runId);
        own = &*named;
        manifest.choice = RunChoice::kNamed;
    } else if (!writingRun.empty()) {
        // Always found, since a missing writing run was added above.
        own = &*find(writingRun);
        manifest.choice = RunChoice::kWriter;
    } else {
        manifest.choice = RunChoice::kPlaced;
        for (const RunSeen& run : runs) {
            // Only a run with all its records in place qualifies, and the one reaching furthest
            // down wins: last indexes 2 and 6 choose the second.
            if (run.inPlace == run.tracepoints && (own == nullptr || run.lastIndex > own->lastIndex)) own = &run;
        }
        if (own == nullptr) return kNoOwnRun;
    }
    manifest.runId = own->runId;
    for (const RunSeen& run : runs) {
        if (&run == own) continue;
        manifest.otherRuns.push_back({run.runId, run.tracepoints});
        if (manifest.choice == RunChoice::kPlaced && run.inPlace == run.tracepoints) {
            manifest.otherCandidates.push_back(run.runId);
        }
    }

    manifest.tracepoints.reserve(own->tracepoints);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!messages[i]) continue;
        TracepointMessageParts parts = *OurMessage(*messages[i]);
        if (parts.runId != std::string_view(manifest.runId)) continue;
        const BreakpointXMLData& record = records[i];
        Tracepoint tracepoint;
        tracepoint.number = parts.number;
        tracepoint.fileName = std::string(record.TextPosition.FileName.View());
        tracepoint.path = DecodeElementText(record.TextPosition.FileName.View());
        tracepoint.startLine = LenientInt(record.TextPosition.startLine.View());
        // Keeps the range from running backwards: start 12 with an end read as 0 gives 12.
        tracepoint.endLine = std::max(tracepoint.startLine, LenientInt(record.TextPosition.EndLine.View()));
        tracepoint.label = DecodeElementText(record.Labels.View());
        tracepoint.message = std::move(*messages[i]);
        manifest.tracepoints.push_back(std::move(tracepoint));
    }
    // A named run's tracepoints need not be in place; the report goes by their numbers.
    std::stable_sort(manifest.tracepoints.begin(), manifest.tracepoints.end(),
                     [](const Tracepoint& a, const Tracepoint& b) { return a.number < b.number; });
    return std::string();
}

}  // namespace report
