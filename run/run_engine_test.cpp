#include "run/run_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "analysis/line_shifts.h"

namespace {

// Answers from a table by after file; pairs finish in a shuffled order, so a result applied out of
// order or twice shows up in the output.
class TableComparer : public PairComparer {
  public:
    std::map<std::string, PairRanges> answers;
    std::string failOn;
    std::function<void(const std::string&)> onCompare;
    std::size_t calls = 0;
    // After files whose bytes the comparison gives, as one that read them does.
    std::map<std::string, std::string> afterTexts;

    PairRanges Compare(const std::string&, const std::string& afterFile) override {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            ++calls;
        }
        if (onCompare) onCompare(afterFile);
        std::this_thread::sleep_for(std::chrono::microseconds(Delay()));
        if (afterFile == failOn) throw PairFailure("cannot compare " + afterFile);
        auto found = answers.find(afterFile);
        return found == answers.end() ? PairRanges() : found->second;
    }

    PairRanges CompareKeepingAfterText(const std::string& beforeFile, const std::string& afterFile,
                                       std::optional<std::string>& afterText) override {
        auto text = afterTexts.find(afterFile);
        if (text != afterTexts.end()) afterText = text->second;
        return Compare(beforeFile, afterFile);
    }

  private:
    int Delay() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return std::uniform_int_distribution<int>(0, 300)(m_Random);
    }
    std::mutex m_Lock;
    std::mt19937 m_Random{7};
};

class NoProgress : public RunProgress {
  public:
    std::vector<std::int32_t> done;
    void OnPairDone(std::int32_t pairsDone, std::int32_t) override { done.push_back(pairsDone); }
};

BreakpointXMLData Input(const std::string& file, int line) {
    BreakpointXMLData data;
    data.TextPosition.FileName = file;
    data.TextPosition.startLine = data.TextPosition.EndLine = std::to_string(line);
    data.IsEnabled = "1";
    return data;
}

struct Fixture {
    FilePairs pairs;
    std::string sln = "C:\\s\\";
    std::string none = "C:\\bin\\NoneFile.dat";
    std::vector<BreakpointXMLData> inputs;
    NewBreakpointTexts texts{"15", "1", "4", "0", "L"};
    TextToUtf8 toUtf8 = [](const std::string& text) { return text; };
    TableComparer comparer;

    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            std::string name = "f" + std::to_string(i) + ".cpp";
            pairs.beforeFiles.push_back("C:\\old\\" + name);
            pairs.afterFiles.push_back(sln + name);
            // Every third pair differs: line i % 5 changed, one line inserted above line 9.
            if (i % 3 == 0) {
                comparer.answers[sln + name] = {{{i % 5, i % 5}, {9, 8}}, {{i % 5, i % 5}, {9, 9}}};
            }
            inputs.push_back(Input(".\\" + name, 12));
            inputs.push_back(Input(".\\" + name, 1));
        }
        inputs.push_back(Input(".\\elsewhere.cpp", 3));
    }

    RunOutcome Run(unsigned jobs, const std::atomic<bool>& stop, NoProgress& progress) {
        RunPlan plan{pairs, sln, none, inputs, texts, toUtf8, jobs};
        return CompareAndUpdate(plan, comparer, progress, stop);
    }

    // A run on two threads with the switches; readText reads the after files.
    RunOutcome RunWith(const BreakpointSwitches& switches, const ReadText& readText) {
        RunPlan plan{pairs, sln, none, inputs, texts, toUtf8, 2, switches, readText};
        std::atomic<bool> stop{false};
        NoProgress progress;
        return CompareAndUpdate(plan, comparer, progress, stop);
    }

    // What applying the pairs one after the other, each against every input record, gives.
    std::vector<BreakpointXMLData> OneByOne(std::size_t count) {
        std::vector<BreakpointXMLData> output;
        for (std::size_t i = 0; i < count; ++i) {
            PairRanges ranges =
                comparer.answers.count(pairs.afterFiles[i]) ? comparer.answers[pairs.afterFiles[i]] : PairRanges();
            std::string relPath;
            MakeRelativePath(sln, pairs.afterFiles[i], relPath);
            UpdateFileBreakpoints(
                {ranges.before, ranges.after, pairs.afterFiles[i], relPath, none, inputs, texts, toUtf8}, output);
        }
        return output;
    }
};

