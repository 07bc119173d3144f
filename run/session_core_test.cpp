#include "run/session_core.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/ui_texts.h"

namespace {

// What the comparer of a run does, told by the test and seen by it: pairs answer from a table by
// after file, fail, or are held at a gate until the test opens it or the run gives them up. The
// session owns its comparer; the script outlives it.
struct Script {
    std::map<std::string, PairRanges> answers;
    std::string failOn;
    std::set<std::string> held;

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::int32_t> started;
    bool open = false;

    void Open() {
        {
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        changed.notify_all();
    }
    // Waits until done holds; false when nothing of the kind came within a minute (a hang).
    template <typename Done>
    bool WaitUntil(Done done) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::minutes(1), done);
    }
};

class ScriptedComparer : public PairComparer {
  public:
    explicit ScriptedComparer(std::shared_ptr<Script> script) : m_Script(std::move(script)) {}

    PairComparison Compare(const PairTask& task, const RunControl& control) override {
        Script& script = *m_Script;
        std::unique_lock<std::mutex> guard(script.lock);
        script.started.push_back(task.number);
        script.changed.notify_all();
        if (script.held.count(task.afterFile) != 0) {
            // As a comparison looks at the run's control between its steps. A pair held past a
            // minute fails, so that a control that never reaches the run fails the test.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!script.open && !control.GivingUp(task.number)) {
                if (std::chrono::steady_clock::now() > deadline) throw PairFailure("held past a minute");
                script.changed.wait_for(guard, std::chrono::milliseconds(5));
            }
            if (!script.open) throw PairGivenUp();
        }
        if (task.afterFile == script.failOn) throw PairFailure("cannot compare " + task.afterFile);
        PairComparison result;
        auto found = script.answers.find(task.afterFile);
        if (found != script.answers.end()) result.ranges = found->second;
        return result;
    }

  private:
    std::shared_ptr<Script> m_Script;
};

// The events an output heard, one line each, in one list shared by the outputs of a run.
struct Heard {
    std::mutex lock;
    std::vector<std::string> lines;
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }
};

class Recorder : public RunObserver {
  public:
    Recorder(Heard& heard, std::string name, std::string failAtEnd = {})
        : m_Heard(heard), m_Name(std::move(name)), m_FailAtEnd(std::move(failAtEnd)) {}
    void OnRunStarted(std::int32_t pairCount, unsigned) override {
        m_Heard.Add(m_Name + " started " + std::to_string(pairCount));
    }
    void OnPairDone(const PairRecord& record) override {
        m_Heard.Add(m_Name + " pair " + std::to_string(record.number));
    }
    void OnRunEnded(const RunEnd&) override {
        m_Heard.Add(m_Name + " end");
        if (!m_FailAtEnd.empty()) throw std::runtime_error(m_FailAtEnd);
    }

  private:
    Heard& m_Heard;
    std::string m_Name;
    std::string m_FailAtEnd;
};

// Pairs f0.cpp ... below C:\old\ and C:\s\ (the solution folder), each with its first line changed.
RunPlan Plan(int pairs, Script& script) {
    RunPlan plan;
    for (int i = 0; i < pairs; ++i) {
        const std::string name = "f" + std::to_string(i) + ".cpp";
        plan.pairs.beforeFiles.push_back("C:\\old\\" + name);
        plan.pairs.afterFiles.push_back("C:\\s\\" + name);
        script.answers["C:\\s\\" + name] = {{{0, 0}}, {{0, 0}}};
    }
    plan.beforeFolder = "C:\\old\\";
    plan.afterFolder = "C:\\s\\";
    plan.slnFolder = "C:\\s\\";
    plan.noneFilePath = "C:\\bin\\NoneFile.dat";
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return text; };
    plan.jobs = 1;
    return plan;
}

// The file a session writes, as its writer is given it.
struct Written {
    int times = 0;
    std::size_t breakpoints = 0;
    std::string traceRun;
    std::string failure;  // when set, the write fails with it
};

