// HitmapperCmd collect as a build server sees it: exit codes, what is written and what is not, and
// the whole loop through the real programs: a --trace run over the before and after trees of
// testing/data/collect_loop, the program built from the after tree in both forms of debug
// information, and collect over it. Part of app_tests, which owns the files beside the executables.
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "run/comparer_command.h"
#include "testing/processes.h"
#include "testing/temp_folder.h"
#include "testing/test_data.h"
#include "testing/window_driver.h"

namespace {

class CollectCommandTest : public testing_support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // NoneFile.dat beside the programs is the run's, as every run of the command line leaves it.
        testing_support::WriteBytes(platform::ExecutableFolder() + "NoneFile.dat", "");
    }

    static testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
        std::string program = platform::ExecutableFolder() + "HitmapperCmd.exe";
        std::string line = QuoteArgument(program);
        for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
        return testing_support::RunProgram(program, line);
    }

    // The trace run over the loop's trees: its breakpoint file, with a tracepoint on each changed
    // line of the after tree.
    std::string TraceRun() {
        testing_support::ProgramResult run = Run({"--before", testing_support::TestDataPath("collect_loop/before"),
                                                  "--after", AfterTree(), "--output", PathOf("trace.xml"), "--trace"});
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        return PathOf("trace.xml");
    }

    static std::string AfterTree() { return testing_support::TestDataPath("collect_loop/after"); }

    // The loop's program built from the after tree, in one form of debug information.
    static std::string LoopProgram(const std::string& form) {
        std::string path = std::string(HITMAPPER_COLLECT_LOOP) + form + "/loop.exe";
        if (!path.empty() && path[0] == '/') {
            for (char& c : path) c = c == '/' ? '\\' : c;
            path = "Z:" + path;
        }
        return path;
    }
};

// Each line of a Cobertura class as "line:hits", the classes by file name: what a coverage tool reads.
std::map<std::string, std::string> CoberturaLines(const std::string& xml) {
    std::map<std::string, std::string> classes;
    for (std::size_t at = xml.find("<class "); at != std::string::npos; at = xml.find("<class ", at + 1)) {
        std::size_t name = xml.find(" filename=\"", at) + 11;
        std::string file = xml.substr(name, xml.find('"', name) - name);
        std::size_t end = xml.find("</class>", at);
        std::string lines;
        for (std::size_t line = xml.find("<line ", at); line < end; line = xml.find("<line ", line + 1)) {
            std::size_t number = xml.find(" number=\"", line) + 9;
            std::size_t hits = xml.find(" hits=\"", line) + 7;
            lines += (lines.empty() ? "" : " ") + xml.substr(number, xml.find('"', number) - number) + ":" +
                     xml.substr(hits, xml.find('"', hits) - hits);
        }
        classes[file] = lines;
    }
    return classes;
}

}  // namespace

// What cannot be run is refused with its exit code before anything is written: bad arguments and a
// file not written with --trace with 1, a document that cannot be written and a program that does
// not exist with 2.
TEST_F(CollectCommandTest, WhatCannotBeRunEndsWithItsCodeAndWritesNothing) {
    const std::string trace = TraceRun();
    WriteBytes("plain.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BreakpointCollection>\n\t<Breakpoints>\n"
               "\t</Breakpoints>\n</BreakpointCollection>\n");
    const std::string program = LoopProgram("dwarf");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        unsigned long exitCode;
        std::string says;  // in standard error's last line
    } rows[] = {
        {"a bad cap", {"--breakpoints", trace, "--max-hits", "0", "--", program}, 1, "--max-hits"},
        {"no program", {"--breakpoints", trace}, 1, "--"},
        {"an unknown argument", {"--breakpoints", trace, "--log", "x", "--", program}, 1, "--log"},
        {"not a trace file", {"--breakpoints", PathOf("plain.xml"), "--", program}, 1, "--trace"},
        {"a document that cannot be written",
         {"--breakpoints", trace, "--markdown", PathOf("none\\r.md"), "--", program},
         2,
         PathOf("none\\r.md")},
        {"a program that does not exist", {"--breakpoints", trace, "--", PathOf("none.exe")}, 2, PathOf("none.exe")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = {"collect", "--json", PathOf("r.json"), "--html", PathOf("r.html")};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        testing_support::ProgramResult result = Run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
        // The loop's program never ran: it prints its total.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(testing_support::FileExists(PathOf("r.json")));
        EXPECT_FALSE(testing_support::FileExists(PathOf("r.html")));
    }
}

