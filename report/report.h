// The report of one trace run: for each changed line that a tracepoint measured, hit (how often)
// or not hit, by file, with the run's totals and what the logs held besides. Every output is made
// from this.
#ifndef HITMAPPER_REPORT_REPORT_H_
#define HITMAPPER_REPORT_REPORT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/hit_counter.h"
#include "report/manifest.h"

namespace report {

struct ReportLine {
    std::int32_t line = 0;         // the editor's: the first line is 1
    std::uint64_t count = 0;       // hits; 0 is not hit
    std::uint32_t tracepoint = 0;  // the number of the tracepoint that stands for the line
    bool own = true;               // the tracepoint's own line; false for another line of its block
    std::string label;             // the tracepoint's
};

struct LineTotals {
    std::uint64_t lines = 0;
    std::uint64_t hit = 0;
    std::uint64_t NotHit() const { return lines - hit; }
};

// The share of lines hit, in percent with one decimal ("75.0"), rounded down: "100.0" only when
// every line was hit. "100.0" for no lines.
std::string PercentText(const LineTotals& totals);

struct FileReport {
    std::string fileName;           // as stored (element text)
    std::string path;               // decoded: what the source reader is given (".\src\a.cpp")
    std::string displayPath;        // without a leading ".\", separated by '/' ("src/a.cpp")
    std::vector<ReportLine> lines;  // ascending, one per line
    LineTotals totals;
};

// Why the lines of a file are not measured.
enum class LeftOutReason {
    kMeasured,
    kNotCode,    // no language known as code: no debugger binds a breakpoint there
    kByPattern,  // the caller's patterns leave it out
};

// A file whose tracepoints the share leaves out.
struct LeftOutFile {
    std::string displayPath;
    std::uint64_t lines = 0;  // lines its tracepoints stand for
    LeftOutReason reason = LeftOutReason::kNotCode;
};

struct Report {
    std::string runId;
    RunChoice runChoice = RunChoice::kWriter;
    bool onePerBlock = false;
    std::vector<FileReport> files;  // worst first: lowest share hit, then most lines not hit
    LineTotals totals;
    // Messages of the run that name no tracepoint of the file.
    std::uint64_t unknownMessages = 0;
    std::vector<ForeignRun> foreignRuns;
    std::uint64_t moreForeignMessages = 0;
    std::vector<LogResult> logs;
    // From the breakpoint file: tracepoints of other runs, runs that could have written it too, and
    // the user's own tracepoints.
    std::vector<OtherRun> otherRuns;
    std::vector<std::string> otherCandidates;
    std::uint32_t userTracepoints = 0;
    // Files of the run's tracepoints that are not measured, in order of their first tracepoint.
    std::vector<LeftOutFile> leftOut;
    // Files the page does not read because they lie outside the folders the report may read
    // (outside the solution folder, another drive, another machine, a device), as display paths.
    std::vector<std::string> notRead;
};

// Whether the tracepoints of a file count, given its path decoded (".\src\a.cpp").
using MeasuredFile = std::function<LeftOutReason(const std::string& path)>;

// A tracepoint stands for its start line; with one breakpoint per changed block (onePerBlock), for
// each line from its start line to its end line. Unset, onePerBlock is taken to be on when a
// tracepoint spans more than one line. A line that several tracepoints stand for takes the highest
// count. Files that measured does not take (every file, when it is empty) are listed in leftOut
// instead.
Report MakeReport(const Manifest& manifest, const HitCounts& counts, std::optional<bool> onePerBlock = std::nullopt,
                  const MeasuredFile& measured = MeasuredFile());

// How many lines are shown around measured lines in a file's source.
constexpr std::int32_t kContextLines = 3;

}  // namespace report

#endif  // HITMAPPER_REPORT_REPORT_H_
