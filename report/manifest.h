// The tracepoints of one trace run, taken from the breakpoint file that run wrote: what the report
// measures. See docs/breakpoint-file.md (Tracepoints) for the messages.
#ifndef HITMAPPER_REPORT_MANIFEST_H_
#define HITMAPPER_REPORT_MANIFEST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"

namespace report {

struct Tracepoint {
    std::uint32_t number = 0;    // the message's number: the record's 1-based position in the file
    std::string fileName;        // TextPosition.FileName as stored (element text)
    std::string path;            // the same with its references resolved: UTF-8, e.g. ".\src\a.cpp"
    std::int32_t startLine = 0;  // 0-based, as stored
    std::int32_t endLine = 0;    // 0-based; never below startLine
    std::string label;           // Labels, references resolved
    std::string message;
};

// Tracepoints in the file that belong to another run, by run.
struct OtherRun {
    std::string runId;
    std::uint32_t tracepoints = 0;
};

// How the run measured was chosen.
enum class RunChoice {
    kWriter,  // the file records it as the run that wrote it
    kNamed,   // the caller named it
    kPlaced,  // the file records no run: the one whose tracepoints all sit at their numbers
};

struct Manifest {
    std::string runId;
    RunChoice choice = RunChoice::kWriter;
    std::vector<Tracepoint> tracepoints;  // in file order, so by number
    // Runs whose tracepoints were carried over from earlier files, in order of first appearance.
    std::vector<OtherRun> otherRuns;
    // Of those, the runs whose tracepoints all sit at their numbers' positions as well: they too
    // could have written this file (see MakeManifest).
    std::vector<std::string> otherCandidates;
    // Tracepoints whose message is not one of ours: the user's own.
    std::uint32_t userTracepoints = 0;
};

// Takes the run that wrote the file: a record is ours when its TracepointText is exactly a message
// `Hitmapper <run>#<number>`. A non-empty runId names the run; otherwise writingRun, the run the
// file records as the one that wrote it (breakpoints/tracepoint.h, WritingRunOf), is taken, even
// when it set no tracepoint. A file without that record (an earlier version's) is read as before:
// the run that wrote the file numbered its tracepoints by their positions, so only a run all of
// whose tracepoints sit at their numbers' positions can have written it. When more than one can
// (tracepoints of an earlier run that kept their places), the one with the latest tracepoint in the
// file is taken: new tracepoints stand before a carried-over one only by shifting it.
// Returns the text of the problem (a refusal of report/ui_texts.h), or an empty text.
std::string MakeManifest(const std::vector<BreakpointXMLData>& records, std::string_view runId, Manifest& manifest,
                         std::string_view writingRun = {});

}  // namespace report

#endif  // HITMAPPER_REPORT_MANIFEST_H_
