// The run: from two pair lists to the output's breakpoints. Pairs are compared on several threads
// by a PairComparer and their results applied in pair order, so the output is the same whatever
// the number of threads and whichever comparer gives the blocks. Window-free and file-free: the
// comparer and the front end bring those.
#ifndef HITMAPPER_RUN_RUN_ENGINE_H_
#define HITMAPPER_RUN_RUN_ENGINE_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/diff_info.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"

// A pair that cannot be compared; what() is the text shown to the user.
class PairFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The ranges of one pair as a comparer reports them, in file order: before range n and after
// range n form block n.
struct PairRanges {
    std::vector<DiffInfo> before;
    std::vector<DiffInfo> after;
};

// The engine's blocks as ranges.
PairRanges RangesOf(const std::vector<comparer::Block>& blocks);

// Compares one pair. Called on several threads at once, each call with its own pair.
class PairComparer {
  public:
    virtual ~PairComparer() = default;
    // Throws PairFailure when the pair cannot be compared.
    virtual PairRanges Compare(const std::string& beforeFile, const std::string& afterFile) = 0;
    // The same, also giving the after file's bytes when the comparison read them anyway (left
    // empty otherwise), so that they need not be read again to find its code lines.
    virtual PairRanges CompareKeepingAfterText(const std::string& beforeFile, const std::string& afterFile,
                                               std::optional<std::string>& /*afterText*/) {
        return Compare(beforeFile, afterFile);
    }
};

// What a run reports while it compares. Called on the thread that runs CompareAndUpdate.
class RunProgress {
  public:
    virtual ~RunProgress() = default;
    // pairsDone pairs of pairCount are compared and applied.
    virtual void OnPairDone(std::int32_t pairsDone, std::int32_t pairCount) = 0;
};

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

// NewBreakpointRanges for one pair's after file: the file is read (only) when code lines have to
// be told apart in a file type whose comments are known and it has changed lines.
std::vector<DiffInfo> NewBreakpointRangesOf(const std::string& afterFile, const std::string& noneFilePath,
                                            const std::vector<DiffInfo>& afterRanges,
                                            const BreakpointSwitches& switches, const ReadText& readText);

// Everything one run compares and updates. The texts are as the user typed them (ANSI code page).
struct RunPlan {
    const FilePairs& pairs;
    const std::string& slnFolder;  // ends with a backslash
    const std::string& noneFilePath;
    const std::vector<BreakpointXMLData>& inputBreakpoints;
    const NewBreakpointTexts& texts;
    const TextToUtf8& toUtf8;
    unsigned jobs;  // threads comparing at once; 0 means one
    BreakpointSwitches switches = {};
    ReadText readText = nullptr;  // reads an after file when codeLinesOnly is on
};

struct RunOutcome {
    std::vector<BreakpointXMLData> breakpoints;  // the output file's records, in file order
    std::int32_t pairsApplied = 0;               // pairs compared and applied, from the first on
    std::int32_t differingPairs = 0;             // of those, pairs with at least one block
    std::int32_t newBreakpoints = 0;             // of the breakpoints, those on changed lines
    bool aborted = false;                        // stop was set before every pair was handed out
};

// ".\" plus afterPath below slnFolder; false and an empty text when it lies outside it.
bool MakeRelativePath(const std::string& slnFolder, const std::string& afterPath, std::string& relPath);

// Compares every pair with up to plan.jobs threads and applies each pair's blocks in pair order, as
// the dialog applies a comparer's messages. Once stop is set no pair is handed out any more; the
// pairs under way are finished and applied. The first failing pair in pair order ends the run with
// its PairFailure, after the pairs under way have finished.
RunOutcome CompareAndUpdate(const RunPlan& plan, PairComparer& comparer, RunProgress& progress,
                            const std::atomic<bool>& stop);

#endif  // HITMAPPER_RUN_RUN_ENGINE_H_
