// HitmapperCmd.exe as a script sees it: exit codes, standard error's lines, the written file.
// Part of app_tests, which owns the files beside the executables (NoneFile.dat).
#include <windows.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/source_tree_pairing.h"
#include "hitmapper_version.h"
#include "platform/file_system.h"
#include "run/comparer_command.h"
#include "run/comparer_stand_in.h"
#include "run/ui_texts.h"
#include "testing/processes.h"
#include "testing/temp_folder.h"
#include "testing/window_driver.h"

namespace {

class CommandLineTest : public testing_support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        testing_support::WriteBytes(m_NoneFile, "");
        WriteBytes("old\\a.cpp", "a\nb\nc\n");
        WriteBytes("new\\a.cpp", "a\nB\nc\nd\n");
        WriteBytes("old\\same.cpp", "s\n");
        WriteBytes("new\\same.cpp", "s\n");
        WriteBytes("new\\added.cpp", "x\n");
    }
    void TearDown() override {
        testing_support::WriteBytes(m_NoneFile, "");
        TempFolderTest::TearDown();
    }

    testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
        std::string program = platform::ExecutableFolder() + "HitmapperCmd.exe";
        std::string line = QuoteArgument(program);
        for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
        return testing_support::RunProgram(program, line);
    }

    // The usual run with more arguments.
    std::vector<std::string> Usual(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--before", PathOf("old"), "--after", PathOf("new"), "--output",
                                              PathOf("out.xml")};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    static std::vector<std::string> ErrLines(const std::string& err) {
        std::vector<std::string> lines;
        // Standard error is in text mode: each line ends with CR LF.
        for (std::size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = err.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    const std::string m_NoneFile = platform::ExecutableFolder() + "NoneFile.dat";
};

}  // namespace

TEST_F(CommandLineTest, AWrittenRunEndsWithItsSummary) {
    for (const char* mode : {"builtin", "external"}) {
        SCOPED_TRACE(mode);
        testing_support::ProgramResult result = Run(Usual({"--comparer", mode, "--label", "L"}));
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(result.out, "");
        std::vector<std::string> lines = ErrLines(result.err);
        ASSERT_FALSE(lines.empty());
        // Not a console: plain progress lines, the last one with every pair.
        EXPECT_EQ(lines.front().rfind("1/3 pairs, ", 0), 0u) << lines.front();
        EXPECT_EQ(lines[lines.size() - 2].rfind("3/3 pairs, ", 0), 0u) << result.err;
        std::string summary =
            "HitmapperCmd: 3 pairs, 2 differing, 3 breakpoints (3 new, 0 moved) written to " + PathOf("out.xml") + " in ";
        EXPECT_EQ(lines.back().rfind(summary, 0), 0u) << lines.back();
        EXPECT_EQ(lines.back().substr(lines.back().size() - 2), " s");
        std::string written = ReadAll("out.xml");
        EXPECT_NE(written.find("<Labels>L</Labels>"), std::string::npos);
        EXPECT_NE(written.find("<FileName>.\\a.cpp</FileName>"), std::string::npos);
        DeleteFileA(PathOf("out.xml").c_str());
    }
}

TEST_F(CommandLineTest, HelpPrintsTheUsage) {
    testing_support::ProgramResult result = Run({"--help"});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out.rfind("usage: HitmapperCmd.exe --before DIR --after DIR --output FILE", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
}

// The build's one version number, as Explorer's Properties show it for each program and as
// --version prints it.
TEST_F(CommandLineTest, EveryProgramCarriesTheBuildsVersion) {
    testing_support::ProgramResult result = Run({"--version"});
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, std::string("HitmapperCmd ") + kHitmapperVersion + "\r\n");
    for (const char* program : {"Hitmapper.exe", "HitmapperCmd.exe", "DuomatchU_Tool.exe"}) {
        SCOPED_TRACE(program);
        std::string path = platform::ExecutableFolder() + program;
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        ASSERT_NE(size, 0u);
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
        char* text = nullptr;
        UINT length = 0;
        for (const char* field : {"FileVersion", "ProductVersion"}) {
            std::string query = std::string("\\StringFileInfo\\041104B0\\") + field;
            ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length)) << field;
            EXPECT_STREQ(text, kHitmapperVersion) << field;
        }
        VS_FIXEDFILEINFO* fixed = nullptr;
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                      LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
        EXPECT_STREQ(numbers, kHitmapperVersion);
    }
}

