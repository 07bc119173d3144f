// Whole runs at random, through the dialog in both modes and through HitmapperCmd.exe in both
// modes: random trees, comparers that fail, stay, hang or answer in a burst, and aborts, 今すぐ停止,
// closes and Ctrl+C at random moments, each followed by a clean run right after. Every run ends,
// leaves no comparer running, and writes either nothing or exactly what a clean run over the pairs
// it applied gives.
#include <memory>
#include <random>
#include <set>

#include "analysis/source_tree_listing.h"
#include "app/run_test_fixture.h"
#include "breakpoints/breakpoint_file.h"
#include "comparer/command_line.h"
#include "platform/file.h"
#include "run/comparer_command.h"
#include "run/pair_comparers.h"
#include "run/run_engine.h"
#include "run/run_outputs.h"
#include "testing/processes.h"

using namespace run_testing;
using testing_support::PumpUntil;

namespace {

enum class Front { kDialogProgram, kDialogBuiltIn, kCommandProgram, kCommandBuiltIn };
enum class Action { kNone, kAbort, kStopNow, kClose, kCtrlC };

const char* const kFrontNames[] = {"dialog, comparer program", "dialog, built-in", "command line, comparer program",
                                   "command line, built-in"};
const char* const kActionNames[] = {"none", "abort", "abort and stop now", "close", "Ctrl+C"};

// What the stand-in reports for a pair that differs, whatever its mode: the block (0,0)/(0,0).
class StandInAnswers : public PairComparer {
  public:
    PairComparison Compare(const PairTask& task, const RunControl&) override {
        PairComparison result;
        result.sameBytes = testing_support::ReadAll(task.beforeFile) == testing_support::ReadAll(task.afterFile);
        if (!result.sameBytes) result.ranges = {{{0, 0}}, {{0, 0}}};
        return result;
    }
};

struct Scenario {
    Front front;
    Action action;
    DWORD moment;               // milliseconds after the start
    bool realComparer = false;  // the dialog with DuomatchU_Tool.exe itself, no faults
    std::string standInFiles;   // HITMAPPER_STAND_IN_FILES
    bool fails = false;         // some pair's comparer ends without completing
    bool hangs = false;         // some pair's comparer never finishes
    std::string Describe(int index) const {
        return "scenario " + std::to_string(index) + ": " + kFrontNames[static_cast<int>(front)] + ", action " +
               kActionNames[static_cast<int>(action)] + " at " + std::to_string(moment) + " ms, comparers [" +
               standInFiles + "]" + (realComparer ? ", the real comparer" : "");
    }
    bool Program() const { return front == Front::kDialogProgram || front == Front::kCommandProgram; }
    bool Dialog() const { return front == Front::kDialogProgram || front == Front::kDialogBuiltIn; }
};

class RandomRunsTest : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        Dialog().m_StopOfferMilliseconds = 50;
        SetWhitespaceCompare();
        testing_support::MakeFolder(PathOf("bin"));
        CopyFileA((platform::ExecutableFolder() + "HitmapperCmd.exe").c_str(), PathOf("bin\\HitmapperCmd.exe").c_str(),
                  FALSE);
        CopyFileA((platform::ExecutableFolder() + "comparer_stand_in.exe").c_str(),
                  PathOf("bin\\DuomatchU_Tool.exe").c_str(), FALSE);
    }
    void TearDown() override {
        SetEnvironmentVariableA("HITMAPPER_STAND_IN_FILES", nullptr);
        RunTest::TearDown();
    }

    // Both fronts compare white space, so that the built-in references are the dialog's runs too.
    void SetWhitespaceCompare() {
        Dialog().SetSelection(IDC_MAIN_WHITESPACE, comparer::WhitespacePosition(comparer::Whitespace::kCompare));
    }

    // A random tree pair under trees\<index>, an input file with breakpoints in some of its files,
    // and the comparer modes of a scenario.
    Scenario MakeScenario(int index, std::mt19937& random) {
        Scenario s;
        s.front = static_cast<Front>(index % 4);
        const std::string root = "trees\\" + std::to_string(index) + "\\";
        const char* const lines[] = {"a\n", "b\n", "int x;\n", "// note\n", "{\n", "}\n", "\n", "return 0;\n"};
        auto text = [&] {
            std::string t;
            for (int n = 1 + random() % 10; n > 0; --n) t += lines[random() % 8];
            return t;
        };
        const char* const goodModes[] = {"one", "one", "one", "slow", "linger-short", "complete-then-fail", "burst"};
        std::string inputs;
        int files = 1 + static_cast<int>(random() % 6);
        for (int f = 0; f < files; ++f) {
            std::string name = "f" + std::to_string(f) + ".cpp";
            int kind = static_cast<int>(random() % 6);  // 0-2 changed, 3 same, 4 gone, 5 new
            std::string before = text();
            if (kind != 5) WriteBytes(root + "old\\" + name, before);
            if (kind <= 2) WriteBytes(root + "new\\" + name, text());
            if (kind == 3) WriteBytes(root + "new\\" + name, before);
            if (kind != 4 && random() % 2 == 0) inputs += InputBlock(".\\" + name, static_cast<int>(random() % 8), "1");
            if (s.Program()) {
                int fault = static_cast<int>(random() % 12);
                const char* mode = fault == 0 ? "fail" : fault == 1 ? "hang" : goodModes[random() % 7];
                // Only a pair that reaches a comparer (files that differ) can fail or hang.
                if (kind == 3) mode = "one";
                s.fails = s.fails || std::string(mode) == "fail";
                s.hangs = s.hangs || std::string(mode) == "hang";
                s.standInFiles += (s.standInFiles.empty() ? "" : ";") + name + "=" + mode;
            }
        }
        testing_support::MakeFolder(PathOf(root + "old"));
        testing_support::MakeFolder(PathOf(root + "new"));
        WriteBytes(root + "in.xml", kHead + inputs + kTail);
        s.realComparer = s.front == Front::kDialogProgram && random() % 4 == 0;
        if (s.realComparer) s.standInFiles.clear(), s.fails = s.hangs = false;
        s.moment = random() % 500;
        // A comparer that never finishes is ended only by the user.
        if (s.Dialog()) {
            const Action dialogActions[] = {Action::kNone, Action::kAbort, Action::kStopNow, Action::kClose};
            s.action = dialogActions[random() % 4];
            if (s.hangs && (s.action == Action::kNone || s.action == Action::kAbort)) s.action = Action::kStopNow;
        } else {
            s.action = random() % 2 == 0 || s.hangs ? Action::kCtrlC : Action::kNone;
        }
        return s;
    }

    // The file a clean run writes over the first `count` pairs of the trees.
    std::string CleanRun(int index, const Scenario& s, std::size_t count) {
        const std::string root = PathOf("trees\\" + std::to_string(index) + "\\");
        RunPlan plan;
        plan.noneFilePath = platform::ExecutableFolder() + "NoneFile.dat";
        plan.pairs = MakeFilePairs(root + "old\\", root + "new\\", plan.noneFilePath);
        plan.pairs.beforeFiles.resize(count);
        plan.pairs.afterFiles.resize(count);
        plan.beforeFolder = root + "old\\";
        plan.afterFolder = plan.slnFolder = root + "new\\";
        EXPECT_TRUE(ReadBreakpointXML(root + "in.xml", plan.inputBreakpoints));
        plan.texts = {"15", "1", "4", "0", ""};
        plan.toUtf8 = [](const std::string& text) { return platform::AnsiToUtf8(text); };
        StandInAnswers standIn;
        BuiltInComparer builtIn(comparer::DiffOptions{});
        PairComparer& comparer = s.Program() && !s.realComparer ? static_cast<PairComparer&>(standIn) : builtIn;
        BreakpointCollector collector;
        RunControl control;
        EXPECT_EQ(CompareAndUpdate(plan, comparer, collector, control).kind, RunEnd::Kind::kFinished);
        WriteBreakpointXML(PathOf("reference.xml"), collector.Breakpoints());
        return ReadAll("reference.xml");
    }

    std::size_t PairCount(int index) {
        const std::string root = PathOf("trees\\" + std::to_string(index) + "\\");
        return MakeFilePairs(root + "old\\", root + "new\\", platform::ExecutableFolder() + "NoneFile.dat")
            .beforeFiles.size();
    }

    // Runs the scenario in its front end; for the dialog, answers the stop offer as the action says.
    // Returns false when the run did not end.
    bool RunScenario(int index, const Scenario& s, const std::string& output, bool clean) {
        const std::string root = PathOf("trees\\" + std::to_string(index) + "\\");
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", "one");
        SetEnvironmentVariableA("HITMAPPER_STAND_IN_FILES", clean ? nullptr : s.standInFiles.c_str());
        if (s.Dialog()) {
            Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, s.front == Front::kDialogBuiltIn);
            Dialog().m_ComparerPath =
                platform::ExecutableFolder() + (s.realComparer ? "DuomatchU_Tool.exe" : "comparer_stand_in.exe");
            Fill(root + "old", root + "new", "", root + "in.xml", output);
            PressGenerate();
            if (clean) return WaitForIdle();
            PumpUntil([] { return false; }, s.moment);
            switch (s.action) {
                case Action::kNone:
                    break;
                case Action::kAbort:
                case Action::kStopNow:
                    if (Dialog().m_StatusDialog.Handle() != nullptr) PressStatusButton();
                    if (s.action == Action::kStopNow) {
                        // The offer comes while the run still waits for its pair; the user takes it.
                        PumpUntil([&] {
                            HWND status = Dialog().m_StatusDialog.Handle();
                            return status == nullptr || IsWindowEnabled(GetDlgItem(status, IDC_STATUS_ABORT));
                        });
                        if (Dialog().m_StatusDialog.Handle() != nullptr) PressStatusButton();
                    }
                    break;
                case Action::kClose:
                    SendMessageA(Dialog().Handle(), WM_CLOSE, 0, 0);
                    OpenDialog();
                    Dialog().m_StopOfferMilliseconds = 50;
                    SetWhitespaceCompare();
                    return true;
                case Action::kCtrlC:
                    break;
            }
            return WaitForIdle();
        }
        std::string line = QuoteArgument(PathOf("bin\\HitmapperCmd.exe"));
        for (const std::string& argument :
             {std::string("--before"), root + "old", std::string("--after"), root + "new", std::string("--input"),
              root + "in.xml", std::string("--output"), output, std::string("--comparer"),
              std::string(s.front == Front::kCommandProgram ? "external" : "builtin")}) {
            line += " " + QuoteArgument(argument);
        }
        testing_support::RunningProgram program(PathOf("bin\\HitmapperCmd.exe"), line, true);
        if (!clean && s.action == Action::kCtrlC) {
            PumpUntil([] { return false; }, s.moment);
            program.Interrupt();
        }
        testing_support::ProgramResult result = program.WaitWhileMoving();
        m_LastExit = result.exitCode;
        m_LastErr = result.err;
        return result.finished;
    }

    // Whoever started them: one left behind by a program that has ended counts too.
    int ComparersLeft() {
        return testing_support::CountProcessesOf(platform::ExecutableFolder() + "comparer_stand_in.exe") +
               testing_support::CountProcessesOf(platform::ExecutableFolder() + "DuomatchU_Tool.exe") +
               testing_support::CountProcessesOf(PathOf("bin\\DuomatchU_Tool.exe"));
    }

    unsigned long m_LastExit = 0;
    std::string m_LastErr;
};

}  // namespace

