// Whole runs under Wine: the real dialog presses Generate and the real comparer (or a stand-in for
// the failure paths) answers, until the breakpoint file is written.
#include "app/run_test_fixture.h"

#include <atomic>
#include <map>
#include <thread>

#include "analysis/source_tree_listing.h"
#include "run/pair_comparers.h"
#include "run/run_outputs.h"

using namespace run_testing;
using testing_support::PumpUntil;

TEST_F(RunTest, ComparesEveryPairAndWritesTheBreakpointFile) {
    WriteBytes("old\\a.cpp", "int a;\nint b;\nint c;\n");
    WriteBytes("new\\a.cpp", "int a;\nint B;\nint c;\nint d;\n");
    WriteBytes("old\\same.cpp", "same\n");
    WriteBytes("new\\same.cpp", "same\n");
    WriteBytes("old\\gone.cpp", "gone\n");
    WriteBytes("new\\added.cpp", "x\ny\n");
    // Line 2 of a.cpp keeps its place; line 1 lands on a changed line; other files stay out.
    WriteBytes("in.xml", kHead + InputBlock(".\\new\\a.cpp", 2, "0") + InputBlock(".\\new\\a.cpp", 1, "1") +
                             InputBlock(".\\new\\zzz.cpp", 1, "1") + kTail);
    Fill(PathOf("old"), PathOf("new\\"), Folder(), PathOf("in.xml"), PathOf("out.xml"));
    Dialog().SetItemText(IDC_MAIN_LABEL, "R&D");

    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(ReadAll("out.xml"), kHead + NewBlock(".\\new\\a.cpp", 1, "R&amp;D") +
                                      InputBlock(".\\new\\a.cpp", 2, "0") + NewBlock(".\\new\\a.cpp", 3, "R&amp;D") +
                                      NewBlock(".\\new\\added.cpp", 0, "R&amp;D") +
                                      NewBlock(".\\new\\added.cpp", 1, "R&amp;D") + kTail);
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_BEFORE_FOLDER), PathOf("old\\"));
    std::vector<std::string> log = {"->StatusDialog WM_APP + 1", "->StatusDialog WM_APP + 2",
                                    "->WindowProc WM_APP + 3"};
    for (int pair = 0; pair < 4; ++pair) {
        log.push_back("->ThreadFunc WM_APP + 1");
        log.push_back("->m_StatusDialog WM_APP + 3");
    }
    EXPECT_EQ(LogTexts(), log);
    EXPECT_EQ(g_StatusTexts, (std::vector<std::string>{"現在の進捗：0／0", "現在の進捗：0／4", "現在の進捗：1／4",
                                                       "現在の進捗：2／4", "現在の進捗：3／4", "現在の進捗：4／4"}));

    // A second run without a restart writes the file again.
    std::string first = ReadAll("out.xml");
    DeleteFileA(PathOf("out.xml").c_str());
    ASSERT_TRUE(Generate());
    EXPECT_EQ(ReadAll("out.xml"), first);
    EXPECT_EQ(LogTexts().size(), 2 * log.size());
}

TEST_F(RunTest, ADeletedFileGetsNoBreakpointsAndKeepsNoneOfItsOwn) {
    WriteBytes("old\\a.cpp", "a\nb\nc\n");
    testing_support::MakeFolder(PathOf("new"));
    // The file's own breakpoint goes; one that names no file follows the pair with no after file.
    WriteBytes("in.xml", kHead + InputBlock(".\\a.cpp", 1, "1") + InputBlock("", 5, "1") + kTail);
    Fill(PathOf("old\\"), PathOf("new\\"), "", PathOf("in.xml"), PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadAll("out.xml"), kHead + InputBlock("", 2, "1") + kTail);
}

TEST_F(RunTest, NoPairsWritesAnEmptyCollectionAtOnce) {
    testing_support::MakeFolder(PathOf("old"));
    testing_support::MakeFolder(PathOf("new"));
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_EQ(ReadAll("out.xml"), std::string(kHead) + kTail);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"->StatusDialog WM_APP + 1", "->StatusDialog WM_APP + 2",
                                                    "->WindowProc WM_APP + 3"}));
    ASSERT_FALSE(g_StatusTexts.empty());
    EXPECT_EQ(g_StatusTexts.back(), "現在の進捗：0／0");
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_SLN_FOLDER), "");  // the after folder stood in for it
}

TEST_F(RunTest, OptionsReachTheCommandLine) {
    WriteTrees(1);
    UseStandIn("one");
    SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", PathOf("command.txt").c_str());
    Dialog().SetChecked(IDC_MAIN_IGNORE_CASE, true);
    Dialog().SetSelection(IDC_MAIN_WHITESPACE, 2);
    Dialog().SetSelection(IDC_MAIN_ALGORITHM, 1);
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    std::string expected = "\"" + Dialog().m_ComparerPath + "\" \"" + PathOf("old\\f0.cpp") + "\" \"" +
                           PathOf("new\\f0.cpp") + "\" " +
                           std::to_string(reinterpret_cast<INT_PTR>(Dialog().Handle())) + " 2 1 0 0 0 1 0\n";
    EXPECT_EQ(ReadAll("command.txt"), expected);
}

