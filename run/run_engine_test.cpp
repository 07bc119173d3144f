#include "run/run_engine.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "analysis/line_shifts.h"
#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/tracepoint.h"
#include "comparer/engine/diff.h"
#include "report/manifest.h"
#include "run/background_run.h"
#include "run/run_outputs.h"
#include "run/ui_texts.h"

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

    PairComparison Compare(const PairTask& task, const RunControl&) override {
        const std::string& afterFile = task.afterFile;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            ++calls;
        }
        if (onCompare) onCompare(afterFile);
        std::this_thread::sleep_for(std::chrono::microseconds(Delay()));
        if (afterFile == failOn) throw PairFailure("cannot compare " + afterFile);
        PairComparison result;
        auto found = answers.find(afterFile);
        if (found != answers.end()) result.ranges = found->second;
        auto text = afterTexts.find(afterFile);
        if (text != afterTexts.end()) result.afterText = text->second;
        return result;
    }

  private:
    int Delay() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return std::uniform_int_distribution<int>(0, 300)(m_Random);
    }
    std::mutex m_Lock;
    std::mt19937 m_Random{7};
};

class NoProgress : public RunObserver {
  public:
    std::vector<std::int32_t> done;
    void OnPairDone(const PairRecord& record) override {
        if (record.Applied()) done.push_back(static_cast<std::int32_t>(done.size()) + 1);
    }
};

// What a run gave: how it ended, its file's records and its counts.
struct RunResult {
    RunEnd end;
    std::vector<BreakpointXMLData> breakpoints;
    RunTally tally;
    bool Aborted() const { return end.kind == RunEnd::Kind::kStopped; }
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
    text::Cp932ToUtf8 toUtf8 = [](const std::string& text) { return text; };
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

    RunPlan Plan(unsigned jobs) const {
        RunPlan plan;
        plan.pairs = pairs;
        plan.afterFolder = sln;
        plan.slnFolder = sln;
        plan.noneFilePath = none;
        plan.inputBreakpoints = inputs;
        plan.texts = texts;
        plan.toUtf8 = toUtf8;
        plan.jobs = jobs;
        return plan;
    }

    RunResult RunPlanned(const RunPlan& plan, RunControl& control, NoProgress& progress) {
        RunResult result;
        BreakpointCollector collector;
        RunObservers observers{&progress, &collector, &result.tally};
        result.end = CompareAndUpdate(plan, comparer, observers, control);
        result.breakpoints = collector.TakeBreakpoints();
        return result;
    }

    RunResult Run(unsigned jobs, RunControl& control, NoProgress& progress) {
        return RunPlanned(Plan(jobs), control, progress);
    }

    // A run on two threads with the switches; readText reads the after files.
    RunResult RunWith(const BreakpointSwitches& switches, const ReadText& readText) {
        RunPlan plan = Plan(2);
        plan.switches = switches;
        plan.readText = readText;
        RunControl control;
        NoProgress progress;
        return RunPlanned(plan, control, progress);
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
        RunControl control;
        NoProgress progress;
        RunResult outcome = fixture.Run(jobs, control, progress);
        std::vector<std::string> lines = Lines(outcome.breakpoints);
        EXPECT_EQ(lines, Lines(fixture.OneByOne(60)));
        EXPECT_FALSE(outcome.Aborted());
        EXPECT_EQ(outcome.end.pairsApplied, 60);
        EXPECT_EQ(outcome.tally.differingPairs, 20);
        EXPECT_EQ(fixture.comparer.calls, 60u);
        ASSERT_EQ(progress.done.size(), 60u);
        EXPECT_EQ(progress.done.back(), 60);
        // Moved input records keep their place: f3's line 12 moves below the inserted line.
        EXPECT_NE(std::find(lines.begin(), lines.end(), ".\\f3.cpp:13:"), lines.end());
    }
}

TEST(CompareAndUpdate, AStoppedRunAppliesExactlyThePairsHandedOut) {
    Fixture fixture(400);
    RunControl control;
    NoProgress progress;
    // The user stops the run while pair 101 is compared.
    const std::string stopAt = fixture.pairs.afterFiles[100];
    fixture.comparer.onCompare = [&](const std::string& afterFile) {
        if (afterFile == stopAt) control.Stop();
    };
    RunResult outcome = fixture.Run(4, control, progress);
    ASSERT_TRUE(outcome.Aborted());
    ASSERT_GE(outcome.end.pairsApplied, 101);
    ASSERT_LT(outcome.end.pairsApplied, 400);
    EXPECT_EQ(static_cast<std::size_t>(outcome.end.pairsApplied), fixture.comparer.calls);
    EXPECT_EQ(Lines(outcome.breakpoints), Lines(fixture.OneByOne(static_cast<std::size_t>(outcome.end.pairsApplied))));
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
        RunControl control;
        NoProgress progress;
        RunResult outcome = fixture.Run(jobs, control, progress);
        EXPECT_EQ(outcome.end.kind, RunEnd::Kind::kFailed);
        EXPECT_EQ(outcome.end.failure, "cannot compare " + fixture.pairs.afterFiles[17]);
        // Pairs after the failing one are no longer handed out once it has failed.
        EXPECT_LT(fixture.comparer.calls, 200u);
        EXPECT_EQ(progress.done.size(), 17u);
    }
}

