// The report of one trace run: for each changed line that a tracepoint measured, hit (how often)
// or not hit, by file, with the run's totals and what the logs held besides (or, with the hits of a
// program run under the collector, how that program ended). Every output is made from this.
#ifndef HITMAPPER_REPORT_REPORT_H_
#define HITMAPPER_REPORT_REPORT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/hit_counter.h"
#include "report/manifest.h"

namespace report {

struct ReportLine {
    std::int32_t line = 0;           // the editor's: the first line is 1
    std::uint64_t count = 0;         // hits; 0 is not hit
    std::uint32_t tracepoint = 0;    // the number of the tracepoint that stands for the line
    bool own = true;                 // the tracepoint's own line; false for another line of its block
    std::string label;               // the tracepoint's
    std::vector<std::size_t> tests;  // with the collector's hits: the tests (Report::tests) that reached it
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

// Why no code stands for a line a tracepoint measured: known only when the hits come from running
// the program under the collector.
enum class NoCodeReason {
    kNoCodeAtLine,   // its file is in a loaded module's line table, the line is not (a comment, a blank
                     // line, code the compiler left out or merged)
    kFileNotLoaded,  // no module that loaded lists its file (a DLL that never loaded, a file not built)
};

// The measured lines of a file that no code stands for, for one reason.
struct NoCodeFile {
    std::string displayPath;
    std::string path;  // decoded, as FileReport.path
    NoCodeReason reason = NoCodeReason::kNoCodeAtLine;
    std::vector<std::int32_t> lines;  // the editor's, ascending
};

// How the program that the collector ran ended, and what it cost.
struct ProgramRun {
    enum class End {
        kExited,    // exitCode holds its code
        kCrashed,   // an exception it did not handle ended it: exception holds the code
        kTimedOut,  // ran past the time-out; it and its children were ended
        kStopped,   // the user stopped it; it and its children were ended
    };
    std::string command;  // the program and its arguments as given, UTF-8
    // The file its standard output and error went to (the dialog's way), UTF-8; empty: they passed
    // through.
    std::string outputFile;
    End end = End::kExited;
    std::uint32_t exitCode = 0;
    std::uint32_t exception = 0;
    bool count = false;                 // every entry to a line counted; otherwise one-shot
    std::uint64_t maxHits = 0;          // with count: counting a line stopped here; 0 is no cap
    double programSeconds = 0;          // from its start to its end, its children included
    double symbolSeconds = 0;           // spent loading debug information
    std::uint64_t breakpointStops = 0;  // stops of the program at the collector's breakpoints
    double collectorSeconds = 0;        // the whole collection: reading the trace file, the program's run
                                        // under the debugger and what the debugger did around it
    // Modules of the program without usable debug information, and optimised ones, by file name.
    std::vector<std::string> noDebugInformation;
    std::vector<std::string> optimised;
    // Measured files that no loaded module's line table lists, as display paths.
    std::vector<std::string> unmatchedFiles;
    // Measured files that could be either of several files of a module (display path, then the
    // module's files), taken for none of them.
    std::vector<std::pair<std::string, std::vector<std::string>>> ambiguousFiles;
    // Processes still running when the program ended, ended with it (their file names).
    std::vector<std::string> endedWithProgram;
    // Modules of 32-bit processes, which are not measured.
    std::vector<std::string> notSixtyFourBit;
    // The system's own modules whose debug information was not read.
    std::size_t systemModulesSkipped = 0;

    // Exited with 0.
    bool Succeeded() const { return end == End::kExited && exitCode == 0; }
};

// A test of a program run under the collector: one of its processes whose own code is measured
// (the program, the programs of a batch file, a test runner's children), or one GoogleTest test run
// in a process of its own.
struct TestRun {
    std::string command;  // the process's command line, UTF-8
    std::string name;     // a GoogleTest test's suite and name; "" for a process
    ProgramRun::End end = ProgramRun::End::kExited;
    std::uint32_t exitCode = 0;
    std::uint32_t exception = 0;
    bool endedWithProgram = false;  // it outlived the program and was ended with it
    double seconds = 0;
    std::uint64_t linesReached = 0;  // measured lines it reached (the report counts them)