TEST_F(RunTest, AbortEndsTheRunAfterThePairUnderWay) {
    struct Row {
        const char* name;
        int abortAt;
        std::size_t breakpoints;
    } rows[] = {
        {"in the middle: pairs 1 and 2 are kept", 2, 2},
        {"on the last pair: the same as without an abort", 4, 4},
    };
    WriteTrees(4);
    UseStandIn("gate");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_StatusTexts.clear();
        Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
        PressGenerate();
        for (int pair = 1; pair < row.abortAt; ++pair) {
            ASSERT_TRUE(StatusShows("現在の進捗：" + std::to_string(pair) + "／4"));
            Release();
        }
        // The pair under way is held until after the abort.
        ASSERT_TRUE(StatusShows("現在の進捗：" + std::to_string(row.abortAt) + "／4"));
        PressStatusButton();
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Dialog().m_StatusDialog.Handle(), IDC_STATUS_ABORT)));
        EXPECT_EQ(g_StatusTexts.back(), "比較の完了待ち：" + std::to_string(row.abortAt) + "／4");
        Release();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(WrittenBreakpoints("out.xml"), row.breakpoints);
    }
}

TEST_F(RunTest, AComparerThatCannotStartEndsTheRunWithAMessage) {
    WriteTrees(2);
    WriteBytes("not a program.exe", "text");
    Dialog().m_ComparerPath = PathOf("not a program.exe");
    WriteBytes("out.xml", "previous");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("比較プログラムを起動できませんでした。", 0), 0u) << Messages()[0];
    EXPECT_NE(Messages()[0].find(PathOf("new\\")), std::string::npos);
    EXPECT_EQ(ReadAll("out.xml"), "previous");
}

TEST_F(RunTest, AComparerThatEndsWithoutCompletionEndsTheRunWithAMessage) {
    WriteTrees(2);
    UseStandIn("fail");
    WriteBytes("out.xml", "previous");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("比較プログラムが結果を返さずに終了しました（終了コード 3）。", 0), 0u)
        << Messages()[0];
    EXPECT_EQ(ReadAll("out.xml"), "previous");
    EXPECT_EQ(LogTexts().size(), 5u);  // the start, then pair 1 only
}

TEST_F(RunTest, AbortWaitsForThePairHoweverLongItTakes) {
    WriteTrees(1);
    UseStandIn("gate");
    // An input breakpoint of the file stays too: the pair is completed, not dropped.
    WriteBytes("in.xml", kHead + InputBlock(".\\f0.cpp", 3, "1") + kTail);
    Dialog().m_StopOfferMilliseconds = 50;
    Fill(PathOf("old\\"), PathOf("new\\"), "", PathOf("in.xml"), PathOf("out.xml"));
    PressGenerate();
    ASSERT_TRUE(StatusShows("現在の進捗：1／1"));
    PressStatusButton();
    EXPECT_EQ(g_StatusTexts.back(), "比較の完了待ち：1／1");
    // The offer to stop comes, but nothing decides for the user: the run waits on.
    HWND button = GetDlgItem(Dialog().m_StatusDialog.Handle(), IDC_STATUS_ABORT);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(button) != FALSE; }));
    EXPECT_EQ(testing_support::WindowText(button), "今すぐ停止");
    EXPECT_NE(Dialog().m_Run, nullptr);
    Release();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ReadAll("out.xml"), kHead + NewBlock(".\\f0.cpp", 0, "") + InputBlock(".\\f0.cpp", 3, "1") + kTail);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RunTest, TheUserCanStopAComparerThatNeverFinishes) {
    WriteTrees(2);
    UseStandIn("hang");
    Dialog().m_StopOfferMilliseconds = 50;
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    PressGenerate();
    ASSERT_TRUE(StatusShows("現在の進捗：1／2"));
    PressStatusButton();
    HWND button = GetDlgItem(Dialog().m_StatusDialog.Handle(), IDC_STATUS_ABORT);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowEnabled(button) != FALSE; }));
    PressStatusButton();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ReadAll("out.xml"), std::string(kHead) + kTail);
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages()[0], "中断しました。次のペアは比較を終えていないため、出力に含まれていません。\n修正前：" +
                                 PathOf("old\\f0.cpp") + "\n修正後：" + PathOf("new\\f0.cpp"));
    EXPECT_EQ(testing_support::CountChildProcesses("comparer_stand_in.exe"), 0);
}

TEST_F(RunTest, ACompletedComparerThatNeverEndsDoesNotStallTheRun) {
    WriteTrees(3);
    UseStandIn("linger");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(WrittenBreakpoints("out.xml"), 3u);
    EXPECT_EQ(LogTexts().size(), 3u + 2 * 3);
    // The lingering comparers ended with their run.
    EXPECT_EQ(testing_support::CountChildProcesses("comparer_stand_in.exe"), 0);
}

