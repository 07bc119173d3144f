// HitmapperCmd.exe as a script sees it: exit codes, standard error's lines, the written file.
// Part of app_tests, which owns the files beside the executables (NoneFile.dat).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_file.h"
#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/tracepoint.h"
#include "hitmapper_version.h"
#include "platform/file_system.h"
#include "run/comparer_command.h"
#include "run/ui_texts.h"
#include "testing/comparer_stand_in.h"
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
        return testing_support::RunProgramWhileMoving(program, line);
    }

    // The usual run with more arguments.
    std::vector<std::string> Usual(std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"--before",    PathOf("old"), "--after",
                                              PathOf("new"), "--output",    PathOf("out.xml")};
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

    static std::string Upper(std::string text) {
        for (char& c : text) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        return text;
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
        std::string summary = "HitmapperCmd: 3 pairs, 2 differing, 3 breakpoints (3 new, 0 moved) written to " +
                              PathOf("out.xml") + " in ";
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
        {"before folder",
         {"--before", PathOf("none"), "--after", PathOf("new"), "--output", PathOf("o.xml")},
         1,
         kBeforeFolderInvalid},
        {"after folder",
         {"--before", PathOf("old"), "--after", PathOf("file.txt"), "--output", PathOf("o.xml")},
         1,
         kAfterFolderInvalid},
        {"input file missing", Usual({"--input", PathOf("none.xml")}), 1, kInputFileInvalid},
        {"input file not a breakpoint file", Usual({"--input", PathOf("not-breakpoints.xml")}), 1, kInputFileInvalid},
        {"output file empty",
         {"--before", PathOf("old"), "--after", PathOf("new"), "--output", ""},
         1,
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
// that its comparer can be made to hold, fail or stay (testing/comparer_stand_in.cpp).
class StandInCommandTest : public CommandLineTest {
  protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        SetEnvironmentVariableA("HITMAPPER_STAND_IN", nullptr);
        std::string gate = kStandInGatePrefix + std::to_string(GetCurrentProcessId());
        SetEnvironmentVariableA(kStandInGateVariable, gate.c_str());
        m_Gate = CreateEventA(nullptr, FALSE, FALSE, gate.c_str());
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
    // Comparers of the copy, whoever started them: one left behind by a program that has ended counts.
    int StandIns() { return testing_support::CountProcessesOf(PathOf("bin\\DuomatchU_Tool.exe")); }
    // None is running, and none turns up a moment later: a process whose start was cut short by the
    // end of its program shows only once the system has finished making it.
    bool NoneLeft() {
        if (!testing_support::PumpUntil([&] { return StandIns() == 0; }, 5000)) return false;
        testing_support::PumpUntil([] { return false; }, 1500);
        return StandIns() == 0;
    }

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
        {"the comparer program, twice",
         {"--before", PathOf("old"), "--after", PathOf("new"), "--comparer", "external"},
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
        EXPECT_TRUE(NoneLeft());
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
        PathOf("bin\\HitmapperCmd.exe"), CommandLine(Usual({"--comparer", "external", "--jobs", "1"})), 20000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_TRUE(NoneLeft());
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
        testing_support::ProgramResult result = programs[i]->WaitWhileMoving();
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

namespace {

// The tracepoint messages of a written file, by "file:line" (0-based, as the file holds them).
std::map<std::string, std::string> MessagesOf(const std::string& path) {
    std::vector<BreakpointXMLData> records;
    EXPECT_TRUE(ReadBreakpointXML(path, records));
    std::map<std::string, std::string> messages;
    for (const BreakpointXMLData& record : records) {
        if (std::optional<std::string> message = TracepointTextOf(record)) {
            messages[std::string(record.TextPosition.FileName) + ":" + std::string(record.TextPosition.startLine)] =
                *message;
        }
    }
    return messages;
}

}  // namespace

// The whole loop: a run with --trace, a Debug pane saved as the debugger writes it for some of the
// tracepoints, and the report of which changed lines were reached, with every line's count.
TEST_F(CommandLineTest, ATraceRunAndItsReportShowEveryChangedLinesHits) {
    // a.cpp: lines 1 and 3 changed (editor lines 2 and 4); added.cpp: its one line.
    ASSERT_EQ(Run(Usual({"--trace"})).exitCode, 0u);
    std::map<std::string, std::string> messages = MessagesOf(PathOf("out.xml"));
    ASSERT_EQ(messages.size(), 3u);
    const std::string b = messages[".\\a.cpp:1"], d = messages[".\\a.cpp:3"], x = messages[".\\added.cpp:0"];
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(x.empty());
    // The pane as the debugger saves it: UTF-8 with a mark, CR LF, the pane's own lines among the
    // messages, two threads' messages on one line, another run's message, and a cut last line.
    std::string pane = "\xEF\xBB\xBF'x.exe' (Win32): Loaded 'C:\\x\\x.exe'. Symbols loaded.\r\n" + b + "\r\n" + b + x +
                       "\r\nThe thread 0x3080 has exited with code 0 (0x0).\r\nException thrown: 0x1 in x.exe\r\n" + b +
                       "\r\nHitmapper 0badf00d#1\r\n" + d.substr(0, d.size() - 1);
    WriteBytes("pane.txt", pane);
    testing_support::ProgramResult result = Run(
        {"report", "--breakpoints", PathOf("out.xml"), "--log", PathOf("pane.txt"), "--sln", PathOf("new"), "--json",
         PathOf("r.json"), "--markdown", PathOf("r.md"), "--html", PathOf("r.html"), "--cobertura", PathOf("r.xml")});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    std::string json = ReadAll("r.json");
    EXPECT_NE(json.find("\"totals\": {\"lines\": 3, \"hit\": 2, \"notHit\": 1, \"percent\": 66.6}"), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"fileName\": \".\\\\a.cpp\", \"lines\": 2, \"hit\": 1, \"notHit\": 1, \"percent\": 50.0,\n"
                        "     \"hitLines\": [{\"line\": 2, \"count\": 3}],\n     \"notHitLines\": [4]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"hitLines\": [{\"line\": 1, \"count\": 1}],\n     \"notHitLines\": []"), std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"run\": \"0badf00d\", \"messages\": 1}"), std::string::npos) << json;
    EXPECT_NE(json.find("\"cut\": true"), std::string::npos) << json;
    // The page shows the source around the changed lines.
    std::string page = ReadAll("r.html");
    EXPECT_NE(page.find("B"), std::string::npos);
    EXPECT_NE(ReadAll("r.md").find("| a\\.cpp | 2 | 1 | 1 | 50.0% | 4 |"), std::string::npos) << ReadAll("r.md");
    EXPECT_NE(ReadAll("r.xml").find("<line number=\"2\" hits=\"3\""), std::string::npos);
    // The summary names the other run and the cut line.
    EXPECT_NE(result.out.find("2 of 3 changed lines reached (66.6%)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("0badf00d"), std::string::npos) << result.out;
}

// Input a report cannot use is named, with its exit code, and no document is half written.
TEST_F(CommandLineTest, AReportRefusesWhatItCannotUseAndWritesNothing) {
    ASSERT_EQ(Run(Usual()).exitCode, 0u);
    CopyFileA(PathOf("out.xml").c_str(), PathOf("plain.xml").c_str(), FALSE);
    ASSERT_EQ(Run(Usual({"--trace"})).exitCode, 0u);
    WriteBytes("pane.txt", MessagesOf(PathOf("out.xml")).begin()->second + "\r\n");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        unsigned long exitCode;
        std::string says;
    } rows[] = {
        {"a file without tracepoints",
         {"--breakpoints", PathOf("plain.xml"), "--log", PathOf("pane.txt")},
         1,
         "--trace で書き込まれたファイルではありません"},
        {"no log", {"--breakpoints", PathOf("out.xml")}, 1, "--log"},
        {"a log that cannot be read",
         {"--breakpoints", PathOf("out.xml"), "--log", PathOf("none.txt")},
         2,
         PathOf("none.txt")},
        {"a document in a folder that does not exist",
         {"--breakpoints", PathOf("out.xml"), "--log", PathOf("pane.txt"), "--missing", PathOf("no\\r.md")},
         2,
         PathOf("no\\r.md")},
        {"a bad percentage",
         {"--breakpoints", PathOf("out.xml"), "--log", PathOf("pane.txt"), "--fail-under", "x"},
         1,
         "--fail-under"},
    };
    rows[3].arguments[4] = "--markdown";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = {"report", "--json", PathOf("r.json")};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        testing_support::ProgramResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        EXPECT_FALSE(testing_support::FileExists(PathOf("r.json")));
    }
    // Below --fail-under: the documents are written, and the exit code says so.
    testing_support::ProgramResult below = Run({"report", "--breakpoints", PathOf("out.xml"), "--log",
                                                PathOf("pane.txt"), "--json", PathOf("r.json"), "--fail-under", "90"});
    EXPECT_EQ(below.exitCode, 3u) << below.err;
    EXPECT_TRUE(testing_support::FileExists(PathOf("r.json")));
}

// Trace mode changes only the new breakpoints; without it the file is what it always was.
TEST_F(CommandLineTest, TraceModeTurnsOnlyTheNewBreakpointsIntoTracepoints) {
    WriteBytes("in.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BreakpointCollection>\n\t<Breakpoints>\n\t\t<Breakpoint>\n"
               "\t\t\t<IsEnabled>1</IsEnabled>\n\t\t\t<TextPosition>\n\t\t\t\t<FileName>.\\a.cpp</FileName>\n"
               "\t\t\t\t<startLine>2</startLine>\n\t\t\t\t<EndLine>2</EndLine>\n\t\t\t</TextPosition>\n"
               "\t\t\t<IsTracepointActive>0</IsTracepointActive>\n\t\t</Breakpoint>\n\t</Breakpoints>\n"
               "</BreakpointCollection>\n");
    for (const char* mode : {"builtin", "external"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run(Usual({"--input", PathOf("in.xml"), "--comparer", mode})).exitCode, 0u);
        std::string plain = ReadAll("out.xml");
        testing_support::ProgramResult traced =
            Run(Usual({"--input", PathOf("in.xml"), "--comparer", mode, "--trace"}));
        ASSERT_EQ(traced.exitCode, 0u) << traced.err;
        std::vector<BreakpointXMLData> records;
        ASSERT_TRUE(ReadBreakpointXML(PathOf("out.xml"), records));
        std::vector<BreakpointXMLData> plainRecords;
        ASSERT_TRUE(ParseBreakpointXML(plain, plainRecords));
        ASSERT_EQ(records.size(), plainRecords.size());
        std::string run;
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            bool isNew = records[i].Labels != "" || records[i].TextPosition.FileName != ".\\a.cpp" ||
                         records[i].TextPosition.startLine != "2";
            std::optional<std::string> message = TracepointTextOf(records[i]);
            if (!isNew) {
                // The input breakpoint keeps what it had.
                EXPECT_FALSE(message.has_value());
                continue;
            }
            ASSERT_TRUE(message.has_value());
            EXPECT_EQ(message->substr(message->find('#')), "#" + std::to_string(i + 1));
            if (run.empty()) run = message->substr(0, message->find('#'));
            EXPECT_EQ(message->substr(0, message->find('#')), run);
            EXPECT_EQ(records[i].IsTracepointActive, "1");
            EXPECT_EQ(records[i].IsBreakWhenHit, "0");
            EXPECT_EQ(records[i].TextPosition.startLine, plainRecords[i].TextPosition.startLine);
        }
        EXPECT_NE(traced.err.find("tracepoints of run " + run.substr(10)), std::string::npos) << traced.err;
    }
}

// With an input file, the summary counts what became of its breakpoints, each dropped one with its
// reason; the file is the same as without the count.
TEST_F(CommandLineTest, TheSummaryCountsTheInputBreakpoints) {
    auto block = [](const std::string& file, int line) {
        return "\t\t<Breakpoint>\n\t\t\t<IsEnabled>1</IsEnabled>\n\t\t\t<TextPosition>\n\t\t\t\t<FileName>" + file +
               "</FileName>\n\t\t\t\t<startLine>" + std::to_string(line) + "</startLine>\n\t\t\t\t<EndLine>" +
               std::to_string(line) + "</EndLine>\n\t\t\t</TextPosition>\n\t\t</Breakpoint>\n";
    };
    WriteBytes("old\\gone.cpp", "g\n");
    // a.cpp: line 0 stays, line 1 is a changed line; gone.cpp is gone; x.cpp is nowhere.
    WriteBytes("in.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BreakpointCollection>\n\t<Breakpoints>\n" +
                             block(".\\a.cpp", 0) + block(".\\a.cpp", 1) + block(".\\gone.cpp", 0) +
                             block(".\\x.cpp", 3) + "\t</Breakpoints>\n</BreakpointCollection>\n");
    testing_support::ProgramResult result = Run(Usual({"--input", PathOf("in.xml")}));
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    std::vector<std::string> lines = ErrLines(result.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "HitmapperCmd: input breakpoints: 1 moved, 0 kept unchanged, 0 on deleted lines, 3 dropped (1 on changed "
              "lines, 1 file deleted, 0 file not compared, 1 file name not matched)");
}

// --follow: renamed and moved files are paired by their lines, only their edited lines get new
// breakpoints, and the input breakpoints, named in any form, follow their text to the new names.
TEST_F(CommandLineTest, WithFollowBreakpointsFollowRenamedFilesAndEveryFormOfTheirNames) {
    auto lines = [](int from, int count) {
        std::string text;
        for (int i = from; i < from + count; ++i)
            text += "int line" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
        return text;
    };
    // A pure move across folders with Japanese names (表 and ソ end in 0x5C); a rename with three
    // edited lines; two candidates of which the closer one wins.
    WriteBytes("old\\src\\表示\\ソース.cpp", lines(0, 20));
    WriteBytes("new\\lib\\表\\ソース.cpp", lines(0, 20));
    std::string edited = lines(100, 20);
    for (int k : {3, 9, 15}) {
        std::string from = "line" + std::to_string(100 + k) + " = ";
        edited.replace(edited.find(from), from.size(), "line" + std::to_string(100 + k) + " = -");
    }
    WriteBytes("old\\calc.cpp", lines(100, 20));
    WriteBytes("new\\calc2.cpp", edited);
    WriteBytes("old\\x.cpp", lines(200, 10));
    WriteBytes("new\\x1.cpp", lines(200, 9) + "changed;\n");
    WriteBytes("new\\x2.cpp", lines(200, 6) + lines(300, 4));
    auto block = [](const std::string& file, int line) {
        return "\t\t<Breakpoint>\n\t\t\t<IsEnabled>1</IsEnabled>\n\t\t\t<TextPosition>\n\t\t\t\t<FileName>" + file +
               "</FileName>\n\t\t\t\t<startLine>" + std::to_string(line) + "</startLine>\n\t\t\t\t<EndLine>" +
               std::to_string(line) + "</EndLine>\n\t\t\t</TextPosition>\n\t\t</Breakpoint>\n";
    };
    struct Row {
        const char* name;
        std::string fileName;  // as the input file holds it (UTF-8 element text)
        int line;
        std::string expected;  // file name and line in the output
    } rows[] = {
        {"relative to the solution folder, old name", ".\\old\\calc.cpp", 5, ".\\new\\calc2.cpp:5"},
        {"absolute under the before folder", platform::AnsiToUtf8(PathOf("old\\calc.cpp")), 6, ".\\new\\calc2.cpp:6"},
        {"other letter case and forward slashes", platform::AnsiToUtf8(Upper(PathOf("old/CALC.cpp"))), 7,
         ".\\new\\calc2.cpp:7"},
        {"dots and doubled separators", platform::AnsiToUtf8(PathOf("new\\..\\old\\\\.\\x.cpp")), 4,
         ".\\new\\x1.cpp:4"},
        {"Japanese folders", platform::AnsiToUtf8(PathOf("old\\src\\表示\\ソース.cpp")), 11,
         platform::AnsiToUtf8(".\\new\\lib\\表\\ソース.cpp") + ":11"},
        {"the new name under the after folder", platform::AnsiToUtf8(PathOf("new\\x1.cpp")), 2, ".\\new\\x1.cpp:2"},
    };
    std::string input = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BreakpointCollection>\n\t<Breakpoints>\n";
    for (const Row& row : rows) input += block(row.fileName, row.line);
    WriteBytes("in.xml", input + "\t</Breakpoints>\n</BreakpointCollection>\n");
    testing_support::ProgramResult result =
        Run({"--before", PathOf("old"), "--after", PathOf("new"), "--sln", Folder(), "--input", PathOf("in.xml"),
             "--output", PathOf("out.xml"), "--follow"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("out.xml"), records));
    std::vector<std::string> moved;
    std::map<std::string, int> newPerFile;
    for (const BreakpointXMLData& record : records) {
        std::string at = std::string(record.TextPosition.FileName) + ":" + std::string(record.TextPosition.startLine);
        if (record.Labels.empty() && record.Version == "15") {
            ++newPerFile[record.TextPosition.FileName];
        } else {
            moved.push_back(at);
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(std::find(moved.begin(), moved.end(), row.expected), moved.end()) << testing::PrintToString(moved);
    }
    EXPECT_EQ(moved.size(), std::size(rows));
    // Only the edited lines of the renamed files are new; the pure move has none; x2.cpp is new.
    EXPECT_EQ(newPerFile[".\\new\\calc2.cpp"], 3);
    EXPECT_EQ(newPerFile[".\\new\\x1.cpp"], 1);
    EXPECT_EQ(newPerFile[".\\new\\x2.cpp"], 10);
    EXPECT_EQ(newPerFile.count(platform::AnsiToUtf8(".\\new\\lib\\表\\ソース.cpp")), 0u);
    // The renames are listed, and every input breakpoint counted.
    EXPECT_NE(result.err.find("renamed: calc.cpp -> calc2.cpp"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("renamed: x.cpp -> x1.cpp"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("input breakpoints: 6 moved, 0 kept unchanged, 0 on deleted lines, 0 dropped"),
              std::string::npos)
        << result.err;
}

// The review's case from the command line: the second trace run takes the first one's file as its
// input and changes a line the first run measured again. By the places of the tracepoints alone the
// first run would be measured; the second file records the run that wrote it. --run names another.
TEST_F(CommandLineTest, AReportMeasuresTheRunThatWroteTheFileAndNamesTheOthers) {
    WriteBytes("newer\\a.cpp", "a\nBB\nc\nd\n");
    WriteBytes("newer\\same.cpp", "s\n");
    WriteBytes("newer\\added.cpp", "x\n");
    testing_support::ProgramResult first = Run(Usual({"--trace"}));
    ASSERT_EQ(first.exitCode, 0u) << first.err;
    testing_support::ProgramResult second = Run({"--before", PathOf("new"), "--after", PathOf("newer"), "--input",
                                                 PathOf("out.xml"), "--output", PathOf("out2.xml"), "--trace"});
    ASSERT_EQ(second.exitCode, 0u) << second.err;
    auto runOf = [](const std::string& err) {
        const std::string says = "tracepoints of run ";
        std::size_t at = err.find(says);
        return at == std::string::npos ? std::string() : err.substr(at + says.size(), 8);
    };
    const std::string run1 = runOf(first.err), run2 = runOf(second.err);
    ASSERT_EQ(run1.size(), 8u);
    ASSERT_EQ(run2.size(), 8u);
    // The second file: run 2's tracepoint first, run 1's two carried over at their numbers.
    std::map<std::string, std::string> messages = MessagesOf(PathOf("out2.xml"));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[".\\a.cpp:1"], TracepointMessage(run2, 1));
    EXPECT_EQ(messages[".\\a.cpp:3"], TracepointMessage(run1, 2));
    WriteBytes("pane.txt", TracepointMessage(run2, 1) + "\r\n" + TracepointMessage(run1, 2) + "\r\n");

    testing_support::ProgramResult report = Run({"report", "--breakpoints", PathOf("out2.xml"), "--log",
                                                 PathOf("pane.txt"), "--sln", PathOf("newer"), "--fail-under", "100"});
    EXPECT_EQ(report.exitCode, 0u) << report.err << report.out;
    EXPECT_NE(report.out.find("Run " + run2 + ": 1 of 1 changed lines reached (100.0%)"), std::string::npos)
        << report.out;
    EXPECT_NE(report.out.find("Tracepoints of other runs in the breakpoint file, not measured: " + run1 + " (2)."),
              std::string::npos)
        << report.out;
    testing_support::ProgramResult named = Run({"report", "--breakpoints", PathOf("out2.xml"), "--log",
                                                PathOf("pane.txt"), "--sln", PathOf("newer"), "--run", run1});
    EXPECT_EQ(named.exitCode, 0u) << named.err;
    EXPECT_NE(named.out.find("Run " + run1 + ": 1 of 2 changed lines reached"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("not measured: " + run2 + " (1)."), std::string::npos) << named.out;
    testing_support::ProgramResult bad =
        Run({"report", "--breakpoints", PathOf("out2.xml"), "--log", PathOf("pane.txt"), "--run", "XYZ"});
    EXPECT_EQ(bad.exitCode, 1u) << bad.err;
}

// A breakpoint file may name any file; the report reads only those below the solution folder and
// names the others, and a file that is not code is left out of the share unless --files names it.
TEST_F(CommandLineTest, AReportReadsNoSourceOutsideTheSolutionFolder) {
    WriteBytes("secret.cpp", "TOPSECRET\n");
    WriteBytes("new\\CMakeLists.txt", "project(x)\n");
    const char* const run = "1f3a9c02";
    const std::string names[] = {".\\a.cpp",
                                 "..\\secret.cpp",
                                 PathOf("secret.cpp"),
                                 "\\\\host\\share\\x.cpp",
                                 "\\\\.\\" + PathOf("secret.cpp"),
                                 ".\\CMakeLists.txt"};
    std::vector<BreakpointXMLData> records;
    std::string pane;
    for (const std::string& name : names) {
        BreakpointXMLData record;
        record.TextPosition.FileName = name;
        record.TextPosition.startLine = record.TextPosition.EndLine = "0";
        MakeTracepoint(record, TracepointMessage(run, static_cast<std::uint32_t>(records.size() + 1)));
        records.push_back(record);
        pane += TracepointMessage(run, static_cast<std::uint32_t>(records.size())) + "\r\n";
    }
    WriteBreakpointXML(PathOf("crafted.xml"), records, run);
    WriteBytes("pane.txt", pane);
    testing_support::ProgramResult result =
        Run({"report", "--breakpoints", PathOf("crafted.xml"), "--log", PathOf("pane.txt"), "--sln", PathOf("new"),
             "--html", PathOf("r.html")});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    std::string page = ReadAll("r.html");
    EXPECT_EQ(page.find("TOPSECRET"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"src\">a</td>"), std::string::npos);  // a.cpp's first line, read below the folder
    std::string outside = PathOf("secret.cpp");
    std::replace(outside.begin(), outside.end(), '\\', '/');
    // In the files' order: worst first, then by path.
    EXPECT_NE(result.out.find("Sources outside the solution folder, not read: ../secret.cpp, //./" + outside +
                              ", //host/share/x.cpp, " + outside + ".\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("no language known as code (a --files pattern that names them measures them): "
                              "CMakeLists.txt (1 line)."),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(": 5 of 5 changed lines reached"), std::string::npos) << result.out;
    testing_support::ProgramResult named =
        Run({"report", "--breakpoints", PathOf("crafted.xml"), "--log", PathOf("pane.txt"), "--sln", PathOf("new"),
             "--files", "*.cpp;CMakeLists.txt", "--exclude", "..\\*"});
    EXPECT_EQ(named.exitCode, 0u) << named.err;
    EXPECT_NE(named.out.find(": 5 of 5 changed lines reached"), std::string::npos) << named.out;
    EXPECT_NE(named.out.find("left out by --files or --exclude: ../secret.cpp (1 line)."), std::string::npos)
        << named.out;
}

// Ctrl+C stops a report as it stops a run: within a moment, in the middle of an endless log, with
// nothing written and exit code 2.
TEST_F(StandInCommandTest, CtrlCStopsAReportWhileItReadsALogAndWritesNothing) {
    ASSERT_EQ(Run(Usual({"--trace"})).exitCode, 0u);
    const std::string line = MessagesOf(PathOf("out.xml")).begin()->second + "\r\n";
    const std::string pipeName = "\\\\.\\pipe\\hitmapper-report-" + std::to_string(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 16,
                                   1 << 16, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // The log never ends: its writer goes on until the reader has gone.
    std::atomic<std::uint64_t> written{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
        std::string piece;
        while (piece.size() < (1 << 16)) piece += line;
        DWORD put = 0;
        while (!done && WriteFile(pipe, piece.data(), static_cast<DWORD>(piece.size()), &put, nullptr)) written += put;
    });
    auto program = Start({"report", "--breakpoints", PathOf("out.xml"), "--log", pipeName, "--json", PathOf("r.json"),
                          "--html", PathOf("r.html")});
    ASSERT_TRUE(program->Started());
    // Interrupted once the reading is well under way.
    bool reading = testing_support::PumpUntil([&] { return written > (8u << 20); }, 60000);
    if (reading) EXPECT_TRUE(program->Interrupt());
    testing_support::ProgramResult result = program->Wait(10000);
    done = true;
    // A writer still waiting for its reader is let go by a reader of our own.
    HANDLE client = CreateFileA(pipeName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    DisconnectNamedPipe(pipe);
    writer.join();
    CloseHandle(pipe);
    ASSERT_TRUE(reading);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    std::vector<std::string> lines = ErrLines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "HitmapperCmd: stopped before the report was made; nothing was written");
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_FALSE(testing_support::FileExists(PathOf("r.json")));
    EXPECT_FALSE(testing_support::FileExists(PathOf("r.html")));
}