RunResult FinishWriting(SessionCore& core, Written& written) {
    return core.Finish(
        "C:\\s\\out.xml",
        [&written](const std::vector<BreakpointXMLData>& breakpoints, const std::string& traceRun) {
            ++written.times;
            written.breakpoints = breakpoints.size();
            written.traceRun = traceRun;
            if (!written.failure.empty()) throw std::runtime_error(written.failure);
        },
        [](const std::exception& error) { return std::string("not written: ") + error.what(); });
}

const char* KindName(RunResult::Kind kind) {
    switch (kind) {
        case RunResult::Kind::kWritten:
            return "written";
        case RunResult::Kind::kRefused:
            return "refused";
        case RunResult::Kind::kStopped:
            return "stopped";
        case RunResult::Kind::kFailed:
            break;
    }
    return "failed";
}

}  // namespace

// A step before the comparing decides the result alone: an I/O error fails the run, a refusal
// refuses it, a stop stops it; nothing was compared or written.
TEST(SessionCore, ARunThatEndsBeforeComparingIsRefusedFailedOrStopped) {
    struct Row {
        const char* name;
        bool stopped;
        Status status;
        RunResult::Kind kind;
    } rows[] = {
        {"an input refused", false, Status::Refused(kInputFileInvalid), RunResult::Kind::kRefused},
        {"a file that cannot be read", false, Status::IoError("denied"), RunResult::Kind::kFailed},
        {"no thread to compare on", false, Status::IoError(kThreadNotStarted), RunResult::Kind::kFailed},
        {"stopped while the inputs were read", true, Status::Ok(), RunResult::Kind::kStopped},
    };
    for (const Row& row : rows) {
        for (bool hadInputs : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (hadInputs ? ", with an input file" : ""));
            SessionCore core(hadInputs);
            RunResult result = row.stopped ? core.StoppedBeforeComparing() : core.EndedBeforeComparing(row.status);
            EXPECT_STREQ(KindName(result.kind), KindName(row.kind));
            EXPECT_EQ(result.status.message(), row.status.message());
            EXPECT_EQ(result.status.IsIoError(), row.status.IsIoError());
            EXPECT_EQ(result.hadInputs, hadInputs);
            EXPECT_FALSE(result.compared);
            EXPECT_TRUE(result.outputFile.empty());
        }
    }
}