TEST_F(RunTest, NothingOfAnEarlierRunTouchesTheNextOne) {
    WriteTrees(1);
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    struct Row {
        const char* name;
        const char* standIn;
        bool abort;
    } rows[] = {
        {"a comparer that lingers after its completion", "linger-short", false},
        {"the same, with an abort in the next run", "linger-short", true},
        {"a comparer that completes and then ends with an error", "complete-then-fail", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseStandIn(row.standIn);
        ASSERT_TRUE(Generate());
        // What a comparer of the finished run may still post: ranges and a completion.
        PostMessageA(Dialog().Handle(), kMainBeforeRange, 5, 9);
        PostMessageA(Dialog().Handle(), kMainAfterRange, 5, 9);
        PostMessageA(Dialog().Handle(), kMainAdvanceRun, 0, 0);
        DeleteFileA(PathOf("out.xml").c_str());
        DeleteFileA(PathOf("LogFile.txt").c_str());
        g_StatusTexts.clear();
        PressGenerate();
        if (row.abort) {
            ASSERT_TRUE(StatusShows("現在の進捗：1／1"));
            PressStatusButton();
        }
        ASSERT_TRUE(WaitForIdle());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_EQ(ReadAll("out.xml"), kHead + NewBlock(".\\f0.cpp", 0, "") + kTail);
        EXPECT_EQ(LogTexts().size(), 5u);
    }
}

TEST_F(RunTest, CloseDuringARunSavesTheSettingsAndWritesNoOutput) {
    WriteTrees(1);
    UseStandIn("hang");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    PressGenerate();
    ASSERT_TRUE(StatusShows("現在の進捗：1／1"));
    SendMessageA(Dialog().Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(testing_support::FileExists(m_Ini));
    EXPECT_EQ(Dialog().m_Run, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Dialog().Handle()); }));
    m_Dialog.reset();  // the worker has ended its comparer and is gone
    EXPECT_EQ(testing_support::CountChildProcesses("comparer_stand_in.exe"), 0);
    EXPECT_FALSE(testing_support::FileExists(PathOf("out.xml")));
}

TEST_F(RunTest, ClosingAtAnyMomentLeavesNothingRunning) {
    WriteTrees(6);
    WriteBytes("old\\same.cpp", "x\n");
    WriteBytes("new\\same.cpp", "x\n");
    std::mt19937 random(20261215);
    for (const char* standIn : {"", "slow"}) {
        SCOPED_TRACE(*standIn ? standIn : "the real comparer");
        for (int round = 0; round < 50; ++round) {
            SCOPED_TRACE(round);
            OpenDialog();
            if (*standIn) UseStandIn(standIn);
            Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
            PressGenerate();
            DWORD moment = random() % 400;
            PumpUntil([] { return false; }, moment);
            SendMessageA(Dialog().Handle(), WM_CLOSE, 0, 0);
            m_Dialog.reset();
            EXPECT_EQ(testing_support::CountChildProcesses("comparer_stand_in.exe"), 0);
            EXPECT_EQ(testing_support::CountChildProcesses("DuomatchU_Tool.exe"), 0);
        }
    }
    OpenDialog();
}

TEST_F(RunTest, AFailedWriteKeepsThePreviousOutput) {
    WriteTrees(3);
    WriteBytes("out.xml", "previous");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    platform::faults::FailWritesAfter(500);  // the disk fills up in the middle of the file
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_NE(Messages()[0].find(PathOf("out.xml")), std::string::npos) << Messages()[0];
    EXPECT_EQ(ReadAll("out.xml"), "previous");
    // No half-written file is left beside it.
    std::vector<std::string> names;
    for (const platform::FolderEntry& entry : platform::ListFolder(Folder())) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LogFile.txt", "new", "old", "out.xml"}));
}

TEST_F(RunTest, TheInputFileCanAlsoBeTheOutputFile) {
    WriteBytes("old\\a.cpp", "a\nb\n");
    WriteBytes("new\\a.cpp", "new\na\nb\n");
    std::string input = kHead + InputBlock(".\\a.cpp", 1, "1") + kTail;
    WriteBytes("in.xml", input);
    Fill(PathOf("old\\"), PathOf("new\\"), "", PathOf("in.xml"), PathOf("in.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadAll("in.xml"), kHead + NewBlock(".\\a.cpp", 0, "") + InputBlock(".\\a.cpp", 2, "1") + kTail);
}

TEST_F(RunTest, AnExportedFileKeepsConditionsAndTracepointsAtTheirMovedLines) {
    WriteBytes("old\\a.cpp", "l0\nl1\nl2\nl3\nl4\n");
    WriteBytes("new\\a.cpp", "n0\nn1\nl0\nl1\nl2\nl3\nl4\n");
    Fill(PathOf("old\\"), PathOf("new\\"), "", testing_support::TestDataPath("exported_breakpoints.xml"),
         PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty());
    std::string written = ReadAll("out.xml");
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ParseBreakpointXML(written, records));
    // Two new lines at the top; the condition (line 2) and the tracepoint (line 4) move by two; the
    // bound entry of the condition is not written.
    ASSERT_EQ(records.size(), 4u);
    const char* lines[] = {"0", "1", "4", "6"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].TextPosition.startLine, lines[i]) << i;
        EXPECT_EQ(records[i].BreakpointType, "PendingBreakpoint") << i;
        EXPECT_EQ(records[i].parentIndex, "-1") << i;
    }
    EXPECT_EQ(records[2].IsCondition, "1");
    EXPECT_NE(written.find("\t\t\t<ConditionType>WhenTrue</ConditionType>\n"
                           "\t\t\t<ConditionText>count &gt; 3 &amp;&amp; ready</ConditionText>\n"),
              std::string::npos);
    EXPECT_EQ(written.find("<ConditionText>"), written.rfind("<ConditionText>"));  // the bound copy is gone
    EXPECT_NE(written.find(
                  "\t\t\t<TracepointText>x = {x}</TracepointText>\n\t\t\t<IsTracepointActive>1</IsTracepointActive>\n"),
              std::string::npos);
    EXPECT_NE(written.find("\t\t\t<parentIndex>-1</parentIndex>\n\t\t\t<IsTemporary>0</IsTemporary>\n"),
              std::string::npos);
    EXPECT_EQ(written.find("BoundBreakpoint"), std::string::npos);
    EXPECT_EQ(written.find("ProcessName"), std::string::npos);
}