TEST_F(CommandLineTest, RefusalsAndFailuresHaveTheirExitCodesAndOneLine) {
    WriteBytes("not-breakpoints.xml", "<Other/>");
    WriteBytes("file.txt", "x");
    testing_support::MakeFolder(PathOf("folder.xml"));
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        unsigned long exitCode;
        std::string line;  // a part of the last line
        bool noneFileChanged = false;
    } rows[] = {
        {"bad argument", Usual({"--jobs", "0"}), 1, "--jobs"},
        {"missing argument", {"--before", PathOf("old")}, 1, "--after is required"},
        {"before folder", {"--before", PathOf("none"), "--after", PathOf("new"), "--output", PathOf("o.xml")}, 1,
         kBeforeFolderInvalid},
        {"after folder", {"--before", PathOf("old"), "--after", PathOf("file.txt"), "--output", PathOf("o.xml")}, 1,
         kAfterFolderInvalid},
        {"input file missing", Usual({"--input", PathOf("none.xml")}), 1, kInputFileInvalid},
        {"input file not a breakpoint file", Usual({"--input", PathOf("not-breakpoints.xml")}), 1, kInputFileInvalid},
        {"output file empty", {"--before", PathOf("old"), "--after", PathOf("new"), "--output", ""}, 1,
         kOutputFileMissing},
        {"solution folder", Usual({"--sln", PathOf("none")}), 1, kSlnFolderInvalid},
        {"solution folder not above the after folder", Usual({"--sln", PathOf("old")}), 1, kSlnFolderMismatch},
        {"NoneFile.dat changed", Usual(), 1, std::string(kNoneFileName) + kNoneFileChanged, true},
        {"input file that cannot be read", Usual({"--input", PathOf("folder.xml")}), 2, PathOf("folder.xml")},
        {"output file that cannot be written",
         {"--before", PathOf("old"), "--after", PathOf("new"), "--output", PathOf("missing\\o.xml")},
         2,
         PathOf("missing\\o.xml")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.noneFileChanged) testing_support::WriteBytes(m_NoneFile, "x");
        testing_support::ProgramResult result = Run(row.arguments);
        if (row.noneFileChanged) testing_support::WriteBytes(m_NoneFile, "");
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        std::vector<std::string> lines = ErrLines(result.err);
        // A refusal is all there is; a failure after the comparing began follows its progress lines.
        ASSERT_FALSE(lines.empty());
        if (row.exitCode == 1) EXPECT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines.back().rfind("HitmapperCmd: ", 0), 0u) << lines.back();
        EXPECT_NE(lines.back().find(row.line), std::string::npos) << lines.back();
        EXPECT_FALSE(testing_support::FileExists(PathOf("o.xml")));
        EXPECT_FALSE(testing_support::FileExists(PathOf("out.xml")));
    }
}

