// The changed-line collector: runs a test program under Hitmapper's own small debugger, with a
// breakpoint only on the measured lines (one-shot, or counting), and tells for each line whether the
// program reached it, how often, or why no code stands there. Window-free in its interface; the
// debug loop itself lives behind platform/.
#ifndef HITMAPPER_COLLECT_COLLECTOR_H_
#define HITMAPPER_COLLECT_COLLECTOR_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace collect {

// A line to measure: the file as a trace run's tracepoint names it, decoded (UTF-8, relative to the
// solution folder, e.g. ".\src\a.cpp"), and the editor's line number (the first line is 1).
struct MeasuredLine {
    std::string path;
    std::int32_t line = 0;
};

struct CollectRequest {
    std::string program;                 // ANSI path of the program to start
    std::vector<std::string> arguments;  // passed as they are (quoted as the C runtime splits them)
    std::string workingFolder;           // empty: the collector's own
    std::vector<MeasuredLine> lines;
    // Line tables hold the build machine's absolute paths: a measured file matches a table's file
    // when the table's path ends with the measured path below this folder (case and separator
    // aside). ANSI; empty: the working folder.
    std::string slnFolder;
    bool count = false;                // count entries to each line; otherwise one-shot
    std::uint64_t maxHits = 0;         // with count: stop counting a line here; 0 is no cap
    std::uint32_t timeoutSeconds = 0;  // 0: none
    // Empty: the program's standard input, output and error are the collector's. Otherwise its
    // output and error go to this file (the dialog's way) and its input is empty.
    std::string outputFile;
};

// Why no code stands for a measured line.
enum class NoCode {
    kNone,           // code stands there: the line is measured
    kNoCodeAtLine,   // its file is in a loaded module's line table, the line is not (a comment, a
                     // blank line, code the compiler left out or merged)
    kFileNotLoaded,  // no module that loaded lists its file (a DLL that never loaded, a file not built)
};

struct LineOutcome {
    // One-shot: the processes that reached it (more when threads reached it at once), 0 not.
    std::uint64_t hits = 0;
    NoCode noCode = NoCode::kNone;
    std::vector<std::size_t> tests;  // the tests (CollectResult::tests) that reached it, ascending
};

enum class ProgramEnd {
    kExited,      // exitCode holds its code
    kCrashed,     // an exception it did not handle ended it: exception holds the code
    kTimedOut,    // ran past timeoutSeconds: it and its children were ended
    kStopped,     // the control asked for a stop (Ctrl+C, the dialog's 中断): ended likewise
    kNotStarted,  // startError says why
};

struct ModuleNote {
    enum class Kind {
        kNoDebugInformation,  // a module of the program (not a system DLL) without usable information
        kOptimised,           // its lines may map to no code or be merged
        kNot64Bit,            // a module of a 32-bit process: not measured
    };
    std::string name;  // the module's file name
    Kind kind = Kind::kNoDebugInformation;
};

// A process the program ran whose own code is measured (a module of it names a measured file): a
// test. The program itself, the programs a batch file runs, a test runner's children.
struct TestRun {
    std::string name;         // a GoogleTest test's suite and name when each ran alone; "" otherwise
    std::string commandLine;  // as it was started, UTF-8 ("" when it could not be read)
    std::string image;        // its executable's file name
    // kExited (exitCode), kCrashed (exception), or how the collector ended it: kTimedOut or
    // kStopped, and kExited with endedWithProgram when it outlived the program.
    ProgramEnd end = ProgramEnd::kExited;
    std::uint32_t exitCode = 0;
    std::uint32_t exception = 0;
    bool endedWithProgram = false;
    double seconds = 0;  // from its start to its end
};

// A measured file that could be either of several files a module's debug information names.
struct AmbiguousName {
    std::string measured;                  // as the request named it
    std::vector<std::string> moduleFiles;  // as the modules name them, UTF-8
};

struct CollectResult {
    std::vector<LineOutcome> lines;  // one per request line, in the request's order
    ProgramEnd end = ProgramEnd::kNotStarted;
    std::uint32_t exitCode = 0;
    std::uint32_t exception = 0;
    std::string startError;
    std::vector<ModuleNote> modules;
    // Measured files that no loaded module's line table lists, as the request named them.
    std::vector<std::string> unmatchedFiles;
    // Some measured file was found in some module's line table.
    bool anyDebugInformation = false;
    // Measured files that could be either of several files of a module, taken for none of them.
    std::vector<AmbiguousName> ambiguousFiles;
    // Processes still running when the program ended, ended with it (their image's file names).
    std::vector<std::string> endedWithProgram;
    // The system's own modules whose debug information was not read (their file names, each once).
    std::size_t systemModulesSkipped = 0;
    // The tests, in the order they started.
    std::vector<TestRun> tests;
    double programSeconds = 0;          // from the start to the end of the program (the children included)
    double symbolSeconds = 0;           // spent loading debug information
    std::uint64_t breakpointStops = 0;  // stops of the program at our breakpoints (its cost)
};

// Asked from any thread (Ctrl+C, 中断): the program and its children are ended and what was reached
// so far is returned.
class CollectControl {
  public:
    void Stop() { m_Stop = true; }
    bool Stopped() const { return m_Stop; }

  private:
    std::atomic<bool> m_Stop{false};
};

// Runs the program to its end under the debugger. Never throws for a program's fault; a start that
// fails gives ProgramEnd::kNotStarted. Windows only (collector.cpp); the decisions it carries out
// are collection.h's.
class ModuleCache;
CollectResult Collect(const CollectRequest& request, CollectControl& control);
// The same, keeping what is read of each image in cache for other collections (several at once).
CollectResult Collect(const CollectRequest& request, CollectControl& control, ModuleCache& cache);

// Runs each test of a GoogleTest program in a process of its own under the collector, up to jobs at
// once (each on a thread of its own: a debugger's events come to the thread that started the
// program), and gives their runs as one result (each_test.h). refusal says why the program was not
// run (not a GoogleTest program, no tests listed); progress is told after each test (done, all).
CollectResult CollectEachTest(const CollectRequest& request, unsigned jobs, CollectControl& control,
                              const std::function<void(std::size_t done, std::size_t all)>& progress,
                              std::string& refusal);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_COLLECTOR_H_