TEST_F(RunTest, AFolderWhoseListingBreaksOffRefusesTheRun) {
    WriteBytes("old\\sub\\a.cpp", "a\n");
    WriteBytes("old\\sub\\b.cpp", "a\n");
    testing_support::MakeFolder(PathOf("new"));
    platform::faults::FailListingOf("old\\sub\\");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages()[0], "フォルダを読み取れません：" + PathOf("old\\sub\\"));
    EXPECT_FALSE(testing_support::FileExists(PathOf("out.xml")));
}

// A run whose thread the system cannot create says so, leaves nothing running and gives the inputs
// back; the next run goes on as usual.
TEST_F(RunTest, ARunWhoseThreadCannotStartIsReportedAndUndone) {
    WriteTrees(3);
    WriteBytes("out.xml", "previous");
    const std::string text = "比較用のスレッドを開始できませんでした。ブレークポイントを生成できません。";
    struct Row {
        const char* name;
        bool builtIn;
        int startsBeforeFailing;
    } rows[] = {
        {"the comparer program's run: no thread at all", false, 0},
        {"the comparer program's run: the run's own thread but not its comparing one", false, 1},
        {"the built-in run: no thread at all", true, 0},
        {"the built-in run: the run's own thread only", true, 1},
    };
    std::size_t seen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, row.builtIn);
        Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
        FailRunThreadStartsAfter(row.startsBeforeFailing);
        bool idle = Generate();
        FailRunThreadStartsAfter(-1);
        ASSERT_TRUE(idle);
        ASSERT_TRUE(PumpUntil([&] { return Messages().size() > seen; }));
        EXPECT_EQ(Messages()[seen], text);
        seen = Messages().size();
        EXPECT_EQ(ReadAll("out.xml"), "previous");
        EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_WHITESPACE)));
        EXPECT_EQ(Dialog().m_Run, nullptr);
    }
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, false);
    ASSERT_TRUE(Generate());
    EXPECT_EQ(Messages().size(), seen);
    EXPECT_EQ(WrittenBreakpoints("out.xml"), 3u);
}

TEST_F(RunTest, RefusedInputsAreShownAndUndone) {
    WriteBytes("old\\a.cpp", "a\n");
    WriteBytes("new\\sub\\a.cpp", "b\n");
    WriteBytes("file.txt", "not a folder");
    WriteBytes("not breakpoints.xml", "just text");
    struct Row {
        const char* name;
        std::string before, after, sln, input, output;
        std::string message;
        bool dirtyNoneFile = false;
        std::string comparerPath = "";
    } rows[] = {
        {"only the first problem is shown", PathOf("missing"), PathOf("new"), "", "", "", "修正前フォルダが無効です"},
        {"after folder", PathOf("old"), PathOf("missing"), "", "", PathOf("o.xml"), "修正後フォルダが無効です"},
        {"input file missing", PathOf("old"), PathOf("new"), "", PathOf("none.xml"), PathOf("o.xml"),
         "入力XMLファイルが無効です"},
        {"input file not a breakpoint collection", PathOf("old"), PathOf("new"), "", PathOf("not breakpoints.xml"),
         PathOf("o.xml"), "入力XMLファイルが無効です"},
        {"no output file", PathOf("old"), PathOf("new"), "", "", "", "出力ファイルが未設定です"},
        {"solution folder is a file", PathOf("old"), PathOf("new"), PathOf("file.txt"), "", PathOf("o.xml"),
         "slnフォルダが無効です"},
        {"no after folder and no solution folder", PathOf("old"), "", "", "", PathOf("o.xml"), "slnフォルダが無効です"},
        // The solution folder in another letter case: the temporary folder's own name, upper-cased.
        {"letter case counts", PathOf("old"), PathOf("new"), Upper(Folder()), "", PathOf("o.xml"),
         "slnフォルダまたは修正後フォルダの指定が誤っています"},
        {"solution folder below the after folder", PathOf("old"), PathOf("new"), PathOf("new\\sub"), "",
         PathOf("o.xml"), "slnフォルダまたは修正後フォルダの指定が誤っています"},
        {"NoneFile.dat holds something", PathOf("old"), PathOf("new"), "", "", PathOf("o.xml"),
         "NoneFile.datが変更されています。正常に動作出来ません。", true},
        {"the comparer is missing", PathOf("old"), PathOf("new"), "", "", PathOf("o.xml"),
         "比較プログラムが見つかりません：" + PathOf("none\\DuomatchU_Tool.exe"), false,
         PathOf("none\\DuomatchU_Tool.exe")},
    };

    std::size_t seen = 0;
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFileA(PathOf("LogFile.txt").c_str());
        if (row.dirtyNoneFile) testing_support::WriteBytes(platform::ExecutableFolder() + "NoneFile.dat", "x");
        if (!row.comparerPath.empty()) Dialog().m_ComparerPath = row.comparerPath;
        Fill(row.before, row.after, row.sln, row.input, row.output);
        ASSERT_TRUE(Generate());
        ASSERT_TRUE(PumpUntil([&] { return Messages().size() > seen; }));
        EXPECT_EQ(Messages()[seen], row.message);
        seen = Messages().size();
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"->StatusDialog WM_APP + 1"});
        EXPECT_EQ(Dialog().m_Run, nullptr);
        testing_support::WriteBytes(platform::ExecutableFolder() + "NoneFile.dat", "");
        Dialog().m_ComparerPath = platform::ExecutableFolder() + "DuomatchU_Tool.exe";
    }
    EXPECT_FALSE(testing_support::FileExists(PathOf("o.xml")));
}