// The whole loop: every changed line of the after tree in the Cobertura and the JSON as the
// program's run dictates, for both forms of debug information, one-shot and counting; the exit
// code as the program ended and as the gate says.
TEST_F(CollectCommandTest, TheWholeLoopReportsEveryChangedLineAsTheProgramRanIt) {
    const std::string trace = TraceRun();
    // The changed lines of the after tree and what the program (run without arguments, or with the
    // code to leave with, "c" to crash or "w" to wait after its loop) does with them:
    //   src/loop.cpp  8 `return 2 * x;` three times; 12 `return x - 1;` never (NeverCalled);
    //                18 `total += Twice(i);` three times; 22 a comment: no code; 23 `if (argc > 5)
    //                ...` once; 26 `return ...` once. A crash or a wait comes between 18 and 22.
    //   src/util.cpp  4 Square's return, once (after the wait); 8 Cube's, never (Cube is never called).
    //   src/unused.cpp 2: a file the program is not built from.
    struct Row {
        const char* name;
        std::vector<std::string> switches;
        std::vector<std::string> programArguments;
        unsigned long exitCode;
        const char* loop;  // src/loop.cpp's lines in the Cobertura
        const char* util;
        const char* end;  // in the JSON
        const char* mode;
        const char* out;  // the program's standard output
    } rows[] = {
        {"one-shot",
         {},
         {},
         0,
         "8:1 12:0 18:1 23:1 26:1",
         "4:1 8:0",
         "\"end\": \"exited\", \"exitCode\": 0",
         "\"mode\": \"oneShot\"",
         "42\r\n"},
        {"counting",
         {"--count"},
         {},
         0,
         "8:3 12:0 18:3 23:1 26:1",
         "4:1 8:0",
         "\"end\": \"exited\", \"exitCode\": 0",
         "\"mode\": \"count\", \"maxHits\": 0",
         "42\r\n"},
        {"counting up to two",
         {"--max-hits", "2"},
         {},
         0,
         "8:2 12:0 18:2 23:1 26:1",
         "4:1 8:0",
         "\"end\": \"exited\", \"exitCode\": 0",
         "\"mode\": \"count\", \"maxHits\": 2",
         "42\r\n"},
        // 5 of 7 lines reached: 71.4%.
        {"below the gate",
         {"--fail-under", "75"},
         {},
         3,
         "8:1 12:0 18:1 23:1 26:1",
         "4:1 8:0",
         "\"end\": \"exited\", \"exitCode\": 0",
         "\"mode\": \"oneShot\"",
         "42\r\n"},
        {"a program that fails, below the gate too",
         {"--fail-under", "75"},
         {"3"},
         4,
         "8:1 12:0 18:1 23:1 26:1",
         "4:1 8:0",
         "\"end\": \"exited\", \"exitCode\": 3",
         "\"mode\": \"oneShot\"",
         "42\r\n"},
        // What it reached before the end is kept.
        {"a crash",
         {"--count"},
         {"c"},
         4,
         "8:3 12:0 18:3 23:0 26:0",
         "4:0 8:0",
         "\"end\": \"crashed\", \"exception\": \"0xC0000005\"",
         "\"mode\": \"count\"",
         ""},
        {"a time-out",
         {"--timeout", "2"},
         {"w"},
         4,
         "8:1 12:0 18:1 23:0 26:0",
         "4:0 8:0",
         "\"end\": \"timedOut\"",
         "\"mode\": \"oneShot\"",
         ""},
    };
    for (const char* form : {"dwarf", "pdb"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(form) + ", " + row.name);
            DeleteFileA(PathOf("r.json").c_str());
            DeleteFileA(PathOf("r.xml").c_str());
            std::vector<std::string> arguments = {"collect",        "--breakpoints", trace,
                                                  "--sln",          AfterTree(),     "--json",
                                                  PathOf("r.json"), "--cobertura",   PathOf("r.xml")};
            arguments.insert(arguments.end(), row.switches.begin(), row.switches.end());
            arguments.insert(arguments.end(), {"--", LoopProgram(form)});
            arguments.insert(arguments.end(), row.programArguments.begin(), row.programArguments.end());
            testing_support::ProgramResult result = Run(arguments);
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
            // The program's standard output is its own: the report's summary goes elsewhere.
            EXPECT_EQ(result.out, row.out);
            std::map<std::string, std::string> lines = CoberturaLines(ReadAll("r.xml"));
            EXPECT_EQ(lines,
                      (std::map<std::string, std::string>{{"src/loop.cpp", row.loop}, {"src/util.cpp", row.util}}));
            const std::string json = ReadAll("r.json");
            EXPECT_NE(json.find(row.end), std::string::npos) << json;
            EXPECT_NE(json.find(row.mode), std::string::npos) << json;
            EXPECT_NE(json.find("  \"noCode\": [\n"
                                "    {\"path\": \"src/loop.cpp\", \"fileName\": \".\\\\src\\\\loop.cpp\", \"reason\": "
                                "\"noCodeAtLine\", \"lines\": [22]},\n"
                                "    {\"path\": \"src/unused.cpp\", \"fileName\": \".\\\\src\\\\unused.cpp\", "
                                "\"reason\": \"fileNotLoaded\", \"lines\": [2]}\n"
                                "  ],\n"),
                      std::string::npos)
                << json;
            EXPECT_NE(json.find("\"unmatchedFiles\": [\"src/unused.cpp\"]"), std::string::npos) << json;
        }
    }
}

