// What a run is asked to do, whichever front end asks: the checks of its inputs (with the dialog's
// refusal texts) and the loading of the input file and the pairs. Uses the platform layer's files
// and folders; no window.
#ifndef HITMAPPER_RUN_RUN_REQUEST_H_
#define HITMAPPER_RUN_RUN_REQUEST_H_

#include <string>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"
#include "run/run_engine.h"
#include "run/status.h"

enum class ComparisonMode {
    kExternal,  // one comparer process per pair, reporting by window messages
    kBuiltIn,   // the diff engine in this process, pairs compared in parallel
};

struct RunRequest {
    std::string beforeFolder;  // may be empty: no before tree
    std::string afterFolder;
    std::string slnFolder;  // empty means the after folder
    std::string inputFile;  // may be empty
    std::string outputFile;
    NewBreakpointTexts texts;  // as typed, ANSI code page
    comparer::DiffOptions options;
    ComparisonMode mode = ComparisonMode::kBuiltIn;
    unsigned jobs = 0;         // 0: one per hardware thread
    std::string comparerPath;  // the external comparer, a full path
    BreakpointSwitches switches;
    // ';'-separated wildcard patterns on the relative paths: the pairs to compare (empty: all) and
    // those to leave out.
    std::string files;
    std::string exclude;
    // The new breakpoints become tracepoints of a fresh run (breakpoints/tracepoint.h).
    bool trace = false;
    // Input breakpoints follow their code: any form of path, renamed files, lines that are gone.
    bool follow = false;
};

// Checks the request in the dialog's order and gives the refusal text, or an empty text. Folders
// that pass get a trailing backslash as they are checked, and an empty solution folder becomes the
// after folder. The comparer's presence is checked for the external mode only.
std::string CheckRunRequest(RunRequest& request);

// Throws the platform::FileError that writing the output file would end with when its folder takes
// no new file (it does not exist, or cannot be written): found before any pair is compared.
void CheckOutputFile(const std::string& path);

// What a checked request reads before it compares.
struct RunInputs {
    std::vector<BreakpointXMLData> inputBreakpoints;
    FilePairs pairs;           // every pair of the two trees
    std::string noneFilePath;  // the empty file that stands in for a missing side
    bool stopped = false;      // the run's control stopped the reading before it was done
};

// Follow mode: a file only the before tree has and one only the after tree has become one pair when
// their lines are alike (analysis/rename_pairing.h), at the before file's place in the pairs. A file
// that cannot be read is paired with nothing.
// Once control (when given) is stopped, it reads no further file and pairs nothing.
void PairRenamedFiles(const RunRequest& request, RunInputs& inputs, const RunControl* control = nullptr);

// Reads the input file, makes sure NoneFile.dat exists and is empty, and pairs the trees. An input
// that is not acceptable is refused; a file or folder that could not be read or written is an I/O
// error. Between its steps (and between the files the follow mode reads) it looks at control, when
// given: once it is stopped, the reading ends with inputs.stopped and an ok status.
Status LoadRunInputs(const RunRequest& request, RunInputs& inputs, const RunControl* control = nullptr);

// The plan of the run the checked request asks for, over what LoadRunInputs read.
RunPlan MakeRunPlan(const RunRequest& request, RunInputs inputs);

// The hardware threads, at least one.
unsigned HardwareThreads();

#endif  // HITMAPPER_RUN_RUN_REQUEST_H_