TEST_F(RunTest, FilesThatCannotBeReadOrWrittenAreNamed) {
    testing_support::MakeFolder(PathOf("old"));
    testing_support::MakeFolder(PathOf("new"));
    testing_support::MakeFolder(PathOf("folder.xml"));
    const std::string noneFile = platform::ExecutableFolder() + "NoneFile.dat";
    struct Row {
        const char* name;
        std::string input, output, named;
        bool noneFileIsFolder;
    } rows[] = {
        {"an input file that is a folder cannot be read", PathOf("folder.xml"), PathOf("o.xml"), PathOf("folder.xml"),
         false},
        {"NoneFile.dat that cannot be read", "", PathOf("o.xml"), noneFile, true},
        {"an output file that cannot be written", "", PathOf("missing\\o.xml"), PathOf("missing\\o.xml"), false},
    };
    std::size_t seen = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.noneFileIsFolder) {
            DeleteFileA(noneFile.c_str());
            testing_support::MakeFolder(noneFile);
        }
        Fill(PathOf("old\\"), PathOf("new\\"), "", row.input, row.output);
        ASSERT_TRUE(Generate());
        ASSERT_TRUE(PumpUntil([&] { return Messages().size() > seen; }));
        EXPECT_NE(Messages()[seen].find(row.named), std::string::npos) << Messages()[seen];
        seen = Messages().size();
        EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
        if (row.noneFileIsFolder) RemoveDirectoryA(noneFile.c_str());
    }
}

TEST_F(RunTest, TheHeuristicAndCodePageBoxesAreClickedLikeTheOtherOptionsAndReachTheComparer) {
    WriteTrees(1);
    UseStandIn("one");
    SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", PathOf("command.txt").c_str());
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    // The heuristic is the seventh option; the code-page option an eleventh field, only when on.
    const struct {
        int box;
        const char* tail;
    } rows[] = {{IDC_MAIN_INDENT_HEURISTIC, " 0 0 0 0 0 0 1\n"}, {IDC_MAIN_IGNORE_CODE_PAGE, " 0 0 0 0 0 1 1\n"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box);
        SendMessageA(Dialog().Item(row.box), BM_CLICK, 0, 0);
        ASSERT_TRUE(Dialog().IsChecked(row.box));
        ASSERT_TRUE(Generate());
        std::string command = ReadAll("command.txt");
        EXPECT_EQ(command.substr(command.size() - 15), row.tail) << command;
    }
}

// A comparer's completion is handled only after everything it posted before it, and a comparer that
// ends right after posting is not taken for one that ended without completing.
TEST_F(RunTest, ComparersThatEndAtOnceAfterManyRepliesNeverFailTheRun) {
    WriteTrees(25);
    UseStandIn("burst");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_EQ(WrittenBreakpoints("out.xml"), 25u);
    EXPECT_EQ(LogTexts().size(), 3u + 2 * 25);
}

// A pair whose after file cannot be read when its code lines are needed fails with that reason,
// never as a comparer that ended without completing.
TEST_F(RunTest, AnAfterFileThatCannotBeReadAfterItsComparisonIsNamed) {
    WriteTrees(1);
    UseStandIn("gate");
    Dialog().SetChecked(IDC_MAIN_CODE_LINES_ONLY, true);
    WriteBytes("out.xml", "previous");
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    // Locked before the run, when nothing else has it open: the comparison itself never reads it
    // (the stand-in reads no file), the code lines afterwards must.
    HANDLE locked = CreateFileA(PathOf("new\\f0.cpp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    PressGenerate();
    ASSERT_TRUE(StatusShows("現在の進捗：1／1"));
    Release();
    bool idle = WaitForIdle();
    CloseHandle(locked);
    ASSERT_TRUE(idle);
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages()[0].rfind("ファイルを読み取れませんでした。\n修正前：" + PathOf("old\\f0.cpp"), 0), 0u)
        << Messages()[0];
    EXPECT_EQ(ReadAll("out.xml"), "previous");
}

// An output file whose folder does not exist is refused before any comparer is started.
TEST_F(RunTest, AnOutputFileThatCannotBeWrittenIsRefusedBeforeAnyComparison) {
    WriteTrees(2);
    UseStandIn("one");
    SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", PathOf("command.txt").c_str());
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("missing\\out.xml"));
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_NE(Messages()[0].find(PathOf("missing\\out.xml")), std::string::npos) << Messages()[0];
    EXPECT_FALSE(testing_support::FileExists(PathOf("command.txt")));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"->StatusDialog WM_APP + 1"});
}