TEST_F(CommandLineTest, AFileThatCannotBeReadFailsTheRunAndKeepsTheOutput) {
    WriteBytes("out.xml", "previous");
    HANDLE locked = CreateFileA(PathOf("new\\a.cpp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    testing_support::ProgramResult builtIn = Run(Usual());
    testing_support::ProgramResult external = Run(Usual({"--comparer", "external"}));
    CloseHandle(locked);
    EXPECT_EQ(builtIn.exitCode, 2u);
    EXPECT_NE(builtIn.err.find("HitmapperCmd: ファイルを読み取れませんでした。 修正前：" + PathOf("old\\a.cpp")),
              std::string::npos)
        << builtIn.err;
    // The comparer program cannot read it either and ends with its code for that.
    EXPECT_EQ(external.exitCode, 2u);
    EXPECT_NE(external.err.find("（終了コード 3）"), std::string::npos) << external.err;
    EXPECT_EQ(ReadAll("out.xml"), "previous");
}

TEST_F(CommandLineTest, SwitchesForFewerBreakpointsAndTheirCount) {
    WriteBytes("old\\src\\b.cpp", "int f() {\n  return 1;\n}\n");
    WriteBytes("new\\src\\b.cpp", "int f() {\n  // why\n\n  int x = 2;\n  {\n  return x;\n  }\n}\n");
    WriteBytes("new\\notes.md", "# title\n");
    struct Row {
        std::vector<std::string> switches;
        std::string counts;  // of the summary
        bool hasMarkdown;
    } rows[] = {
        // b.cpp: lines 1-6 changed in one block, two of them code; a.cpp: lines 1 and 3, two blocks;
        // added.cpp and notes.md (a type without known comments): their one line.
        {{}, "5 pairs, 4 differing, 10 breakpoints (10 new, 0 moved)", true},
        {{"--code-lines-only"}, "5 pairs, 4 differing, 6 breakpoints (6 new, 0 moved)", true},
        {{"--one-per-block"}, "5 pairs, 4 differing, 5 breakpoints (5 new, 0 moved)", true},
        {{"--code-lines-only", "--one-per-block"}, "5 pairs, 4 differing, 5 breakpoints (5 new, 0 moved)", true},
        {{"--files", "*.CPP;*.h"}, "4 pairs, 3 differing, 9 breakpoints (9 new, 0 moved)", false},
        {{"--exclude", "src\\*;*.md"}, "3 pairs, 2 differing, 3 breakpoints (3 new, 0 moved)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.counts);
        testing_support::ProgramResult result = Run(Usual(row.switches));
        ASSERT_EQ(result.exitCode, 0u) << result.err;
        std::vector<std::string> lines = ErrLines(result.err);
        EXPECT_EQ(lines.back().rfind("HitmapperCmd: " + row.counts + " written to ", 0), 0u) << lines.back();
        EXPECT_EQ(ReadAll("out.xml").find("notes.md") != std::string::npos, row.hasMarkdown);
    }
}

namespace {

// HitmapperCmd.exe copied into a folder of the test's with the comparer stand-in as its comparer, so
// that its comparer can be made to hold, fail or stay (run/comparer_stand_in.cpp).
class StandInCommandTest : public CommandLineTest {
  protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", nullptr);
        m_Gate = CreateEventA(nullptr, FALSE, FALSE, kStandInGate);
        testing_support::MakeFolder(PathOf("bin"));
        CopyFileA((platform::ExecutableFolder() + "HitmapperCmd.exe").c_str(), PathOf("bin\\HitmapperCmd.exe").c_str(),
                  FALSE);
        CopyFileA((platform::ExecutableFolder() + "comparer_stand_in.exe").c_str(),
                  PathOf("bin\\DuomatchU_Tool.exe").c_str(), FALSE);
    }
    void TearDown() override {
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", nullptr);
        CloseHandle(m_Gate);
        CommandLineTest::TearDown();
    }

    std::string CommandLine(const std::vector<std::string>& arguments) {
        std::string line = QuoteArgument(PathOf("bin\\HitmapperCmd.exe"));
        for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
        return line;
    }
    std::unique_ptr<testing_support::RunningProgram> Start(const std::vector<std::string>& arguments) {
        return std::make_unique<testing_support::RunningProgram>(PathOf("bin\\HitmapperCmd.exe"),
                                                                 CommandLine(arguments), true);
    }
    static int StandIns() { return testing_support::CountDescendantProcesses("DuomatchU_Tool.exe"); }

    HANDLE m_Gate = nullptr;
};

}  // namespace

// The first Ctrl+C stops the run wherever it is, a comparison under way included, and nothing is
// written; the second ends the program at once. No comparer is left either way.
TEST_F(StandInCommandTest, CtrlCStopsTheRunWithoutAnOutputEvenInTheMiddleOfAComparison) {
    // Minimal on the same 100,000 lines in two different orders would take hours.
    std::string before, after;
    for (long long i = 0; i < 100000; ++i) {
        before += "line " + std::to_string(i * 7919 % 100000) + "\n";
        after += "line " + std::to_string(i * 104729 % 100000) + "\n";
    }
    WriteBytes("big-old\\big.cpp", before);
    WriteBytes("big-new\\big.cpp", after);
    const std::string stopped = "HitmapperCmd: stopped before every pair was compared; nothing was written";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* standIn;
        int interrupts;
    } rows[] = {
        {"built-in, in the middle of a long comparison",
         {"--before", PathOf("big-old"), "--after", PathOf("big-new"), "--algorithm", "minimal"},
         "",
         1},
        {"the comparer program, while a comparer holds its pair",
         {"--before", PathOf("old"), "--after", PathOf("new"), "--comparer", "external", "--jobs", "1"},
         "gate",
         1},
        {"the comparer program, twice", {"--before", PathOf("old"), "--after", PathOf("new"), "--comparer", "external"},
         "hang",
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", *row.standIn ? row.standIn : nullptr);
        std::vector<std::string> arguments = row.arguments;
        arguments.insert(arguments.end(), {"--output", PathOf("out.xml")});
        DeleteFileA(PathOf("out.xml").c_str());
        auto program = Start(arguments);
        ASSERT_TRUE(program->Started());
        // Interrupted once the comparing is under way: a comparer is running, or the built-in
        // comparison, which reads its two files in a few milliseconds and would then compare for
        // hours, has had three seconds.
        if (*row.standIn) {
            ASSERT_TRUE(testing_support::PumpUntil([&] { return StandIns() > 0; }, 60000));
        } else {
            testing_support::PumpUntil([] { return false; }, 3000);
        }
        for (int i = 0; i < row.interrupts; ++i) ASSERT_TRUE(program->Interrupt());
        // However long the comparison would still take, the first Ctrl+C ends the program in a moment.
        testing_support::ProgramResult result = program->Wait(10000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 2u) << result.err;
        if (row.interrupts == 1) {
            std::vector<std::string> lines = ErrLines(result.err);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), stopped);
        }
        EXPECT_FALSE(testing_support::FileExists(PathOf("out.xml")));
        EXPECT_TRUE(testing_support::PumpUntil([] { return StandIns() == 0; }, 5000));
    }
}