TEST_F(RandomRunsTest, EveryRunEndsLeavesNothingRunningAndWritesACleanRunsFileOrNothing) {
    std::mt19937 random(20261215);
    const int kScenarios = 120;
    std::set<std::string> seenOutcomes;
    for (int index = 0; index < kScenarios; ++index) {
        Scenario s = MakeScenario(index, random);
        SCOPED_TRACE(s.Describe(index));
        const std::size_t pairs = PairCount(index);
        std::vector<std::string> references;
        for (std::size_t count = 0; count <= pairs; ++count) references.push_back(CleanRun(index, s, count));

        const std::string output = PathOf("out" + std::to_string(index) + ".xml");
        testing_support::WriteBytes(output, "previous");
        std::size_t messages = Messages().size();
        ASSERT_TRUE(RunScenario(index, s, output, false)) << "the run did not end";
        EXPECT_TRUE(PumpUntil([&] { return ComparersLeft() == 0; }, 5000)) << ComparersLeft() << " comparers left";

        std::string written = testing_support::ReadAll(output);
        std::size_t applied = std::find(references.begin(), references.end(), written) - references.begin();
        bool unchanged = written == "previous";
        EXPECT_TRUE(unchanged || applied < references.size()) << "a file no clean run writes:\n" << written;
        if (s.action == Action::kNone && !s.fails) {
            EXPECT_EQ(written, references.back());
        }
        if (s.action == Action::kClose || s.action == Action::kCtrlC) {
            // Nothing is written once the user has closed or interrupted, unless the run had ended.
            EXPECT_TRUE(unchanged || written == references.back());
        }
        if (s.action == Action::kNone && s.fails) {
            EXPECT_TRUE(unchanged);
            if (s.Dialog()) {
                EXPECT_TRUE(PumpUntil([&] { return Messages().size() > messages; }));
                EXPECT_NE(Messages().back().find("（終了コード 3）"), std::string::npos) << Messages().back();
            } else {
                EXPECT_EQ(m_LastExit, 2u);
                EXPECT_NE(m_LastErr.find("（終了コード 3）"), std::string::npos) << m_LastErr;
            }
        }
        if (!s.Dialog()) {
            EXPECT_EQ(m_LastExit == 0, !unchanged) << m_LastErr;
        }
        seenOutcomes.insert(unchanged ? "unchanged" : written == references.back() ? "whole" : "part");

        // A clean run right after, in the same front end, writes the whole file.
        const std::string again = PathOf("again" + std::to_string(index) + ".xml");
        ASSERT_TRUE(RunScenario(index, s, again, true)) << "the clean run did not end";
        EXPECT_EQ(testing_support::ReadAll(again), references.back()) << m_LastErr;
        EXPECT_TRUE(PumpUntil([&] { return ComparersLeft() == 0; }, 5000));
    }
    // The scenarios reached every kind of end.
    EXPECT_EQ(seenOutcomes, (std::set<std::string>{"part", "unchanged", "whole"}));
}