std::vector<std::string> Lines(const std::vector<BreakpointXMLData>& list) {
    std::vector<std::string> lines;
    for (const BreakpointXMLData& data : list) {
        lines.push_back(data.TextPosition.FileName + ":" + data.TextPosition.startLine + ":" + data.Labels);
    }
    return lines;
}

}  // namespace

TEST(CompareAndUpdate, AnyNumberOfThreadsGivesTheOneByOneResult) {
    for (unsigned jobs : {1u, 2u, 8u}) {
        SCOPED_TRACE(jobs);
        Fixture fixture(60);
        std::atomic<bool> stop{false};
        NoProgress progress;
        RunOutcome outcome = fixture.Run(jobs, stop, progress);
        std::vector<std::string> lines = Lines(outcome.breakpoints);
        EXPECT_EQ(lines, Lines(fixture.OneByOne(60)));
        EXPECT_FALSE(outcome.aborted);
        EXPECT_EQ(outcome.pairsApplied, 60);
        EXPECT_EQ(outcome.differingPairs, 20);
        EXPECT_EQ(fixture.comparer.calls, 60u);
        ASSERT_EQ(progress.done.size(), 60u);
        EXPECT_EQ(progress.done.back(), 60);
        // Moved input records keep their place: f3's line 12 moves below the inserted line.
        EXPECT_NE(std::find(lines.begin(), lines.end(), ".\\f3.cpp:13:"), lines.end());
    }
}

TEST(CompareAndUpdate, AStoppedRunAppliesExactlyThePairsHandedOut) {
    Fixture fixture(400);
    std::atomic<bool> stop{false};
    NoProgress progress;
    // The user stops the run while pair 101 is compared.
    const std::string stopAt = fixture.pairs.afterFiles[100];
    fixture.comparer.onCompare = [&](const std::string& afterFile) {
        if (afterFile == stopAt) stop = true;
    };
    RunOutcome outcome = fixture.Run(4, stop, progress);
    ASSERT_TRUE(outcome.aborted);
    ASSERT_GE(outcome.pairsApplied, 101);
    ASSERT_LT(outcome.pairsApplied, 400);
    EXPECT_EQ(static_cast<std::size_t>(outcome.pairsApplied), fixture.comparer.calls);
    EXPECT_EQ(Lines(outcome.breakpoints), Lines(fixture.OneByOne(static_cast<std::size_t>(outcome.pairsApplied))));
}

TEST(CompareAndUpdate, AFailingPairEndsTheRunWithItsReason) {
    for (unsigned jobs : {1u, 4u}) {
        Fixture fixture(200);
        fixture.comparer.failOn = fixture.pairs.afterFiles[17];
        // The pairs after it take a moment, as real ones do: otherwise the other threads may hand
        // out all of them while the failure is still on its way.
        const std::vector<std::string>& files = fixture.pairs.afterFiles;
        fixture.comparer.onCompare = [&files](const std::string& afterFile) {
            if (std::find(files.begin(), files.begin() + 18, afterFile) == files.begin() + 18) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        std::atomic<bool> stop{false};
        NoProgress progress;
        try {
            fixture.Run(jobs, stop, progress);
            ADD_FAILURE() << "no failure";
        } catch (const PairFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), "cannot compare " + fixture.pairs.afterFiles[17]);
        }
        // Pairs after the failing one are no longer handed out once it has failed.
        EXPECT_LT(fixture.comparer.calls, 200u);
        EXPECT_EQ(progress.done.size(), 17u);
    }
}

TEST(CompareAndUpdate, NoPairsIsAnEmptyOutcome) {
    Fixture fixture(0);
    std::atomic<bool> stop{false};
    NoProgress progress;
    RunOutcome outcome = fixture.Run(4, stop, progress);
    EXPECT_TRUE(outcome.breakpoints.empty());
    EXPECT_FALSE(outcome.aborted);
    EXPECT_TRUE(progress.done.empty());
}