// The report row: the last run's breakpoint file and the saved panes become the report page, which
// opens in the default browser; the result line counts what was reached.
TEST_F(RunTest, TheReportButtonMakesThePageOfTheLastRunAndOpensIt) {
    WriteTrees(2);
    Dialog().SetChecked(IDC_MAIN_TRACE, true);
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("out.xml"), records));
    ASSERT_EQ(records.size(), 2u);
    // Only the first file's line was reached, twice, in two saved panes.
    std::string message = *TracepointTextOf(records[0]);
    WriteBytes("pane1.txt", message + "\r\n");
    WriteBytes("pane2.txt", "The thread 0x1 has exited with code 0 (0x0).\r\n" + message + "\r\n");
    std::vector<std::string> opened;
    platform::AnswerOpenDocument([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    auto makeReport = [&] {
        SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_MAKE_REPORT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
    };
    // What it needs, named.
    makeReport();
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages().back(), "保存したデバッグ出力のファイルが未設定です");
    Dialog().SetItemText(IDC_MAIN_REPORT_LOGS, PathOf("pane1.txt") + "; " + PathOf("pane2.txt"));
    Dialog().SetItemText(IDC_MAIN_REPORT_FILE, PathOf("missing\\report.html"));
    makeReport();
    ASSERT_TRUE(PumpUntil([&] { return Messages().size() == 2; }));
    EXPECT_NE(Messages().back().find(PathOf("missing\\report.html")), std::string::npos) << Messages().back();

    Dialog().SetItemText(IDC_MAIN_REPORT_FILE, PathOf("report.html"));
    makeReport();
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    platform::AnswerOpenDocument(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{PathOf("report.html")});
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_RESULT),
              "到達 1／2 行（50.0%）のレポートを書き込みました：" + PathOf("report.html"));
    std::string page = ReadAll("report.html");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
    EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));

    // The run the dialog wrote last is measured, whatever run the file now says wrote it.
    BreakpointXMLData other = records[1];
    MakeTracepoint(other, TracepointMessage("0badf00d", 3));
    records.push_back(other);
    WriteBreakpointXML(PathOf("out.xml"), records, "0badf00d");
    opened.clear();
    platform::AnswerOpenDocument([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    Dialog().SetItemText(IDC_MAIN_RESULT, "");
    makeReport();
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    platform::AnswerOpenDocument(nullptr);
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_RESULT),
              "到達 1／2 行（50.0%）のレポートを書き込みました：" + PathOf("report.html"));
}

