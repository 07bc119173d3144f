// The run engine's contract with its front ends and outputs: what a comparer is asked and answers,
// the record of each pair, how a run ended, the observers every output is, and the control a front
// end holds over a run under way. Window-free and file-free.
#ifndef HITMAPPER_RUN_RUN_CONTRACT_H_
#define HITMAPPER_RUN_RUN_CONTRACT_H_

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/diff_info.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"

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

#endif  // HITMAPPER_RUN_RUN_CONTRACT_H_
