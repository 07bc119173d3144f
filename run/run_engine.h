// The run, the one coordinator of every front end and mode: the pairs of the two trees are compared
// on several threads by a PairComparer, each pair's file update is done in pair order, and one
// record per pair goes to the run's observers, from which every output is made (the breakpoint
// file, the log, the progress, the counts). Window-free and file-free: the comparer, the reading of
// files and the outputs come from the front end.
#ifndef HITMAPPER_RUN_RUN_ENGINE_H_
#define HITMAPPER_RUN_RUN_ENGINE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/diff_info.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"
#include "comparer/engine/text_encoding.h"

// A pair that cannot be compared; what() is the text shown to the user.
class PairFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The comparison of a pair was given up because the run's control asked for it.
class PairGivenUp : public std::runtime_error {
  public:
    PairGivenUp() : std::runtime_error("given up") {}
};

// The ranges of one pair as a comparer reports them, in file order: before range n and after
// range n form block n.
struct PairRanges {
    std::vector<DiffInfo> before;
    std::vector<DiffInfo> after;
};

// The engine's blocks as ranges.
PairRanges RangesOf(const std::vector<comparer::Block>& blocks);

// What the front end asks of a run under way. Any thread.
class RunControl {
  public:
    // No pair is handed out any more; those under way are finished and applied (an abort).
    void Stop() { m_Stop = true; }
    // Also gives up the comparisons under way: the run ends without an output (a close, Ctrl+C).
    void Cancel() {
        m_Cancel = true;
        m_Stop = true;
    }
    // After a stop, the user gives up waiting for this pair (1-based): its comparison is ended and the
    // run ends without it.
    void GiveUpPair(std::int32_t number) { m_GiveUp = number; }

    bool Stopped() const { return m_Stop; }
    bool Cancelled() const { return m_Cancel; }
    // True when the comparison of this pair is to end now.
    bool GivingUp(std::int32_t number) const { return m_Cancel || m_GiveUp == number; }
    // The flag a comparison in this process looks at between its steps.
    const std::atomic<bool>& CancelFlag() const { return m_Cancel; }
    // The flag a step before the comparing (reading the trees) looks at: set by a stop or a cancel.
    const std::atomic<bool>& StopFlag() const { return m_Stop; }

    // The 1-based number of the pair whose comparison is under way when one thread compares; 0 when none.
    std::int32_t PairUnderWay() const { return m_UnderWay; }
    void SetPairUnderWay(std::int32_t number) { m_UnderWay = number; }

  private:
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Cancel{false};
    std::atomic<std::int32_t> m_GiveUp{0};
    std::atomic<std::int32_t> m_UnderWay{0};
};

// One pair handed to a comparer.
struct PairTask {
    std::size_t index;    // in the run's pair list
    std::int32_t number;  // 1-based among the pairs the run compares
    const std::string& beforeFile;
    const std::string& afterFile;
};

struct PairComparison {
    PairRanges ranges;
    bool sameBytes = false;                // the two files hold the same bytes and were not compared
    std::optional<std::string> afterText;  // the after file's bytes, when the comparison read them
};

// Compares one pair. Called on several threads at once, each call with its own pair.
class PairComparer {
  public:
    virtual ~PairComparer() = default;
    // Throws PairFailure when the pair cannot be compared, PairGivenUp when control.GivingUp(number).
    virtual PairComparison Compare(const PairTask& task, const RunControl& control) = 0;
};