TEST(NewBreakpointRanges, CodeLinesAndOnePerBlock) {
    const std::vector<DiffInfo> ranges = {{0, 3}, {5, 4}, {7, 9}, {11, 11}};
    const std::vector<std::uint8_t> flags = {0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0};
    auto lines = [](const std::vector<DiffInfo>& got) {
        std::vector<std::int32_t> result;
        for (const DiffInfo& range : got) {
            EXPECT_EQ(range.m_First, range.m_Last);
            result.push_back(range.m_First);
        }
        return result;
    };
    using Lines = std::vector<std::int32_t>;
    EXPECT_EQ(lines(NewBreakpointRanges(ranges, nullptr, false)), (Lines{0, 1, 2, 3, 7, 8, 9, 11}));
    EXPECT_EQ(lines(NewBreakpointRanges(ranges, &flags, false)), (Lines{1, 3}));
    // One per range on its first line; with the flags on its first code line, none without one.
    EXPECT_EQ(lines(NewBreakpointRanges(ranges, nullptr, true)), (Lines{0, 7, 11}));
    EXPECT_EQ(lines(NewBreakpointRanges(ranges, &flags, true)), (Lines{1}));
}

TEST(CompareAndUpdate, TheSwitchesPlaceNewBreakpointsAndMovedOnesStillMove) {
    Fixture fixture(1);
    const std::string after = fixture.pairs.afterFiles[0];
    // Lines 0-3 changed: "{" "// c" "x();" blank; line 12's input breakpoint moves down one.
    fixture.comparer.answers[after] = {{{0, 2}}, {{0, 3}}};
    fixture.inputs = {Input(".\\f0.cpp", 12), Input(".\\f0.cpp", 2)};
    std::string text = "{\n// c\nx();\n\nint a;\n";
    struct Case {
        BreakpointSwitches switches;
        std::vector<std::string> expected;
        std::int32_t newCount;
    } cases[] = {
        {{false, false}, {".\\f0.cpp:0:L", ".\\f0.cpp:1:L", ".\\f0.cpp:2:L", ".\\f0.cpp:3:L", ".\\f0.cpp:13:"}, 4},
        // Line 2's input breakpoint moves to line 3: it gives way to a new breakpoint there, and
        // stays where the switches leave that blank line without one.
        {{true, false}, {".\\f0.cpp:2:L", ".\\f0.cpp:3:", ".\\f0.cpp:13:"}, 1},
        {{false, true}, {".\\f0.cpp:0:L", ".\\f0.cpp:3:", ".\\f0.cpp:13:"}, 1},
        {{true, true}, {".\\f0.cpp:2:L", ".\\f0.cpp:3:", ".\\f0.cpp:13:"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.switches.codeLinesOnly) + std::to_string(c.switches.onePerBlock));
        int reads = 0;
        RunOutcome outcome = fixture.RunWith(c.switches, [&](const std::string& path) {
            EXPECT_EQ(path, after);
            ++reads;
            return text;
        });
        EXPECT_EQ(Lines(outcome.breakpoints), c.expected);
        EXPECT_EQ(outcome.newBreakpoints, c.newCount);
        EXPECT_EQ(reads, c.switches.codeLinesOnly ? 1 : 0);
    }
}

// An after file whose bytes the comparison already read is not read again for its code lines.
TEST(CompareAndUpdate, CodeLinesComeFromTheTextTheComparisonRead) {
    Fixture fixture(2);
    const std::string read = fixture.pairs.afterFiles[0];
    const std::string given = fixture.pairs.afterFiles[1];
    for (const std::string& after : {read, given}) fixture.comparer.answers[after] = {{{0, 2}}, {{0, 3}}};
    const std::string text = "{\n// c\nx();\n\nint a;\n";
    fixture.comparer.afterTexts[given] = text;
    std::vector<std::string> reads;
    std::mutex readsLock;
    RunOutcome outcome = fixture.RunWith(BreakpointSwitches{true, false}, [&](const std::string& path) {
        std::lock_guard<std::mutex> guard(readsLock);
        reads.push_back(path);
        return text;
    });
    EXPECT_EQ(reads, std::vector<std::string>{read});
    // Both files alike: a new breakpoint on their one changed code line, x();, and their input
    // breakpoint moved down a line.
    EXPECT_EQ(Lines(outcome.breakpoints),
              (std::vector<std::string>{".\\f0.cpp:2:L", ".\\f0.cpp:13:", ".\\f1.cpp:2:L", ".\\f1.cpp:13:"}));
}