TEST(CompareAndUpdate, NoPairsIsAnEmptyOutcome) {
    Fixture fixture(0);
    RunControl control;
    NoProgress progress;
    RunResult outcome = fixture.Run(4, control, progress);
    EXPECT_TRUE(outcome.breakpoints.empty());
    EXPECT_FALSE(outcome.Aborted());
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
        RunResult outcome = fixture.RunWith(c.switches, [&](const std::string& path) {
            EXPECT_EQ(path, after);
            ++reads;
            return text;
        });
        EXPECT_EQ(Lines(outcome.breakpoints), c.expected);
        EXPECT_EQ(outcome.tally.newBreakpoints, c.newCount);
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
    RunResult outcome = fixture.RunWith(BreakpointSwitches{true, false}, [&](const std::string& path) {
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

namespace {

// Keeps every record and the end, as an output would.
class Recorder : public RunObserver {
  public:
    std::vector<PairRecord> records;
    std::vector<std::int32_t> started;
    std::optional<RunEnd> end;
    std::mutex lock;
    void OnPairStarted(const PairTask& task) override {
        std::lock_guard<std::mutex> guard(lock);
        started.push_back(task.number);
    }
    void OnPairDone(const PairRecord& record) override { records.push_back(record); }
    void OnRunEnded(const RunEnd& e) override { end = e; }
};

}  // namespace

// One record per pair, in pair order, pairs left out by a pattern included (never compared), each
// with both paths, what happened, its ranges and its breakpoints.
TEST(CompareAndUpdate, OneRecordPerPairInPairOrder) {
    Fixture fixture(9);
    fixture.pairs.beforeFiles[4] = fixture.none;  // a file only in the after tree
    RunPlan plan = fixture.Plan(3);
    plan.beforeFolder = "C:\\old\\";
    plan.exclude = {"f7.*", "f2.cpp"};
    RunControl control;
    Recorder recorder;
    RunEnd end = CompareAndUpdate(plan, fixture.comparer, recorder, control);
    EXPECT_EQ(end.kind, RunEnd::Kind::kFinished);
    EXPECT_EQ(end.pairCount, 7);
    EXPECT_EQ(end.pairsApplied, 7);
    EXPECT_EQ(fixture.comparer.calls, 7u);
    ASSERT_EQ(recorder.records.size(), 9u);
    ASSERT_TRUE(recorder.end.has_value());
    EXPECT_EQ(recorder.end->pairsApplied, 7);
    std::int32_t number = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const PairRecord& record = recorder.records[i];
        std::string name = "f" + std::to_string(i) + ".cpp";
        EXPECT_EQ(record.index, i);
        EXPECT_EQ(record.afterFile, fixture.sln + name);
        EXPECT_EQ(record.afterPath, name);
        EXPECT_EQ(record.beforePath, i == 4 ? "" : name);
        EXPECT_EQ(record.fileName, ".\\" + name);
        bool leftOut = i == 2 || i == 7;
        EXPECT_EQ(record.outcome, leftOut ? PairRecord::Outcome::kLeftOut : PairRecord::Outcome::kCompared);
        EXPECT_EQ(record.number, leftOut ? 0 : ++number);
        EXPECT_EQ(record.Differs(), !leftOut && i % 3 == 0);
        // A pair left out keeps none of its input breakpoints; a differing one gets its two new ones
        // (the changed line and the inserted one), an unchanged one only its two moved ones.
        EXPECT_EQ(record.newBreakpoints, record.Differs() ? 2 : 0);
        EXPECT_EQ(record.movedBreakpoints, leftOut ? 0 : record.Differs() && i % 5 == 1 ? 1 : 2);
        EXPECT_EQ(record.newBreakpoints + record.movedBreakpoints,
                  static_cast<std::int32_t>(record.breakpoints.size()));
    }
    std::sort(recorder.started.begin(), recorder.started.end());
    EXPECT_EQ(recorder.started, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

// Whatever threads the system gives, the run gives the same result, and none at all ends it with a
// message instead of taking the program down.
TEST(CompareAndUpdate, ThreadsThatCannotStartEndTheRunOrLeaveFewerThreads) {
    struct Row {
        const char* name;
        int starts;
        RunEnd::Kind kind;
    } rows[] = {
        {"no thread at all", 0, RunEnd::Kind::kFailed},
        {"one of four", 1, RunEnd::Kind::kFinished},
        {"three of four", 3, RunEnd::Kind::kFinished},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fixture(30);
        RunControl control;
        NoProgress progress;
        FailRunThreadStartsAfter(row.starts);
        RunResult outcome = fixture.Run(4, control, progress);
        FailRunThreadStartsAfter(-1);
        EXPECT_EQ(outcome.end.kind, row.kind);
        if (row.kind == RunEnd::Kind::kFailed) {
            EXPECT_FALSE(outcome.end.failure.empty());
            EXPECT_TRUE(outcome.breakpoints.empty());
        } else {
            EXPECT_EQ(Lines(outcome.breakpoints), Lines(fixture.OneByOne(30)));
        }
    }
}

// A cancel gives up the pairs under way and ends the run as cancelled, never as a failure; the user
// giving up one pair after a stop ends it as stopped without that pair.
TEST(CompareAndUpdate, ACancelOrAPairGivenUpEndsTheRunAsAskedNotAsAFailure) {
    class Holding : public PairComparer {
      public:
        std::atomic<std::int32_t> holding{0};
        PairComparison Compare(const PairTask& task, const RunControl& control) override {
            holding = task.number;
            while (!control.GivingUp(task.number)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            throw PairGivenUp();
        }
    };
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "give up the pair");
        Fixture fixture(5);
        Holding comparer;
        RunControl control;
        Recorder recorder;
        std::thread user([&] {
            while (comparer.holding == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (cancel) {
                control.Cancel();
            } else {
                control.Stop();
                control.GiveUpPair(control.PairUnderWay());
            }
        });
        RunEnd end = CompareAndUpdate(fixture.Plan(1), comparer, recorder, control);
        user.join();
        EXPECT_EQ(end.kind, cancel ? RunEnd::Kind::kCancelled : RunEnd::Kind::kStopped);
        EXPECT_EQ(end.pairsApplied, 0);
        EXPECT_EQ(end.givenUpPair, cancel ? 0 : 1);
        EXPECT_EQ(recorder.records.size(), cancel ? 0u : 1u);
        if (!cancel) {
            EXPECT_EQ(recorder.records[0].outcome, PairRecord::Outcome::kGivenUp);
        }
    }
}

// With the code-page option, the after file's code lines are those of its text as the comparison
// saw it, in UTF-8: a UTF-16 file whose characters hold 0x0A bytes keeps its lines.
TEST(CompareAndUpdate, CodeLinesOfAConvertedFileFollowItsOwnLines) {
    Fixture fixture(1);
    const std::string after = fixture.pairs.afterFiles[0];
    // Lines 0-3 changed: code, a comment holding U+4E0A, code, a brace.
    fixture.comparer.answers[after] = {{{0, 3}}, {{0, 3}}};
    fixture.inputs.clear();
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"int a;\r\n// \u4E0A\r\nint b;\r\n{\r\n")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    fixture.comparer.afterTexts[after] = utf16;
    RunPlan plan = fixture.Plan(1);
    plan.switches.codeLinesOnly = true;
    plan.ignoreCodePage = true;
    plan.cp932ToUtf8 = [](std::string_view text) { return std::string(text); };
    RunControl control;
    NoProgress progress;
    RunResult outcome = fixture.RunPlanned(plan, control, progress);
    EXPECT_EQ(Lines(outcome.breakpoints), (std::vector<std::string>{".\\f0.cpp:0:L", ".\\f0.cpp:2:L"}));
}

// Input breakpoints are found by the file name as breakpoint files hold it, escaped: a name with
// '&', '<' or '>' still finds its breakpoints, and new ones carry it escaped.
TEST(CompareAndUpdate, FileNamesWithMarkupCharactersFindTheirInputBreakpoints) {
    struct Row {
        const char* name;
        std::string file;     // below the solution folder
        std::string element;  // as the breakpoint file holds it
    } rows[] = {
        {"ampersand", "R&D.cpp", "R&amp;D.cpp"},
        {"angle brackets", "vector<int>.h", "vector&lt;int&gt;.h"},
        {"all three in a folder", "a&b\\<c>.cpp", "a&amp;b\\&lt;c&gt;.cpp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fixture(0);
        fixture.pairs.beforeFiles = {"C:\\old\\" + row.file};
        fixture.pairs.afterFiles = {fixture.sln + row.file};
        // One line inserted at the top: the input breakpoint on line 3 moves to line 4.
        fixture.comparer.answers[fixture.sln + row.file] = {{{0, -1}}, {{0, 0}}};
        fixture.inputs = {Input(".\\" + row.element, 3), Input(".\\" + row.file, 5)};
        RunControl control;
        NoProgress progress;
        RunResult outcome = fixture.Run(1, control, progress);
        EXPECT_EQ(Lines(outcome.breakpoints),
                  (std::vector<std::string>{".\\" + row.element + ":0:L", ".\\" + row.element + ":4:"}));
    }
}

// A later pair that is compared before an earlier one is still applied after it: the comparer here
// holds pair 1 until every other pair has been compared.
TEST(CompareAndUpdate, PairsComparedOutOfOrderAreAppliedInPairOrder) {
    class HoldsTheFirst : public PairComparer {
      public:
        explicit HoldsTheFirst(TableComparer& table, std::size_t count) : m_Table(table), m_Count(count) {}
        PairComparison Compare(const PairTask& task, const RunControl& control) override {
            if (task.number == 1) {
                std::unique_lock<std::mutex> lock(m_Lock);
                m_Changed.wait(lock, [&] { return m_Done == m_Count - 1; });
            }
            PairComparison result = m_Table.Compare(task, control);
            std::lock_guard<std::mutex> guard(m_Lock);
            order.push_back(task.number);
            if (task.number != 1) ++m_Done;
            m_Changed.notify_all();
            return result;
        }
        std::vector<std::int32_t> order;

      private:
        TableComparer& m_Table;
        std::size_t m_Count;
        std::size_t m_Done = 0;
        std::mutex m_Lock;
        std::condition_variable m_Changed;
    };
    Fixture fixture(24);
    HoldsTheFirst comparer(fixture.comparer, 24);
    RunPlan plan = fixture.Plan(4);
    BreakpointCollector collector;
    RunControl control;
    RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
    EXPECT_EQ(end.kind, RunEnd::Kind::kFinished);
    ASSERT_EQ(comparer.order.size(), 24u);
    EXPECT_EQ(comparer.order.back(), 1);  // compared last, applied first
    EXPECT_EQ(Lines(collector.Breakpoints()), Lines(fixture.OneByOne(24)));
}

// Every input breakpoint is counted: moved, or dropped with its reason.
TEST(CompareAndUpdate, EveryInputBreakpointIsCountedMovedOrDroppedWithItsReason) {
    Fixture fixture(4);
    // f0: line 0 changed (f0's line-0 input gives way), f3 left out by a pattern, f1's after file
    // gone (a before file only).
    fixture.pairs.afterFiles[1] = fixture.none;
    fixture.inputs = {
        Input(".\\f0.cpp", 0), Input(".\\f0.cpp", 12), Input(".\\f0.cpp", 13),  Input(".\\f1.cpp", 2),
        Input(".\\f2.cpp", 5), Input(".\\f3.cpp", 1),  Input(".\\none.cpp", 1), Input("C:\\elsewhere\\f2.cpp", 5)};
    BreakpointXMLData bound = Input(".\\f2.cpp", 5);
    bound.BreakpointType = "BoundBreakpoint";  // no breakpoint of the user's
    fixture.inputs.push_back(bound);
    RunPlan plan = fixture.Plan(2);
    plan.beforeFolder = "C:\\old\\";
    plan.exclude = {"f3.cpp"};
    Recorder recorder;
    RunControl control;
    RunEnd end = CompareAndUpdate(plan, fixture.comparer, recorder, control);
    ASSERT_EQ(end.kind, RunEnd::Kind::kFinished);
    EXPECT_EQ(end.inputs.moved, 3);  // f0 at 12 and 13, f2 at 5
    EXPECT_EQ(end.inputs.droppedOnChangedLine, 1);
    EXPECT_EQ(end.inputs.droppedFileDeleted, 1);
    EXPECT_EQ(end.inputs.droppedNotCompared, 1);
    EXPECT_EQ(end.inputs.droppedNotMatched, 2);
    EXPECT_EQ(end.inputs.unchanged, 0);
    EXPECT_EQ(end.inputs.gone, 0);
}

namespace {

// Files in memory, compared by the diff engine itself.
class TextComparer : public PairComparer {
  public:
    std::map<std::string, std::string> files;
    PairComparison Compare(const PairTask& task, const RunControl&) override {
        PairComparison result;
        const std::string& before = files[task.beforeFile];
        const std::string& after = files[task.afterFile];
        result.sameBytes = before == after;
        if (!result.sameBytes) result.ranges = RangesOf(comparer::CompareTexts(before, after, {}));
        return result;
    }
};

}  // namespace

// Follow mode: a breakpoint's file found by any form of its name, its lines moved through the
// alignment, lines that are gone kept disabled and marked, breakpoints of files outside the trees
// kept as they were, and each of them counted.
TEST(CompareAndUpdate, InFollowModeBreakpointsFollowTheirCode) {
    TextComparer comparer;
    const std::string none = "C:\\bin\\NoneFile.dat";
    comparer.files = {{"C:\\s\\old\\a.cpp", "one\ntwo\nthree\nfour\n"},
                      {"C:\\s\\new\\a.cpp", "zero\none\nthree\nfour\n"},
                      {"C:\\s\\old\\gone.cpp", "g\n"},
                      {"C:\\s\\old\\src\\Old.cpp", "x\ny\nz\nw\n"},
                      {"C:\\s\\new\\lib\\New.cpp", "x\ny\nZ\nw\n"},
                      {none, ""}};
    RunPlan plan;
    plan.pairs.beforeFiles = {"C:\\s\\old\\a.cpp", "C:\\s\\old\\gone.cpp", "C:\\s\\old\\src\\Old.cpp"};
    plan.pairs.afterFiles = {"C:\\s\\new\\a.cpp", none, "C:\\s\\new\\lib\\New.cpp"};
    plan.beforeFolder = "C:\\s\\old\\";
    plan.afterFolder = "C:\\s\\new\\";
    plan.slnFolder = "C:\\s\\";
    plan.noneFilePath = none;
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return text; };
    plan.readText = [&](const std::string& path) { return comparer.files.at(path); };
    plan.follow = true;
    plan.inputBreakpoints = {
        Input(".\\new\\a.cpp", 0),                  // "one": moves to line 1
        Input("c:/S/OLD/a.cpp", 2),                 // "three", by an absolute before path in other case
        Input("C:\\s\\old\\\\.\\x\\..\\a.cpp", 1),  // "two" is gone: kept on line 2, disabled
        Input("C:\\elsewhere\\lib.cpp", 7),         // in neither tree: kept as it was
        Input(".\\new\\gone.cpp", 0),               // its file is gone
        Input("C:\\s\\old\\src\\Old.cpp", 3),       // "w" follows the file to its new name
    };
    RunControl control;
    BreakpointCollector collector;
    RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
    ASSERT_EQ(end.kind, RunEnd::Kind::kFinished);
    std::vector<std::string> written;
    for (const BreakpointXMLData& record : collector.Breakpoints()) {
        std::string labels = record.Labels;
        // A gone line's mark is added to the labels, as a label of its own.
        if (labels.find(u8"削除された行") != std::string::npos) labels = "gone";
        written.push_back(std::string(record.TextPosition.FileName) + ":" + std::string(record.TextPosition.startLine) +
                          ":" + std::string(record.IsEnabled) + ":" + labels);
    }
    EXPECT_EQ(written, (std::vector<std::string>{
                           ".\\new\\a.cpp:0:1:L",  // the new line "zero"
                           ".\\new\\a.cpp:1:1:",
                           ".\\new\\a.cpp:2:1:",
                           ".\\new\\a.cpp:2:0:gone",  // where "two" stood, after "three" in input order
                           ".\\new\\lib\\New.cpp:2:1:L",
                           ".\\new\\lib\\New.cpp:3:1:",
                           "C:\\elsewhere\\lib.cpp:7:1:",
                       }));
    EXPECT_EQ(end.inputs.moved, 3);
    EXPECT_EQ(end.inputs.gone, 1);
    EXPECT_EQ(end.inputs.unchanged, 1);
    EXPECT_EQ(end.inputs.droppedFileDeleted, 1);
    EXPECT_EQ(end.inputs.Dropped(), 1);
}

// Follow mode: a pair's breakpoints are written in line order whatever order the user set them in,
// those of one line in the user's order, and the new one first on a line they share.
TEST(CompareAndUpdate, InFollowModeAPairsBreakpointsAreWrittenInLineOrder) {
    TextComparer comparer;
    const std::string none = "C:\\bin\\NoneFile.dat";
    comparer.files = {{"C:\\s\\old\\a.cpp", "l0\nl1\nl2\nl3\nl4\nl5\nl6\n"},
                      {"C:\\s\\new\\a.cpp", "l0\nl1\nl2\nl3\nl4\nl5\nL6\n"},
                      {none, ""}};
    RunPlan plan;
    plan.pairs.beforeFiles = {"C:\\s\\old\\a.cpp"};
    plan.pairs.afterFiles = {"C:\\s\\new\\a.cpp"};
    plan.beforeFolder = "C:\\s\\old\\";
    plan.afterFolder = "C:\\s\\new\\";
    plan.slnFolder = "C:\\s\\";
    plan.noneFilePath = none;
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return text; };
    plan.readText = [&](const std::string& path) { return comparer.files.at(path); };
    plan.follow = true;
    plan.inputBreakpoints = {Input(".\\new\\a.cpp", 6), Input(".\\new\\a.cpp", 0), Input(".\\new\\a.cpp", 5),
                             Input(".\\new\\a.cpp", 1), Input(".\\new\\a.cpp", 5)};
    plan.inputBreakpoints[2].Labels = "first";
    plan.inputBreakpoints[4].Labels = "second";
    RunControl control;
    BreakpointCollector collector;
    ASSERT_EQ(CompareAndUpdate(plan, comparer, collector, control).kind, RunEnd::Kind::kFinished);
    std::vector<std::string> written;
    for (const BreakpointXMLData& record : collector.Breakpoints()) {
        std::string labels = record.Labels;
        if (labels.find(u8"削除された行") != std::string::npos) labels = "gone";
        written.push_back(std::string(record.TextPosition.startLine) + ":" + labels);
    }
    // The one on line 6 stood on a line that changed: kept, marked, after the new one.
    EXPECT_EQ(written, (std::vector<std::string>{"0:", "1:", "5:first", "5:second", "6:L", "6:gone"}));
}

namespace {

// Fails as told when a record or the end comes.
class FailingOutput : public RunObserver {
  public:
    std::function<void()> onPair;
    std::function<void()> onEnd;
    void OnPairDone(const PairRecord& record) override {
        if (onPair && record.number == 2) onPair();
    }
    void OnRunEnded(const RunEnd&) override {
        if (onEnd) onEnd();
    }
};

class EndSeen : public RunObserver {
  public:
    std::optional<RunEnd> end;
    void OnRunEnded(const RunEnd& seen) override { end = seen; }
};

}  // namespace

// An output that fails (an allocation, say) ends the run as failed with its reason, on whichever
// thread the run is applied; every output still hears of the end, and nothing ends the program.
TEST(CompareAndUpdate, AnOutputThatFailsEndsTheRunFailedWithItsReason) {
    struct Row {
        const char* name;
        bool inPair;
        std::function<void()> fail;
        std::string failure;
    } rows[] = {
        {"allocation while applying a pair", true, [] { throw std::bad_alloc(); },
         std::string(kRunEndedByError) + kOutOfMemory},
        {"an error while applying a pair", true, [] { throw std::runtime_error("disk gone"); },
         std::string(kRunEndedByError) + "disk gone"},
        {"an error at the end", false, [] { throw std::runtime_error("log gone"); },
         std::string(kRunEndedByError) + "log gone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool background : {false, true}) {
            SCOPED_TRACE(background ? "on a thread of its own" : "on the caller's thread");
            Fixture fixture(6);
            FailingOutput failing;
            (row.inPair ? failing.onPair : failing.onEnd) = row.fail;
            EndSeen seen;
            RunObservers observers{&failing, &seen};
            RunEnd end;
            if (background) {
                auto comparer = std::make_unique<TableComparer>();
                comparer->answers = fixture.comparer.answers;
                BackgroundRun run(fixture.Plan(2), std::move(comparer), observers);
                ASSERT_TRUE(run.Started());
                end = run.Wait();
            } else {
                RunControl control;
                try {
                    end = CompareAndUpdate(fixture.Plan(2), fixture.comparer, observers, control);
                } catch (const std::exception& error) {
                    // Only the end's own outputs may pass their failure on to a caller that waits.
                    ASSERT_FALSE(row.inPair) << error.what();
                    end.kind = RunEnd::Kind::kFailed;
                    end.failure = RunFailureText(error);
                }
            }
            EXPECT_EQ(end.kind, RunEnd::Kind::kFailed);
            EXPECT_EQ(end.failure, row.failure);
            ASSERT_TRUE(seen.end.has_value());
            if (row.inPair) EXPECT_EQ(seen.end->kind, RunEnd::Kind::kFailed);
        }
    }
}

// A background run given the front end's control looks at that control: a stop while a pair is
// compared hands out no further pair. Its outputs hear of the end once, also when an output fails
// there.
TEST(BackgroundRun, TheControlItIsGivenReachesItAndItsOutputsHearOfTheEndOnce) {
    class Holding : public PairComparer {
      public:
        std::atomic<std::int32_t> holding{0};
        std::atomic<bool> release{false};
        PairComparison Compare(const PairTask& task, const RunControl& control) override {
            if (task.number == 2) {
                holding = task.number;
                while (!release && !control.GivingUp(task.number)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            return {};
        }
    };
    class EndCount : public RunObserver {
      public:
        std::atomic<int> ends{0};
        void OnRunEnded(const RunEnd&) override { ++ends; }
    };
    for (bool failAtEnd : {false, true}) {
        SCOPED_TRACE(failAtEnd ? "an output fails at the end" : "no output fails");
        Fixture fixture(6);
        auto comparer = std::make_unique<Holding>();
        Holding& holding = *comparer;
        RunControl control;
        FailingOutput failing;
        if (failAtEnd) failing.onEnd = [] { throw std::runtime_error("log gone"); };
        EndCount before, after;
        RunObservers observers{&before, &failing, &after};
        BackgroundRun run(fixture.Plan(1), std::move(comparer), observers, &control);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(&run.Control(), &control);
        while (holding.holding == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        control.Stop();
        holding.release = true;
        const RunEnd& end = run.Wait();
        EXPECT_EQ(end.kind, failAtEnd ? RunEnd::Kind::kFailed : RunEnd::Kind::kStopped);
        // The pairs after the stop were not handed out (a failure at the end tells no count).
        if (!failAtEnd) {
            EXPECT_EQ(end.pairsApplied, 2);
        }
        EXPECT_EQ(before.ends, 1);
        EXPECT_EQ(after.ends, 1);
    }
}

// The heap is counted by glibc's own allocator, which an address sanitizer replaces.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HITMAPPER_HEAP_REPLACED 1
#endif
#endif
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(HITMAPPER_HEAP_REPLACED)
// The after texts a comparison gives are let go once the pair's comparison is done with them: at the
// end of a run over many pairs of large files the heap holds none of them.
TEST(CompareAndUpdate, ComparedPairsHoldNoTextOfTheirFiles) {
    constexpr int kPairs = 64;
    constexpr std::size_t kTextBytes = 1 << 20;
    Fixture fixture(kPairs);
    for (int i = 0; i < kPairs; ++i) fixture.comparer.afterTexts[fixture.pairs.afterFiles[i]] = std::string(kTextBytes, 'x');
    // Large blocks are mapped on their own and counted apart.
    auto inUse = [] {
        struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    class HeapAtEnd : public RunObserver {
      public:
        explicit HeapAtEnd(std::function<std::size_t()> measure) : m_Measure(std::move(measure)) {}
        std::size_t inUse = 0;
        void OnRunEnded(const RunEnd&) override { inUse = m_Measure(); }

      private:
        std::function<std::size_t()> m_Measure;
    } heap(inUse);
    const std::size_t before = inUse();
    RunControl control;
    ASSERT_EQ(CompareAndUpdate(fixture.Plan(2), fixture.comparer, heap, control).kind, RunEnd::Kind::kFinished);
    // The table's own copies are there all along; the run's copies are not.
    EXPECT_LT(heap.inUse - before, 8 * kTextBytes);
}
#endif
namespace {

// A plan of two or more pairs below C:\s\ (before files below C:\old\), compared one at a time.
RunPlan TracePlan(const std::vector<std::string>& names) {
    RunPlan plan;
    for (const std::string& name : names) {
        plan.pairs.beforeFiles.push_back("C:\\old\\" + name);
        plan.pairs.afterFiles.push_back("C:\\s\\" + name);
    }
    plan.beforeFolder = "C:\\old\\";
    plan.afterFolder = plan.slnFolder = "C:\\s\\";
    plan.noneFilePath = "C:\\bin\\NoneFile.dat";
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return text; };
    plan.jobs = 1;
    plan.measuredFilesOnly = true;
    return plan;
}

// A trace run of the plan as a front end makes it: its file's text, as written.
std::string TraceRunFile(const RunPlan& plan, TableComparer& comparer, const std::string& run) {
    RunControl control;
    BreakpointCollector collector;
    collector.TraceAs(run, false);
    RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
    EXPECT_EQ(end.kind, RunEnd::Kind::kFinished);
    return FormatBreakpointXML(collector.Breakpoints(), collector.TraceRun());
}

}  // namespace

// A trace run's file as the input of the next trace run, and a line the first run measured changed
// again: the first run's tracepoint in the untouched file keeps its place after the new one, so by
// the places alone the first run would be measured. The file says which run wrote it.
TEST(CompareAndUpdate, ATraceRunsFileMeasuresThatRunWhenItsInputIsAnEarlierTraceFile) {
    RunPlan plan = TracePlan({"a.cpp", "b.cpp"});
    TableComparer comparer;
    comparer.answers = {{"C:\\s\\a.cpp", {{{2, 2}}, {{2, 2}}}}, {"C:\\s\\b.cpp", {{{5, 5}}, {{5, 5}}}}};
    const std::string first = TraceRunFile(plan, comparer, "0badf00d");

    ASSERT_TRUE(ParseBreakpointXML(first, plan.inputBreakpoints));
    ASSERT_EQ(plan.inputBreakpoints.size(), 2u);
    comparer.answers = {{"C:\\s\\a.cpp", {{{2, 2}}, {{2, 2}}}}};
    const std::string second = TraceRunFile(plan, comparer, "1f3a9c02");

    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ParseBreakpointXML(second, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(TracepointTextOf(records[0]), TracepointMessage("1f3a9c02", 1));
    EXPECT_EQ(TracepointTextOf(records[1]), TracepointMessage("0badf00d", 2));
    std::string_view end = second;
    end = end.substr(end.size() - std::min(end.size(), kWritingRunRecordTail));
    report::Manifest manifest;
    ASSERT_EQ(report::MakeManifest(records, "", manifest, WritingRunOf(end).value_or(std::string())), "");
    EXPECT_EQ(manifest.runId, "1f3a9c02");
    ASSERT_EQ(manifest.tracepoints.size(), 1u);
    EXPECT_EQ(manifest.tracepoints[0].number, 1u);
    ASSERT_EQ(manifest.otherRuns.size(), 1u);
    EXPECT_EQ(manifest.otherRuns[0].runId, "0badf00d");
}

// In trace mode only files of a language known as code get tracepoints, unless a pattern names the
// others; their input breakpoints stay where no new breakpoint takes their line. Outside trace mode
// every changed file gets its breakpoints as always.
TEST(CompareAndUpdate, TraceModeSetsTracepointsInCodeFilesAndFilesAPatternNames) {
    struct Row {
        const char* name;
        bool trace;
        std::vector<std::string> files;
        std::vector<std::string> written;  // file:line:labels
    } rows[] = {
        {"trace mode", true, {}, {".\\CMakeLists.txt:1:", ".\\a.cpp:1:L"}},
        {"trace mode, a pattern names .md",
         true,
         {"*.cpp", "*.md", "CMakeLists.txt"},
         {".\\CMakeLists.txt:1:L", ".\\a.cpp:1:L", ".\\doc\\x.md:0:L"}},
        {"trace mode, a folder pattern names no type", true, {"*"}, {".\\CMakeLists.txt:1:", ".\\a.cpp:1:L"}},
        {"default mode", false, {}, {".\\CMakeLists.txt:1:L", ".\\a.cpp:1:L", ".\\doc\\x.md:0:L"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunPlan plan = TracePlan({"CMakeLists.txt", "a.cpp", "doc\\x.md"});
        plan.measuredFilesOnly = row.trace;
        plan.files = row.files;
        // The user's breakpoint on a changed line of the build file.
        plan.inputBreakpoints = {Input(".\\CMakeLists.txt", 1)};
        TableComparer comparer;
        for (const std::string& after : plan.pairs.afterFiles) {
            comparer.answers[after] = after.find(".md") != std::string::npos ? PairRanges{{{0, 0}}, {{0, 0}}}
                                                                             : PairRanges{{{1, 1}}, {{1, 1}}};
        }
        RunControl control;
        BreakpointCollector collector;
        RunTally tally;
        RunObservers observers{&collector, &tally};
        ASSERT_EQ(CompareAndUpdate(plan, comparer, observers, control).kind, RunEnd::Kind::kFinished);
        EXPECT_EQ(Lines(collector.Breakpoints()), row.written);
        EXPECT_EQ(tally.newBreakpoints, std::count_if(row.written.begin(), row.written.end(),
                                                      [](const std::string& line) { return line.back() == 'L'; }));
    }
}

namespace {

// Code page 932 to UTF-8 for the names and texts of the follow-mode cases.
std::string FollowCp932ToUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, 2) == std::string_view("\x95\x5C")) {
            out += "\xE8\xA1\xA8";  // 表
            i += 2;
        } else if (text.substr(i, 2) == std::string_view("\x83\x5C")) {
            out += "\xE3\x82\xBD";  // ソ
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// Follow mode at the seams of the run: where a followed breakpoint stands beside a new one, the
// file names it is written with, pair paths in the ANSI code page, and bound entries.
TEST(CompareAndUpdate, InFollowModeTheRunWritesFollowedBreakpointsLikeNewOnes) {
    const std::string none = "C:\\bin\\NoneFile.dat";
    BreakpointXMLData bound = Input("C:\\elsewhere\\lib.cpp", 7);
    bound.BreakpointType = "BoundBreakpoint";
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> pairs;  // below C:\s\old\ and C:\s\new\, in code page 932
        std::map<std::string, std::string> files;                // by path below C:\s\, in code page 932
        std::vector<BreakpointXMLData> inputs;
        std::vector<std::string> written;  // file name (element text), line, enabled, labels
        std::int32_t moved, gone, unchanged, droppedFileDeleted;
    } rows[] = {
        {"a new breakpoint first on the line a followed one shares",
         {{"a.cpp", "a.cpp"}},
         {{"old\\a.cpp", "a\nb\nc\n"}, {"new\\a.cpp", "a\nB\nc\n"}},
         {Input(".\\new\\a.cpp", 1), Input(".\\new\\a.cpp", 2)},
         {".\\new\\a.cpp:1:1:L", ".\\new\\a.cpp:1:0:gone", ".\\new\\a.cpp:2:1:"},
         1,
         1,
         0,
         0},
        {"a followed breakpoint's file name escaped as the new ones'",
         {{"R&D\\<x>.cpp", "R&D\\<x>.cpp"}},
         {{"old\\R&D\\<x>.cpp", "a\nb\n"}, {"new\\R&D\\<x>.cpp", "a\nB\n"}},
         {Input("C:\\s\\new\\R&amp;D\\&lt;x&gt;.cpp", 0)},
         {".\\new\\R&amp;D\\&lt;x&gt;.cpp:0:1:", ".\\new\\R&amp;D\\&lt;x&gt;.cpp:1:1:L"},
         1,
         0,
         0,
         0},
        {"a deleted file of a Japanese name",
         {{"\x95\x5C.cpp", ""}, {"a.cpp", "a.cpp"}},
         {{"old\\\x95\x5C.cpp", "g\n"}, {"old\\a.cpp", "a\n"}, {"new\\a.cpp", "a\n"}},
         {Input(".\\old\\\xE8\xA1\xA8.cpp", 0), Input(".\\new\\a.cpp", 0)},
         {".\\new\\a.cpp:0:1:"},
         1,
         0,
         0,
         1},
        {"a renamed file of a Japanese name, by either name",
         {{"\x83\x5C.cpp", "\x95\x5C.cpp"}},
         {{"old\\\x83\x5C.cpp", "x\ny\nz\nw\n"}, {"new\\\x95\x5C.cpp", "x\ny\nZ\nw\n"}},
         {Input(".\\new\\\xE8\xA1\xA8.cpp", 0), Input("C:\\s\\old\\\xE3\x82\xBD.cpp", 3)},
         {".\\new\\\xE8\xA1\xA8.cpp:0:1:", ".\\new\\\xE8\xA1\xA8.cpp:2:1:L", ".\\new\\\xE8\xA1\xA8.cpp:3:1:"},
         2,
         0,
         0,
         0},
        // A file an older tool wrote: its names in code page 932, whose second byte 0x5C is no
        // separator. They are followed like names in UTF-8 and written as new breakpoints are.
        {"a breakpoint file whose names are in code page 932",
         {{"\x83\x5C.cpp", "\x95\x5C.cpp"}, {"\x95\x5C\\a.cpp", "\x95\x5C\\a.cpp"}},
         {{"old\\\x83\x5C.cpp", "x\ny\n"},
          {"new\\\x95\x5C.cpp", "x\nY\ny\n"},
          {"old\\\x95\x5C\\a.cpp", "a\n"},
          {"new\\\x95\x5C\\a.cpp", "a\n"}},
         {Input("C:\\s\\old\\\x83\x5C.cpp", 1), Input(".\\new\\\x95\x5C\\a.cpp", 0)},
         {".\\new\\\xE8\xA1\xA8.cpp:1:1:L", ".\\new\\\xE8\xA1\xA8.cpp:2:1:", ".\\new\\\xE8\xA1\xA8\\a.cpp:0:1:"},
         2,
         0,
         0,
         0},
        // The user set them in any order; the pair's breakpoints are in line order.
        {"followed breakpoints in line order, not input order",
         {{"a.cpp", "a.cpp"}},
         {{"old\\a.cpp", "a\nb\nc\nd\n"}, {"new\\a.cpp", "a\nB\nc\nd\n"}},
         {Input(".\\new\\a.cpp", 3), Input(".\\new\\a.cpp", 0), Input(".\\new\\a.cpp", 2)},
         {".\\new\\a.cpp:0:1:", ".\\new\\a.cpp:1:1:L", ".\\new\\a.cpp:2:1:", ".\\new\\a.cpp:3:1:"},
         3,
         0,
         0,
         0},
        {"a bound entry is neither kept nor counted",
         {{"a.cpp", "a.cpp"}},
         {{"old\\a.cpp", "a\n"}, {"new\\a.cpp", "a\n"}},
         {Input("C:\\elsewhere\\lib.cpp", 7), bound},
         {"C:\\elsewhere\\lib.cpp:7:1:"},
         0,
         0,
         1,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TextComparer comparer;
        comparer.files[none] = "";
        for (const auto& [path, text] : row.files) comparer.files["C:\\s\\" + path] = text;
        RunPlan plan;
        for (const auto& [before, after] : row.pairs) {
            plan.pairs.beforeFiles.push_back("C:\\s\\old\\" + before);
            plan.pairs.afterFiles.push_back(after.empty() ? none : "C:\\s\\new\\" + after);
        }
        plan.beforeFolder = "C:\\s\\old\\";
        plan.afterFolder = "C:\\s\\new\\";
        plan.slnFolder = "C:\\s\\";
        plan.noneFilePath = none;
        plan.texts = {"15", "1", "4", "0", "L"};
        plan.toUtf8 = [](const std::string& text) { return FollowCp932ToUtf8(text); };
        plan.cp932ToUtf8 = FollowCp932ToUtf8;
        plan.readText = [&](const std::string& path) { return comparer.files.at(path); };
        plan.follow = true;
        plan.inputBreakpoints = row.inputs;
        RunControl control;
        BreakpointCollector collector;
        RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
        ASSERT_EQ(end.kind, RunEnd::Kind::kFinished) << end.failure;
        std::vector<std::string> written;
        for (const BreakpointXMLData& record : collector.Breakpoints()) {
            std::string labels = record.Labels;
            if (labels.find(u8"削除された行") != std::string::npos) labels = "gone";
            written.push_back(std::string(record.TextPosition.FileName) + ":" +
                              std::string(record.TextPosition.startLine) + ":" + std::string(record.IsEnabled) + ":" +
                              labels);
        }
        EXPECT_EQ(written, row.written);
        EXPECT_EQ(end.inputs.moved, row.moved);
        EXPECT_EQ(end.inputs.gone, row.gone);
        EXPECT_EQ(end.inputs.unchanged, row.unchanged);
        EXPECT_EQ(end.inputs.droppedFileDeleted, row.droppedFileDeleted);
        EXPECT_EQ(end.inputs.Dropped(), row.droppedFileDeleted);
        EXPECT_EQ(end.keptUnchanged.size(), static_cast<std::size_t>(row.unchanged));
    }
}
