// The run engine's machinery: the pairs of the two trees are compared on several threads by a
// PairComparer, each pair's file update is done in pair order, and one record per pair goes to the
// run's observers (run/run_contract.h), from which every output is made. Window-free and file-free:
// the comparer, the reading of files and the outputs come from the caller (run/run_session.h).
#ifndef HITMAPPER_RUN_RUN_ENGINE_H_
#define HITMAPPER_RUN_RUN_ENGINE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/diff_info.h"
#include "analysis/follow_accounting.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/text_encoding.h"
#include "run/run_contract.h"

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