// What became of one pair.
struct PairRecord {
    enum class Outcome {
        kSameBytes,  // the files hold the same bytes: no block
        kCompared,   // compared; ranges holds the blocks (none when the options find no difference)
        kLeftOut,    // not compared: its path matched no pattern of the files, or one to exclude
        kFailed,     // could not be compared; failure says why, and the run ends with it
        kGivenUp,    // its comparison was ended on request; the run ends without it
    };
    std::size_t index = 0;    // in the run's pair list
    std::int32_t number = 0;  // 1-based among the pairs the run compares; 0 for a pair left out
    std::string beforeFile;   // full paths; NoneFile.dat for a side where the file does not exist
    std::string afterFile;
    std::string beforePath;  // below the before folder and below the after folder; empty for a missing side
    std::string afterPath;
    std::string fileName;  // the after file as breakpoints name it: ".\" and its path below the solution folder
    Outcome outcome = Outcome::kCompared;
    std::string failure;
    PairRanges ranges;
    // One flag per line of the after file's compared text (1 for code), when the switches needed them.
    std::optional<std::vector<std::uint8_t>> codeLines;
    // The pair's breakpoints for the output, in line order, and how many of them are new ones (the
    // others are input breakpoints that moved).
    std::vector<BreakpointXMLData> breakpoints;
    std::vector<std::uint8_t> newFlags;  // one per breakpoint: 1 for a new one
    std::int32_t newBreakpoints = 0;
    std::int32_t movedBreakpoints = 0;
    std::int32_t goneBreakpoints = 0;  // of the moved ones, kept disabled where their lines stood (follow mode)

    bool Applied() const { return outcome == Outcome::kSameBytes || outcome == Outcome::kCompared; }
    bool Differs() const { return !ranges.before.empty() || !ranges.after.empty(); }
    // A file of the before tree paired with a file of another name or folder (follow mode).
    bool Renamed() const { return !beforePath.empty() && !afterPath.empty() && beforePath != afterPath; }
};

// What became of the input file's breakpoints (entries that only record where a breakpoint was
// bound in an earlier debugging session are no breakpoints of the user's and are not counted).
struct InputCounts {
    std::int32_t moved = 0;      // written at the line their code moved to
    std::int32_t unchanged = 0;  // written as they were (their file is in neither tree, or was not compared)
    std::int32_t gone = 0;       // kept, disabled, where the deleted lines they stood on were
    // Dropped, by reason: a new breakpoint (or another input breakpoint) took their line; their file
    // is gone from the after tree; their file was left out by a pattern or the run stopped before
    // it; no file of the trees has their file name.
    std::int32_t droppedOnChangedLine = 0;
    std::int32_t droppedFileDeleted = 0;
    std::int32_t droppedNotCompared = 0;
    std::int32_t droppedNotMatched = 0;

    std::int32_t Dropped() const {
        return droppedOnChangedLine + droppedFileDeleted + droppedNotCompared + droppedNotMatched;
    }
};

// How a run ended.
struct RunEnd {
    enum class Kind {
        kFinished,   // every pair was compared and applied
        kStopped,    // stopped: the pairs up to pairsApplied were applied, none after them
        kCancelled,  // cancelled: nothing is to be written
        kFailed,     // a pair could not be compared (failure), or the run could not start
    };
    Kind kind = Kind::kFinished;
    std::int32_t pairCount = 0;     // pairs the run was to compare
    std::int32_t pairsApplied = 0;  // pairs compared and applied, from the first on
    std::string failure;
    std::int32_t givenUpPair = 0;  // a stop that gave up the pair under way: its number
    std::size_t givenUpIndex = 0;  // and its index in the pair list
    InputCounts inputs;            // of a run that ended finished or stopped
    // In follow mode, the input breakpoints written as they were (their file is in neither tree, or
    // was not compared), in input order: the breakpoint file ends with them.
    std::vector<BreakpointXMLData> keptUnchanged;
};

// The outputs of a run. Each is told of the run in this order: started, then for each pair its start
// (on the thread that compares it, as it is handed out) and its record (in pair order, on the thread
// that applies the pairs), then the end. A record may come before a later pair's start.
class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // pairCount pairs are to be compared (those left out by a pattern not counted), on threads threads.
    virtual void OnRunStarted(std::int32_t /*pairCount*/, unsigned /*threads*/) {}
    virtual void OnPairStarted(const PairTask& /*task*/) {}
    virtual void OnPairDone(const PairRecord& /*record*/) {}
    virtual void OnRunEnded(const RunEnd& /*end*/) {}
};

// Hands each event to every observer in the list, in list order.
class RunObservers : public RunObserver {
  public:
    RunObservers() = default;
    RunObservers(std::initializer_list<RunObserver*> observers) : m_Observers(observers) {}
    void Add(RunObserver& observer) { m_Observers.push_back(&observer); }
    void OnRunStarted(std::int32_t pairCount, unsigned threads) override;
    void OnPairStarted(const PairTask& task) override;
    void OnPairDone(const PairRecord& record) override;
    void OnRunEnded(const RunEnd& end) override;