// Ctrl+C ends the program: the first writes the report of what it reached and exits with 2; the
// second ends at once. No program is left running either way.
TEST_F(CollectCommandTest, CtrlCEndsTheProgramAndKeepsWhatItReached) {
    const std::string trace = TraceRun();
    const std::string program = LoopProgram("dwarf");
    for (int interrupts : {1, 2}) {
        SCOPED_TRACE(interrupts);
        DeleteFileA(PathOf("r.json").c_str());
        DeleteFileA(PathOf("r.xml").c_str());
        std::string line = QuoteArgument(platform::ExecutableFolder() + "HitmapperCmd.exe");
        for (const std::string& argument :
             {std::string("collect"), std::string("--breakpoints"), trace, std::string("--sln"), AfterTree(),
              std::string("--json"), PathOf("r.json"), std::string("--cobertura"), PathOf("r.xml"), std::string("--"),
              program, std::string("w")}) {
            line += " " + QuoteArgument(argument);
        }
        testing_support::RunningProgram running(platform::ExecutableFolder() + "HitmapperCmd.exe", line, true);
        ASSERT_TRUE(running.Started());
        // Interrupted once the program waits, past its loop.
        ASSERT_TRUE(
            testing_support::PumpUntil([&] { return running.ErrSoFar().find("waiting") != std::string::npos; }, 60000));
        for (int i = 0; i < interrupts; ++i) ASSERT_TRUE(running.Interrupt());
        testing_support::ProgramResult result = running.Wait(30000);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 2u) << result.err;
        if (interrupts == 1) {
            EXPECT_NE(result.err.find("HitmapperCmd: stopped"), std::string::npos) << result.err;
            EXPECT_EQ(CoberturaLines(ReadAll("r.xml")),
                      (std::map<std::string, std::string>{{"src/loop.cpp", "8:1 12:0 18:1 23:0 26:0"},
                                                          {"src/util.cpp", "4:0 8:0"}}));
            EXPECT_NE(ReadAll("r.json").find("\"end\": \"stopped\""), std::string::npos) << ReadAll("r.json");
        }
        EXPECT_TRUE(testing_support::PumpUntil([&] { return testing_support::CountProcessesOf(program) == 0; }, 10000));
    }
}