namespace {

// The whole loop's program (cli/CMakeLists.txt builds testing/data/collect_loop's after tree), in
// one form of debug information, as a path the program under Wine opens.
std::string LoopProgram(const std::string& form) {
    std::string path = std::string(HITMAPPER_COLLECT_LOOP) + form + "/loop.exe";
    if (!path.empty() && path[0] == '/') {
        for (char& c : path) c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
    return path;
}

// Each measured line of the page's file sections as "line:count", the sections by their path.
std::map<std::string, std::string> PageLines(const std::string& page) {
    std::map<std::string, std::string> files;
    const std::string section = "<section class=\"file\"";
    for (std::size_t at = page.find(section); at != std::string::npos; at = page.find(section, at + 1)) {
        const std::size_t name = page.find("<span class=\"path\">", at) + 19;
        const std::string path = page.substr(name, page.find("</span>", name) - name);
        const std::size_t end = page.find("</section>", at);
        std::string lines;
        for (std::size_t row = page.find(" data-count=\"", at); row < end; row = page.find(" data-count=\"", row + 1)) {
            const std::size_t line = page.rfind(" data-line=\"", row) + 12;
            const std::size_t count = row + 13;
            lines += (lines.empty() ? "" : " ") + page.substr(line, page.find('"', line) - line) + ":" +
                     page.substr(count, page.find('"', count) - count);
        }
        files[path] = lines;
    }
    return files;
}

}  // namespace

// The report row's third source: a test program run under the collector instead of saved panes. A
// trace run over testing/data/collect_loop's trees, then its program named in the row. What the
// program does with the changed lines (cli/collect_command_test.cpp tells it line by line): run
// without arguments it reaches src/loop.cpp 8, 18, 23 and 26, never 12, and src/util.cpp 4, never
// 8; it prints 42 and exits with its first argument's number. Line 22 is a comment and
// src/unused.cpp is not built: no code stands for them, so 5 of 7 lines are reached.
TEST_F(RunTest, TheReportRowRunsATestProgramAndOpensThePageOfWhatItReached) {
    Dialog().SetChecked(IDC_MAIN_TRACE, true);
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    const std::string after = testing_support::TestDataPath("collect_loop/after");
    Fill(testing_support::TestDataPath("collect_loop/before"), after, after, "", PathOf("trace.xml"));
    ASSERT_TRUE(Generate());
    struct Row {
        const char* name;
        const char* form;
        const char* arguments;
        const char* end;     // the page's words (UTF-8) for how the program ended
        const char* onPage;  // the arguments as the page names them after the program
    } rows[] = {
        {"DWARF, no arguments", "dwarf", "", u8"(終了コード 0)", ""},
        {"PDB, the exit code as an argument", "pdb", "3", u8"(終了コード 3)", " 3"},
        // Quoted, the blank stays inside the one argument (quoted again on the page); with the
        // quote kept, the program's first argument would not start with the number.
        {"an argument with a blank", "dwarf", "\"7 x\"", u8"(終了コード 7)", " &quot;7 x&quot;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DeleteFileA(PathOf("report.html").c_str());
        DeleteFileA(PathOf("report.html.output.txt").c_str());
        std::vector<std::string> opened;
        platform::AnswerOpenDocument([&](const std::string& path) {
            opened.push_back(path);
            return true;
        });
        // No saved panes: the program is the source.
        Dialog().SetItemText(IDC_MAIN_REPORT_LOGS, "");
        Dialog().SetItemText(IDC_MAIN_REPORT_PROGRAM, LoopProgram(row.form));
        Dialog().SetItemText(IDC_MAIN_REPORT_ARGUMENTS, row.arguments);
        Dialog().SetItemText(IDC_MAIN_REPORT_FILE, PathOf("report.html"));
        SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_MAKE_REPORT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
        ASSERT_TRUE(WhileRunMoves([&] { return !opened.empty(); }));
        platform::AnswerOpenDocument(nullptr);
        EXPECT_EQ(opened, std::vector<std::string>{PathOf("report.html")});
        EXPECT_TRUE(Messages().empty()) << Messages().back();
        EXPECT_EQ(Dialog().ItemText(IDC_MAIN_RESULT),
                  "到達 5／7 行（71.4%）のレポートを書き込みました：" + PathOf("report.html"));
        const std::string page = ReadAll("report.html");
        EXPECT_EQ(PageLines(page), (std::map<std::string, std::string>{{"src/loop.cpp", "8:1 12:0 18:1 23:1 26:1"},
                                                                       {"src/util.cpp", "4:1 8:0"}}));
        EXPECT_NE(page.find(row.end), std::string::npos);
        EXPECT_NE(page.find("<code id=\"program\">" + LoopProgram(row.form) + row.onPage + "</code>"),
                  std::string::npos);
        // The program's own output, in the file the page names.
        EXPECT_EQ(ReadAll("report.html.output.txt"), "42\r\n");
        EXPECT_NE(page.find("<code id=\"program-output\">" + PathOf("report.html.output.txt") + "</code>"),
                  std::string::npos);
        EXPECT_EQ(Dialog().ItemText(IDC_MAIN_MAKE_REPORT), "作成して開く");
        EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
    }

    // A program that cannot be started is named, and no page is written or opened.
    DeleteFileA(PathOf("report.html").c_str());
    std::vector<std::string> opened;
    platform::AnswerOpenDocument([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    Dialog().SetItemText(IDC_MAIN_REPORT_PROGRAM, PathOf("none.exe"));
    SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_MAKE_REPORT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
    ASSERT_TRUE(WhileRunMoves([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages().back().rfind("テストプログラムを開始できませんでした：" + PathOf("none.exe"), 0), 0u)
        << Messages().back();
    EXPECT_TRUE(PumpUntil([&] { return Dialog().ItemText(IDC_MAIN_MAKE_REPORT) == "作成して開く"; }));
    platform::AnswerOpenDocument(nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(testing_support::FileExists(PathOf("report.html")));
}

// While the program runs the dialog answers, its button reads 中断, and a press ends the program:
// the page of what it reached is still written and opened. Run with "w", the program waits for
// ever after its loop (src/loop.cpp 8 and 18 reached), before 23, 26 and src/util.cpp 4.
TEST_F(RunTest, TheReportRowsProgramRunsBesideTheDialogAndItsStopWritesWhatItReached) {
    Dialog().SetChecked(IDC_MAIN_TRACE, true);
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    const std::string after = testing_support::TestDataPath("collect_loop/after");
    Fill(testing_support::TestDataPath("collect_loop/before"), after, after, "", PathOf("trace.xml"));
    ASSERT_TRUE(Generate());
    const std::string program = LoopProgram("dwarf");
    std::vector<std::string> opened;
    platform::AnswerOpenDocument([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    Dialog().SetItemText(IDC_MAIN_REPORT_PROGRAM, program);
    Dialog().SetItemText(IDC_MAIN_REPORT_ARGUMENTS, "w");
    Dialog().SetItemText(IDC_MAIN_REPORT_FILE, PathOf("report.html"));
    auto press = [&] {
        SendMessageA(Dialog().Handle(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_MAKE_REPORT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
    };
    press();
    // Waiting: past its loop, as it says on its standard error, which goes to the output file.
    ASSERT_TRUE(WhileRunMoves([&] {
        return testing_support::FileExists(PathOf("report.html.output.txt")) &&
               ReadAll("report.html.output.txt").find("waiting") != std::string::npos;
    }));
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_MAKE_REPORT), "中断");
    EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_MAKE_REPORT)));
    EXPECT_FALSE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
    EXPECT_TRUE(opened.empty());
    // Another thread's message is answered while the program runs.
    std::atomic<bool> answered{false};
    const HWND dialog = Dialog().Handle();
    std::thread asker([&answered, dialog] {
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutA(dialog, WM_GETDLGCODE, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
    });
    EXPECT_TRUE(PumpUntil([&] { return answered.load(); }, 10000));
    asker.join();
    EXPECT_GT(testing_support::CountProcessesOf(program), 0);

    press();
    ASSERT_TRUE(WhileRunMoves([&] { return !opened.empty(); }));
    platform::AnswerOpenDocument(nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{PathOf("report.html")});
    EXPECT_TRUE(Messages().empty()) << Messages().back();
    const std::string page = ReadAll("report.html");
    EXPECT_EQ(PageLines(page), (std::map<std::string, std::string>{{"src/loop.cpp", "8:1 12:0 18:1 23:0 26:0"},
                                                                   {"src/util.cpp", "4:0 8:0"}}));
    EXPECT_NE(page.find("data-end=\"stopped\""), std::string::npos);
    EXPECT_EQ(Dialog().ItemText(IDC_MAIN_MAKE_REPORT), "作成して開く");
    EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
    EXPECT_TRUE(PumpUntil([&] { return testing_support::CountProcessesOf(program) == 0; }, 10000));
}

// A comparer start that the system refuses for a passing reason is tried again, in the dialog's run
// and in the engine's run on several threads (the command line's), and the run writes the file it
// writes without the refusals; a start that keeps failing, or a comparer that cannot be tied to the
// program, fails its pair, and no comparer is left running.
TEST_F(RunTest, ComparerStartsRefusedForAPassingReasonAreTriedAgain) {
    WriteTrees(3);
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("expected.xml"));
    ASSERT_TRUE(Generate());
    const std::string expected = ReadAll("expected.xml");
    ASSERT_EQ(WrittenBreakpoints("expected.xml"), 3u);
    struct Row {
        const char* name;
        int failures;
        unsigned long error;
        unsigned long jobError;
        bool written;
    } rows[] = {
        {"internal error", 3, ERROR_INTERNAL_ERROR, 0, true},
        {"sharing violation", 3, ERROR_SHARING_VIOLATION, 0, true},
        {"access denied on the program file", 2, ERROR_ACCESS_DENIED, 0, true},
        {"no resources", 1, ERROR_NO_SYSTEM_RESOURCES, 0, true},
        {"not enough memory", 2, ERROR_NOT_ENOUGH_MEMORY, 0, true},
        {"one that keeps failing", 50, ERROR_INTERNAL_ERROR, 0, false},
        {"a final error is not tried again", 1, ERROR_BAD_EXE_FORMAT, 0, false},
        {"a comparer that cannot join the program's job", 0, 0, ERROR_ACCESS_DENIED, false},
    };
    int tag = 0;
    std::size_t seen = Messages().size();
    for (const Row& row : rows) {
        for (bool engine : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (engine ? ", the engine's run" : ", the dialog's run"));
            std::string output = "out" + std::to_string(tag++) + ".xml";
            WriteBytes(output, "previous");
            platform::faults::FailProcessStarts(row.failures, row.error);
            platform::faults::FailJobAssignments(row.jobError);
            std::string failure;
            if (engine) {
                RunPlan plan;
                plan.pairs = MakeFilePairs(PathOf("old\\"), PathOf("new\\"), PathOf("none.dat"));
                plan.beforeFolder = PathOf("old\\");
                plan.afterFolder = plan.slnFolder = PathOf("new\\");
                plan.noneFilePath = PathOf("none.dat");
                plan.texts = {"15", "1", "4", "0", ""};
                plan.toUtf8 = [](const std::string& text) { return platform::AnsiToUtf8(text); };
                plan.jobs = 2;
                ExternalComparer comparer(platform::ExecutableFolder() + "DuomatchU_Tool.exe",
                                          {ComparerOptionValues({}), false});
                BreakpointCollector collector;
                RunControl control;
                RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
                failure = end.failure;
                if (end.kind == RunEnd::Kind::kFinished) WriteBreakpointXML(PathOf(output), collector.Breakpoints());
            } else {
                Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf(output));
                ASSERT_TRUE(Generate());
                if (Messages().size() > seen) failure = Messages().back();
                seen = Messages().size();
            }
            platform::faults::Reset();
            if (row.written) {
                EXPECT_EQ(failure, "");
                EXPECT_EQ(ReadAll(output), expected);
            } else {
                EXPECT_EQ(failure.rfind("比較プログラムを起動できませんでした。", 0), 0u) << failure;
                EXPECT_EQ(ReadAll(output), "previous");
            }
            EXPECT_TRUE(PumpUntil([] {
                return testing_support::CountProcessesOf(platform::ExecutableFolder() + "DuomatchU_Tool.exe") == 0;
            }));
        }
    }
}

// A stop while the run reads its inputs (here: while a tree is listed) is acted on there: the
// dialog answers meanwhile, the run ends without an output, and no pair is handed out.
TEST_F(RunTest, AStopWhileTheInputsAreReadEndsTheRunThere) {
    WriteTrees(2);
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "中断");
        WriteBytes("out.xml", "previous");
        DeleteFileA(PathOf("LogFile.txt").c_str());
        ResetEvent(held);
        platform::faults::HoldListingOf("\\new\\", held);
        Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
        Dialog().SetChecked(IDC_MAIN_FOLLOW, true);
        PressGenerate();
        // The dialog's own thread is free while the tree is held: the status window's button works.
        ASSERT_TRUE(PumpUntil([&] { return Dialog().m_StatusDialog.Handle() != nullptr; }));
        if (close) {
            // A close waits for the reading to end: the listing goes on once the run is over.
            CHitmapperDlg* dialog = &Dialog();
            std::thread release([dialog, held] {
                for (int i = 0; i < 60000 && dialog->m_Run != nullptr; ++i) Sleep(1);
                SetEvent(held);
            });
            SendMessageA(Dialog().Handle(), WM_CLOSE, 0, 0);
            release.join();
            EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Dialog().Handle()); }));
            OpenDialog();
        } else {
            PressStatusButton();
            SetEvent(held);
            ASSERT_TRUE(WaitForIdle());
        }
        platform::faults::Reset();
        EXPECT_EQ(ReadAll("out.xml"), "previous");
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"->StatusDialog WM_APP + 1"});
        EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
    }
    CloseHandle(held);
    // Nothing of the held runs is left: the next run is written.
    Fill(PathOf("old\\"), PathOf("new\\"), "", "", PathOf("out.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_EQ(WrittenBreakpoints("out.xml"), 2u);
}