  private:
    std::vector<RunObserver*> m_Observers;
};

// The text a run that failed on an unforeseen error (an allocation, an output) ends with.
std::string RunFailureText(const std::exception& error);

// Switches for fewer new breakpoints; both off gives a breakpoint on every changed line.
struct BreakpointSwitches {
    bool codeLinesOnly = false;  // none on changed lines without code (comments, braces, directives)
    bool onePerBlock = false;    // one per changed range, on its first (code) line
    bool Any() const { return codeLinesOnly || onePerBlock; }
};

// The lines of the after ranges that get a new breakpoint under the switches, as ranges of one
// line each, in range order. codeFlags: one flag per line of the after file (1 for code), or null
// when every line counts as code.
std::vector<DiffInfo> NewBreakpointRanges(const std::vector<DiffInfo>& afterRanges,
                                          const std::vector<std::uint8_t>* codeFlags, bool onePerBlock);

// Reads a whole file; throws std::exception with the reason when it cannot.
using ReadText = std::function<std::string(const std::string& path)>;

// Everything one run compares and updates, each by its name. Paths and texts are as the user
// typed them (ANSI code page).
struct RunPlan {
    FilePairs pairs;           // every pair of the two trees, in pair order
    std::string beforeFolder;  // ends with a backslash, or empty when there is no before tree
    std::string afterFolder;   // ends with a backslash
    std::string slnFolder;     // ends with a backslash; the after folder lies in it
    std::string noneFilePath;  // stands in for the side of a pair where the file does not exist
    std::vector<BreakpointXMLData> inputBreakpoints;
    NewBreakpointTexts texts;
    text::Cp932ToUtf8 toUtf8;
    unsigned jobs = 1;  // threads comparing at once; 0 means one
    BreakpointSwitches switches;
    // Wildcard patterns on the pairs' paths: the pairs to compare (empty: every pair) and those to
    // leave out.
    std::vector<std::string> files;
    std::vector<std::string> exclude;
    ReadText readText;  // reads an after file when its code lines are needed and the comparer kept no copy
    // Input breakpoints follow their code (analysis/line_follow.h): a file name in any form, a file
    // renamed (the pairs hold it as one pair), lines moved through the pair's alignment, lines gone
    // kept disabled. Off: they move by the line shifts and those of files not compared are dropped.
    bool follow = false;
    // Trace mode: new breakpoints only in the files whose changed lines are measured
    // (UnmeasuredReason, by files and exclude): no debugger binds one in a file that is not code.
    // The other files are compared, and their input breakpoints move, as always.
    bool measuredFilesOnly = false;
    // With ignoreCodePage, code lines are found in the text as the comparison saw it: in UTF-8.
    bool ignoreCodePage = false;
    text::Cp932ToUtf8 cp932ToUtf8;
};

// Which pairs of the plan are compared (the others are left out by its patterns), and how many.
std::vector<bool> PairsToCompare(const RunPlan& plan);
std::int32_t CountPairsToCompare(const RunPlan& plan);

// ".\" plus afterPath below slnFolder; false and an empty text when it lies outside it.
bool MakeRelativePath(const std::string& slnFolder, const std::string& afterPath, std::string& relPath);

// Runs the plan: compares its pairs with up to plan.jobs threads and applies each pair's blocks in
// pair order, telling observer of every step. Once control is stopped no pair is handed out any
// more; the pairs under way are finished and applied. The first pair in pair order that fails ends
// the run, after the pairs under way have finished. Returns how the run ended (also told to the
// observer last).
RunEnd CompareAndUpdate(const RunPlan& plan, PairComparer& comparer, RunObserver& observer, RunControl& control);

// Starts a thread of a run; throws std::system_error when the system cannot create one.
std::thread StartRunThread(std::function<void()> body);
// Tests only: the next count thread starts succeed and the ones after them fail (-1: all succeed).
void FailRunThreadStartsAfter(int count);

#endif  // HITMAPPER_RUN_RUN_ENGINE_H_