// A comparer that has posted its completion but stays does not hold its pair: the run goes on and
// ends it with itself.
TEST_F(StandInCommandTest, AComparerThatStaysAfterItsCompletionDoesNotHoldTheRun) {
    for (int i = 0; i < 6; ++i) {
        WriteBytes("old\\l" + std::to_string(i) + ".cpp", "a\n");
        WriteBytes("new\\l" + std::to_string(i) + ".cpp", "b\n");
    }
    SetEnvironmentVariableA("HITMAPPER_STAND_IN", "linger");
    // Six comparers that each stay a minute, one at a time: holding each for seconds would not end in time.
    testing_support::ProgramResult result = testing_support::RunProgram(
        PathOf("bin\\HitmapperCmd.exe"),
        CommandLine(Usual({"--comparer", "external", "--jobs", "1"})), 20000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(StandIns(), 0);
    EXPECT_NE(ReadAll("out.xml").find("l5.cpp"), std::string::npos);
}

// Runs started at the same moment from one program folder, NoneFile.dat missing, all succeed with
// the same file.
TEST_F(StandInCommandTest, TwentyRunsAtOnceFromOneFolderAllSucceed) {
    DeleteFileA(PathOf("bin\\NoneFile.dat").c_str());
    std::vector<std::unique_ptr<testing_support::RunningProgram>> programs;
    for (int i = 0; i < 20; ++i) {
        programs.push_back(std::make_unique<testing_support::RunningProgram>(
            PathOf("bin\\HitmapperCmd.exe"),
            CommandLine({"--before", PathOf("old"), "--after", PathOf("new"), "--output",
                         PathOf("out" + std::to_string(i) + ".xml")}),
            false));
    }
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        testing_support::ProgramResult result = programs[i]->Wait();
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(ReadAll("out" + std::to_string(i) + ".xml"), ReadAll("out0.xml"));
    }
    EXPECT_EQ(ReadAll("bin\\NoneFile.dat"), "");
}

// An output file whose folder does not exist is refused before any pair is compared, with the
// message a failed write gives.
TEST_F(StandInCommandTest, AnOutputFileThatCannotBeWrittenIsRefusedBeforeAnyComparison) {
    SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", PathOf("command.txt").c_str());
    testing_support::ProgramResult result = testing_support::RunProgram(
        PathOf("bin\\HitmapperCmd.exe"), CommandLine({"--before", PathOf("old"), "--after", PathOf("new"), "--output",
                                                     PathOf("missing\\out.xml"), "--comparer", "external"}));
    SetEnvironmentVariableA("HITMAPPER_STAND_IN_RECORD", nullptr);
    EXPECT_EQ(result.exitCode, 2u);
    std::vector<std::string> lines = ErrLines(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_NE(lines[0].find(PathOf("missing\\out.xml")), std::string::npos) << lines[0];
    EXPECT_FALSE(testing_support::FileExists(PathOf("command.txt")));
}