    // Exited with 0 by itself.
    bool Passed() const { return end == ProgramRun::End::kExited && exitCode == 0 && !endedWithProgram; }
};

// The collector's hits, line by line: for a decoded path and an editor line, how often the program
// reached it, or why no code stands there, and which tests reached it. A measured line it does not
// list was not reached.
struct LineHits {
    std::uint64_t hits = 0;
    std::optional<NoCodeReason> noCode;
    std::vector<std::size_t> tests;  // indices into CollectedHits::tests, ascending
};
struct CollectedHits {
    std::map<std::pair<std::string, std::int32_t>, LineHits> lines;
    ProgramRun program;
    std::vector<TestRun> tests;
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
    // With the collector's hits only: the program and how it ended, and the measured lines that no
    // code stands for, by file and reason (in file order, kept out of files and totals).
    std::optional<ProgramRun> program;
    std::vector<NoCodeFile> noCode;
    // With the collector's hits: its tests, in the order they started, each with the count of
    // measured lines it reached.
    std::vector<TestRun> tests;
};

// A test's result as the documents name it: "passed", "failed" (exited with another code),
// "crashed", "timedOut", "stopped" or "ended" (it outlived the program).
const char* TestResultName(const TestRun& test);

// Whether the tracepoints of a file count, given its path decoded (".\src\a.cpp").
using MeasuredFile = std::function<LeftOutReason(const std::string& path)>;

// A tracepoint stands for its start line; with one breakpoint per changed block (onePerBlock), for
// each line from its start line to its end line. Unset, onePerBlock is taken to be on when a
// tracepoint spans more than one line. A line that several tracepoints stand for takes the highest
// count. Files that measured does not take (every file, when it is empty) are listed in leftOut
// instead.
Report MakeReport(const Manifest& manifest, const HitCounts& counts, std::optional<bool> onePerBlock = std::nullopt,
                  const MeasuredFile& measured = MeasuredFile());

// The same report with the hits of a program run under the collector: each line counts as the
// collector saw it, and a line no code stands for goes to noCode instead of its file.
Report MakeCollectedReport(const Manifest& manifest, const CollectedHits& collected,
                           std::optional<bool> onePerBlock = std::nullopt,
                           const MeasuredFile& measured = MeasuredFile());

// A line that MakeReport measures: its file decoded (".\src\a.cpp") and the editor's line.
struct MeasuredLine {
    std::string path;
    std::int32_t line = 0;
};

// Every line the report of these tracepoints measures, by the same rule (blocks, files left out),
// each once: files in order of their first tracepoint, lines ascending.
std::vector<MeasuredLine> MeasuredLines(const Manifest& manifest, std::optional<bool> onePerBlock = std::nullopt,
                                        const MeasuredFile& measured = MeasuredFile());

// Names for the documents: the end ("exited", "crashed", "timedOut", "stopped"), the reason
// ("noCodeAtLine", "fileNotLoaded"), an exception code ("0xC0000005") and seconds ("1.250").
const char* ProgramEndName(ProgramRun::End end);
const char* NoCodeReasonName(NoCodeReason reason);
std::string ExceptionText(std::uint32_t code);
std::string SecondsText(double seconds);
// How the program ended, in English for the summary and Markdown ("exited with code 1").
std::string ProgramEndText(const ProgramRun& program);

// The gate of --fail-under: fewer than percent of the measured lines were hit (never for no lines).
bool BelowGate(const LineTotals& totals, double percent);

// How many lines are shown around measured lines in a file's source.
constexpr std::int32_t kContextLines = 3;

}  // namespace report

#endif  // HITMAPPER_REPORT_REPORT_H_