// Each way the comparing ends, and what the user asks while it runs, gives its result; the file is
// written once when the run ended well, never otherwise. The control the front end holds is the
// one the comparing looks at: a stop while pair 2 is compared ends the run after it.
TEST(SessionCore, EachWayTheComparingEndsGivesItsResult) {
    enum class Ask { kNothing, kStop, kStopAndGiveUp, kCancel, kCancelAfterTheEnd };
    struct Row {
        const char* name;
        Ask ask;            // while pair 2 is held, or once the run has ended
        bool failPair2;     // pair 2 cannot be compared
        const char* write;  // the write fails with this, when not empty
        RunResult::Kind kind;
        std::string status;
        int writes;
        std::int32_t pairsApplied;
        std::size_t breakpoints;
        bool givenUp;
    } rows[] = {
        {"finished", Ask::kNothing, false, "", RunResult::Kind::kWritten, "", 1, 4, 4, false},
        {"stopped while pair 2 is compared", Ask::kStop, false, "", RunResult::Kind::kWritten, "", 1, 2, 2, false},
        {"stopped, pair 2 given up", Ask::kStopAndGiveUp, false, "", RunResult::Kind::kWritten, "", 1, 1, 1, true},
        {"cancelled while pair 2 is compared", Ask::kCancel, false, "", RunResult::Kind::kStopped, "", 0, 1, 0, false},
        {"cancelled once the comparing has ended", Ask::kCancelAfterTheEnd, false, "", RunResult::Kind::kStopped, "", 0,
         4, 0, false},
        {"pair 2 cannot be compared", Ask::kNothing, true, "", RunResult::Kind::kFailed, "cannot compare C:\\s\\f1.cpp",
         0, 1, 0, false},
        {"the file cannot be written", Ask::kNothing, false, "disk full", RunResult::Kind::kFailed,
         "not written: disk full", 1, 4, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto script = std::make_shared<Script>();
        RunPlan plan = Plan(4, *script);
        const bool holds = row.ask == Ask::kStop || row.ask == Ask::kStopAndGiveUp || row.ask == Ask::kCancel;
        if (holds) script->held.insert("C:\\s\\f1.cpp");
        if (row.failPair2) script->failOn = "C:\\s\\f1.cpp";
        SessionCore core(false);
        bool ended = false;
        core.WhenEnded([&] {
            std::lock_guard<std::mutex> guard(script->lock);
            ended = true;
            script->changed.notify_all();
        });
        core.TraceAs("1f3a9c02", false);
        ASSERT_TRUE(core.StartComparing(std::move(plan), std::make_unique<ScriptedComparer>(script)));
        EXPECT_TRUE(core.Comparing());
        if (holds) {
            ASSERT_TRUE(script->WaitUntil([&] { return script->started.size() == 2; }));
            if (row.ask == Ask::kCancel) {
                core.Control().Cancel();
            } else {
                core.Control().Stop();
                if (row.ask == Ask::kStopAndGiveUp) {
                    core.Control().GiveUpPair(core.Control().PairUnderWay());
                } else {
                    script->Open();
                }
            }
        }
        if (row.ask == Ask::kCancelAfterTheEnd) {
            ASSERT_TRUE(script->WaitUntil([&] { return ended; }));
            core.Control().Cancel();
        }
        Written written;
        written.failure = row.write;
        RunResult result = FinishWriting(core, written);
        EXPECT_FALSE(core.Comparing());
        EXPECT_STREQ(KindName(result.kind), KindName(row.kind));
        EXPECT_EQ(result.status.message(), row.status);
        EXPECT_EQ(result.status.IsIoError(), !row.status.empty());
        EXPECT_TRUE(result.compared);
        EXPECT_EQ(written.times, row.writes);
        EXPECT_EQ(result.end.pairsApplied, row.pairsApplied);
        EXPECT_EQ(result.counts.pairsApplied, row.pairsApplied);
        EXPECT_EQ(result.counts.newBreakpoints, row.pairsApplied);
        EXPECT_EQ(result.breakpointsWritten, row.breakpoints);
        EXPECT_EQ(result.traceRun, "1f3a9c02");
        const bool isWritten = row.kind == RunResult::Kind::kWritten;
        EXPECT_EQ(result.outputFile, isWritten ? "C:\\s\\out.xml" : "");
        if (row.writes > 0) {
            EXPECT_EQ(written.breakpoints, static_cast<std::size_t>(row.pairsApplied));
            EXPECT_EQ(written.traceRun, "1f3a9c02");
        }
        EXPECT_EQ(result.end.givenUpPair, row.givenUp ? 2 : 0);
        EXPECT_EQ(result.givenUpBeforeFile, row.givenUp ? "C:\\old\\f1.cpp" : "");
        EXPECT_EQ(result.givenUpAfterFile, row.givenUp ? "C:\\s\\f1.cpp" : "");
        // Pairs after a stop are not handed out.
        std::lock_guard<std::mutex> guard(script->lock);
        EXPECT_EQ(script->started.size(), holds || row.failPair2 ? 2u : 4u);
    }
}

// The display outputs hear of every step before the session's own, in the order they were added;
// the end's notice comes once, after every output has heard of the end, even when outputs fail
// there, and the first output that failed at the end is the failure the result passes on.
TEST(SessionCore, EveryOutputHearsOfTheEndOnceAndTheFirstFailureThereIsPassedOn) {
    struct Row {
        const char* name;
        const char* firstFails;  // the first display output fails at the end with this
        const char* secondFails;
        RunResult::Kind kind;
        std::string status;
    } rows[] = {
        {"no output fails", "", "", RunResult::Kind::kWritten, ""},
        {"the first output fails", "log gone", "", RunResult::Kind::kFailed,
         std::string(kRunEndedByError) + "log gone"},
        {"the second output fails", "", "window gone", RunResult::Kind::kFailed,
         std::string(kRunEndedByError) + "window gone"},
        {"both fail", "log gone", "window gone", RunResult::Kind::kFailed, std::string(kRunEndedByError) + "log gone"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto script = std::make_shared<Script>();
        RunPlan plan = Plan(2, *script);
        Heard heard;
        SessionCore core(false);
        core.AddObserver<Recorder>(heard, "first", row.firstFails);
        core.AddObserver<Recorder>(heard, "second", row.secondFails);
        core.WhenEnded([&heard] { heard.Add("ended"); });
        ASSERT_TRUE(core.StartComparing(std::move(plan), std::make_unique<ScriptedComparer>(script)));
        Written written;
        RunResult result = FinishWriting(core, written);
        EXPECT_STREQ(KindName(result.kind), KindName(row.kind));
        EXPECT_EQ(result.status.message(), row.status);
        EXPECT_EQ(written.times, row.kind == RunResult::Kind::kWritten ? 1 : 0);
        EXPECT_EQ(heard.Lines(),
                  (std::vector<std::string>{"first started 2", "second started 2", "first pair 1", "second pair 1",
                                            "first pair 2", "second pair 2", "first end", "second end", "ended"}));
    }
}

// The result counts what the run applied, as the summary and the result line give it, and lists
// the files of the before tree paired with a file of another name: an added file or a deleted one
// is no rename.
TEST(SessionCore, TheResultCountsWhatWasAppliedAndListsTheRenames) {
    auto script = std::make_shared<Script>();
    RunPlan plan = Plan(0, *script);
    const std::string none = plan.noneFilePath;
    plan.pairs.beforeFiles = {"C:\\old\\a.cpp", "C:\\old\\b.cpp", none, "C:\\old\\e.cpp", "C:\\old\\sub\\f.cpp"};
    plan.pairs.afterFiles = {"C:\\s\\a.cpp", "C:\\s\\c.cpp", "C:\\s\\d.cpp", none, "C:\\s\\sub\\g.cpp"};
    script->answers["C:\\s\\a.cpp"] = {{{1, 1}}, {{1, 2}}};   // line 1 became two
    script->answers["C:\\s\\d.cpp"] = {{{0, -1}}, {{0, 2}}};  // added, three lines
    script->answers[none] = {{{0, 3}}, {{0, -1}}};            // e.cpp deleted
    // g.cpp: the same bytes as f.cpp; c.cpp: no difference the options see.
    // An input breakpoint below a.cpp's change moves down a line; one of the deleted file is dropped.
    BreakpointXMLData input;
    input.TextPosition.FileName = ".\\a.cpp";
    input.TextPosition.startLine = input.TextPosition.EndLine = "5";
    plan.inputBreakpoints = {input};
    input.TextPosition.FileName = ".\\e.cpp";
    plan.inputBreakpoints.push_back(input);

    SessionCore core(true);
    std::vector<std::string> told;
    core.OnRename(
        [&told](const std::string& before, const std::string& after) { told.push_back(before + ">" + after); });
    ASSERT_TRUE(core.StartComparing(std::move(plan), std::make_unique<ScriptedComparer>(script)));
    Written written;
    RunResult result = FinishWriting(core, written);
    ASSERT_STREQ(KindName(result.kind), KindName(RunResult::Kind::kWritten));
    EXPECT_TRUE(result.hadInputs);
    EXPECT_EQ(result.counts.pairsApplied, 5);
    EXPECT_EQ(result.counts.differingPairs, 3);
    EXPECT_EQ(result.counts.newBreakpoints, 2 + 3);
    EXPECT_EQ(result.counts.movedBreakpoints, 1);
    EXPECT_EQ(result.end.inputs.moved, 1);
    EXPECT_EQ(result.end.inputs.droppedFileDeleted, 1);
    EXPECT_EQ(result.breakpointsWritten, 2u + 3u + 1u);
    EXPECT_EQ(written.breakpoints, 2u + 3u + 1u);
    EXPECT_EQ(result.renames,
              (std::vector<std::pair<std::string, std::string>>{{"b.cpp", "c.cpp"}, {"sub\\f.cpp", "sub\\g.cpp"}}));
    EXPECT_EQ(told, (std::vector<std::string>{"b.cpp>c.cpp", "sub\\f.cpp>sub\\g.cpp"}));
    EXPECT_TRUE(result.traceRun.empty());
}