// A program whose modules list none of the measured files cannot be measured: exit code 2, the
// module named; what it did is still written, every line apart as a file no module lists.
TEST_F(CollectCommandTest, AProgramWithoutDebugInformationFails) {
    const std::string trace = TraceRun();
    testing_support::ProgramResult result =
        Run({"collect", "--breakpoints", trace, "--sln", AfterTree(), "--json", PathOf("r.json"), "--cobertura",
             PathOf("r.xml"), "--", LoopProgram("none")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 2u) << result.err;
    EXPECT_EQ(result.out, "42\r\n");
    EXPECT_NE(result.err.find("HitmapperCmd: no debug information of the program lists a measured file"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(CoberturaLines(ReadAll("r.xml")), (std::map<std::string, std::string>{}));
    const std::string json = ReadAll("r.json");
    EXPECT_NE(json.find("\"totals\": {\"lines\": 0, "), std::string::npos) << json;
    EXPECT_NE(json.find("{\"path\": \"src/loop.cpp\", \"fileName\": \".\\\\src\\\\loop.cpp\", \"reason\": "
                        "\"fileNotLoaded\", \"lines\": [8, 12, 18, 22, 23, 26]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"noDebugInformation\": [\"loop.exe\"]"), std::string::npos) << json;
}

namespace {

// The GoogleTest program over testing/data/collect_gtest: its trace run, and the program.
class CollectTestsCommandTest : public CollectCommandTest {
  protected:
    std::string GtestTraceRun() {
        testing_support::ProgramResult run =
            Run({"--before", testing_support::TestDataPath("collect_gtest/before"), "--after", GtestAfter(), "--output",
                 PathOf("gtest-trace.xml"), "--trace"});
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        return PathOf("gtest-trace.xml");
    }
    static std::string GtestAfter() { return testing_support::TestDataPath("collect_gtest/after"); }
    static std::string GtestProgram() {
        std::string path = std::string(HITMAPPER_COLLECT_GTEST) + "calc_tests.exe";
        for (char& c : path) c = c == '/' ? '\\' : c;
        return path[0] == '\\' ? "Z:" + path : path;
    }
    // The line of src/calc.cpp that carries "// @marker".
    static int LineOf(const std::string& marker) {
        const std::string source = testing_support::ReadAll(GtestAfter() + "\\src\\calc.cpp");
        int line = 1;
        for (std::size_t at = 0; at < source.size(); ++at) {
            if (source.compare(at, marker.size() + 4, "// @" + marker) == 0) return line;
            if (source[at] == '\n') ++line;
        }
        ADD_FAILURE() << "no marker " << marker;
        return 0;
    }
    // The "tests" of one line in the JSON ("" when the line names none).
    static std::string TestsOfLine(const std::string& json, int line) {
        const std::string key = "{\"line\": " + std::to_string(line) + ", \"count\": ";
        const std::size_t at = json.find(key);
        if (at == std::string::npos) return "not reached";
        const std::size_t end = json.find('}', at);
        const std::size_t tests = json.find("\"tests\": [", at);
        return tests == std::string::npos || tests > end ? ""
                                                         : json.substr(tests + 10, json.find(']', tests) - tests - 10);
    }
    // The JSON without its times, which differ from run to run.
    static std::string WithoutTimes(std::string json) {
        for (const char* key : {"\"seconds\": ", "Seconds\": "}) {
            for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
                const std::size_t from = at + std::strlen(key);
                const std::size_t to = json.find_first_not_of("0123456789.", from);
                json.replace(from, to - from, "T");
            }
        }
        return json;
    }
};

}  // namespace

// --each-test runs each GoogleTest test in a process of its own: the tests and the lines each
// reached are as the program's tests dictate (src/calc.cpp's marked lines), its result as each
// ended; one or two at once give the same documents.
TEST_F(CollectTestsCommandTest, EachTestIsNamedWithTheLinesItReached) {
    const std::string trace = GtestTraceRun();
    std::string documents[2][2];  // JSON and Markdown, for --jobs 1 and 2
    for (int jobs = 1; jobs <= 2; ++jobs) {
        SCOPED_TRACE(jobs);
        const std::string json = PathOf("each" + std::to_string(jobs) + ".json");
        const std::string markdown = PathOf("each" + std::to_string(jobs) + ".md");
        testing_support::ProgramResult result =
            Run({"collect", "--breakpoints", trace, "--sln", GtestAfter(), "--json", json, "--markdown", markdown,
                 "--each-test", "--jobs", std::to_string(jobs), "--", GtestProgram()});
        ASSERT_TRUE(result.finished);
        // One test failed and one crashed: the worst decides.
        EXPECT_EQ(result.exitCode, 4u) << result.err;
        EXPECT_NE(result.err.find("Tests: 9, 7 passed, 1 failed, 1 crashed."), std::string::npos) << result.err;
        documents[jobs - 1][0] = testing_support::ReadAll(json);
        documents[jobs - 1][1] = testing_support::ReadAll(markdown);
    }
    EXPECT_EQ(WithoutTimes(documents[0][0]), WithoutTimes(documents[1][0]));
    EXPECT_EQ(documents[0][1], documents[1][1]);
    const std::string& json = documents[0][0];
    // The tests in the program's own order, by name, each with its result.
    const char* const tests[][2] = {
        {"Calc.Adds", "passed"},
        {"Calc.AddsAndSubtracts", "passed"},
        {"Calc.ReachesNoChangedLine", "passed"},
        {"Calc.FailsOnPurpose", "failed"},
        {"Calc.Crashes", "crashed"},
        {"CalcTyped/0.Subtracts", "passed"},
        {"CalcTyped/1.Subtracts", "passed"},
        {"Small/CalcTwice.Doubles/0", "passed"},
        {"Small/CalcTwice.Doubles/1", "passed"},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(tests[i][0]);
        const std::size_t at = json.find("{\"id\": " + std::to_string(i + 1) + ", ");
        ASSERT_NE(at, std::string::npos) << json;
        const std::string entry = json.substr(at, json.find('}', at) - at);
        EXPECT_NE(entry.find("\"name\": \"" + std::string(tests[i][0]) + "\""), std::string::npos) << entry;
        EXPECT_NE(entry.find("--gtest_filter=" + std::string(tests[i][0])), std::string::npos) << entry;
        EXPECT_NE(entry.find("\"result\": \"" + std::string(tests[i][1]) + "\""), std::string::npos) << entry;
    }
    // Which test reaches which line, worked out from the tests' code.
    EXPECT_EQ(TestsOfLine(json, LineOf("add")), "1, 2");
    EXPECT_EQ(TestsOfLine(json, LineOf("subtract")), "2, 6, 7");
    EXPECT_EQ(TestsOfLine(json, LineOf("divide")), "4");
    EXPECT_EQ(TestsOfLine(json, LineOf("twice")), "5, 8, 9");
    EXPECT_EQ(TestsOfLine(json, LineOf("nowhere")), "5");
}

// Without --each-test the program is one process, so one test: it crashes at Calc.Crashes, and
// the tests after it never run.
TEST_F(CollectTestsCommandTest, TheProgramInOneProcessIsOneTest) {
    const std::string trace = GtestTraceRun();
    testing_support::ProgramResult result = Run(
        {"collect", "--breakpoints", trace, "--sln", GtestAfter(), "--json", PathOf("one.json"), "--", GtestProgram()});
    EXPECT_EQ(result.exitCode, 4u) << result.err;
    const std::string json = testing_support::ReadAll(PathOf("one.json"));
    EXPECT_NE(json.find("\"tests\": [\n    {\"id\": 1, "), std::string::npos) << json;
    EXPECT_EQ(json.find("{\"id\": 2, "), std::string::npos) << json;
    EXPECT_EQ(TestsOfLine(json, LineOf("twice")), "");
}

// A batch file that runs the program twice, each time with a filter of its own: two tests.
TEST_F(CollectTestsCommandTest, ABatchFilesProgramsAreItsTests) {
    const std::string trace = GtestTraceRun();
    WriteBytes("both.cmd", "@echo off\r\n\"" + GtestProgram() + "\" --gtest_filter=Calc.Adds\r\n\"" + GtestProgram() +
                               "\" --gtest_filter=CalcTyped/*\r\n");
    testing_support::ProgramResult result = Run({"collect", "--breakpoints", trace, "--sln", GtestAfter(), "--json",
                                                 PathOf("both.json"), "--", PathOf("both.cmd")});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    const std::string json = testing_support::ReadAll(PathOf("both.json"));
    EXPECT_NE(json.find("{\"id\": 1, \"command\": \"\\\"" + GtestProgram().substr(0, 2)), std::string::npos) << json;
    EXPECT_NE(json.find("--gtest_filter=Calc.Adds\", \"result\": \"passed\""), std::string::npos) << json;
    EXPECT_NE(json.find("{\"id\": 2, "), std::string::npos) << json;
    EXPECT_NE(json.find("--gtest_filter=CalcTyped/*\", \"result\": \"passed\""), std::string::npos) << json;
    EXPECT_EQ(json.find("{\"id\": 3, "), std::string::npos) << json;
    EXPECT_EQ(TestsOfLine(json, LineOf("add")), "1");
    EXPECT_EQ(TestsOfLine(json, LineOf("subtract")), "2");
}

// A program that is no GoogleTest program is not run at all with --each-test.
TEST_F(CollectTestsCommandTest, EachTestRefusesAProgramThatIsNoGoogleTestProgram) {
    const std::string trace = TraceRun();
    testing_support::ProgramResult result = Run(
        {"collect", "--breakpoints", trace, "--json", PathOf("no.json"), "--each-test", "--", LoopProgram("dwarf")});
    EXPECT_EQ(result.exitCode, 1u) << result.err;
    EXPECT_NE(result.err.find("is not a GoogleTest program"), std::string::npos) << result.err;
    // The loop's program prints its total when it runs.
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(testing_support::FileExists(PathOf("no.json")));
}

// A change the program has no code for (a comment, a blank line): nothing is measured, so no share
// can meet the gate, and the summary says why.
TEST_F(CollectCommandTest, WithNothingMeasuredTheGateFails) {
    // The after tree as it is, against a before tree in which only the comment differs.
    const std::string source = testing_support::ReadAll(AfterTree() + "\\src\\loop.cpp");
    const std::string comment = "    // print the total and leave with the code asked for";
    ASSERT_NE(source.find(comment), std::string::npos);
    std::string before = source;
    before.replace(before.find(comment), comment.size(), "    // print the total");
    WriteBytes("before\\src\\loop.cpp", before);
    WriteBytes("after\\src\\loop.cpp", source);
    testing_support::ProgramResult trace =
        Run({"--before", PathOf("before"), "--after", PathOf("after"), "--output", PathOf("comment.xml"), "--trace"});
    ASSERT_EQ(trace.exitCode, 0u) << trace.err;
    struct Row {
        const char* name;
        std::vector<std::string> gate;
        unsigned long exitCode;
    } rows[] = {
        {"without a gate", {}, 0},
        {"with a gate", {"--fail-under", "1"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = {"collect", "--breakpoints", PathOf("comment.xml"), "--sln", AfterTree()};
        arguments.insert(arguments.end(), row.gate.begin(), row.gate.end());
        arguments.insert(arguments.end(), {"--", LoopProgram("dwarf")});
        testing_support::ProgramResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.err.find("0 of 0 changed lines reached"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("Not measured: 1 line without code in 1 file."), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("--fail-under cannot be met") != std::string::npos, row.exitCode == 3) << result.err;
    }
}
