/*
 * Checks the parsing of listings, the choice of arguments and the merging of runs on hand-made
 * values, without starting a program. TestOf, Hits and Without build the results that the merge
 * tests feed in, with the same times and stops in each run so that the sums are easy to work out.
 * Cases that differ only in their data are rows of a table, and each row's name is traced so that
 * a failure tells which one it was.
 */
#include "collect/each_test.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace collect {
namespace {

TEST(ParseGoogleTestList, ReadsEveryTestParameterisedAndTypedOnesIncluded) {
    const std::string output =
        "Running main() from /usr/src/googletest/googletest/src/gtest_main.cc\r\n"
        "Calc.\r\n"
        "  Adds\r\n"
        "  Crashes\r\n"
        "CalcTyped/0.  # TypeParam = int\r\n"
        "  Subtracts\r\n"
        "Small/CalcTwice.\r\n"
        "  Doubles/0  # GetParam() = 1\r\n"
        "  Doubles/1  # GetParam() = \"two words\"\r\n";
    // The "Running main()" line holds spaces and so opens no suite, while each test takes the
    // suite line last seen above it.
    EXPECT_EQ(ParseGoogleTestList(output),
              (std::vector<std::string>{"Calc.Adds", "Calc.Crashes", "CalcTyped/0.Subtracts",
                                        "Small/CalcTwice.Doubles/0", "Small/CalcTwice.Doubles/1"}));
}

TEST(ParseGoogleTestList, WhatIsNoListIsNone) {
    struct Row {
        const char* name;
        const char* output;
    };
    // "Listing the tests." ends in a dot like a suite, but its spaces rule it out, so the indented
    // "none" has no suite to belong to.
    const Row rows[] = {
        {"nothing", ""},
        {"a program's own output", "usage: tool [options]\nerror: unknown option --gtest_list_tests\n"},
        {"a suite without tests", "Calc.\n"},
        {"a sentence of its own before indented text", "Listing the tests.\n  none\n"},
        // Indented lines before any suite are no tests.
        {"indented text of its own", "Report:\n  total 3\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseGoogleTestList(row.output), std::nullopt);
    }
}

TEST(IsGoogleTestProgram, KnowsTheFrameworksListingFlag) {
    // The length is given because the text holds NUL bytes: without it the string would end after
    // "MZ" and the flag would be missing.
    EXPECT_TRUE(IsGoogleTestProgram(std::string("MZ\0\0  @G--gtest_list_tests@D\n", 29)));
    EXPECT_FALSE(IsGoogleTestProgram("MZ a program that lists nothing --list_tests"));
}

TEST(ArgumentsForTest, TheTestsNameIsTheOnlyFilter) {
    // All three spellings of the flag are dropped, the other argument stays, and the new filter
    // comes last.
    EXPECT_EQ(
        ArgumentsForTest({"--gtest_filter=Calc.*", "--verbose", "-gtest_filter=X", "/gtest_filter=Y"}, "Calc.Adds"),
        (std::vector<std::string>{"--verbose", "--gtest_filter=Calc.Adds"}));
    EXPECT_EQ(ArgumentsForTest({}, "Small/CalcTwice.Doubles/0"),
              (std::vector<std::string>{"--gtest_filter=Small/CalcTwice.Doubles/0"}));
}

// The code is stored as the exception for a crash and as the exit code for any other end, the same
// split the table test reads back.
EachTestRun TestOf(const char* name, ProgramEnd end, std::uint32_t code, std::vector<LineOutcome> lines) {
    EachTestRun run;
    run.name = name;
    run.commandLine = std::string("t.exe --gtest_filter=") + name;
    run.result.end = end;
    (end == ProgramEnd::kCrashed ? run.result.exception : run.result.exitCode) = code;
    run.result.lines = std::move(lines);
    // Needed for the unmatched files: the merge lets a run vouch for a file only if it had debug
    // information.
    run.result.anyDebugInformation = true;
    run.result.programSeconds = 0.5;
    run.result.symbolSeconds = 0.25;
    run.result.breakpointStops = 2;
    return run;
}

LineOutcome Hits(std::uint64_t hits) {
    LineOutcome outcome;
    outcome.hits = hits;
    // Within its own result a run has a single test, number 0. The merge must put the run's index
    // in its place, which the expected {0, 1} and {2} below show.
    if (hits > 0) outcome.tests = {0};
    return outcome;
}

LineOutcome Without(NoCode reason) {
    LineOutcome outcome;
    outcome.noCode = reason;
    return outcome;
}

TEST(MergeTestRuns, EachRunIsATestAndEachLineNamesTheRunsThatReachedIt) {
    std::vector<EachTestRun> runs = {
        TestOf("A.One", ProgramEnd::kExited, 0, {Hits(1), Hits(0), Without(NoCode::kFileNotLoaded)}),
        TestOf("A.Two", ProgramEnd::kExited, 1, {Hits(2), Hits(0), Without(NoCode::kNoCodeAtLine)}),
        TestOf("A.Three", ProgramEnd::kExited, 0, {Hits(0), Hits(1), Hits(3)}),
    };
    // Run 2 does not report b.cpp and run 0 does not report c.cpp, so each file is listed by some
    // run and neither stays unmatched.
    runs[0].result.unmatchedFiles = {"b.cpp"};
    runs[1].result.unmatchedFiles = {"b.cpp", "c.cpp"};
    runs[2].result.unmatchedFiles = {"c.cpp"};
    const CollectResult merged = MergeTestRuns(runs, 3, false);
    ASSERT_EQ(merged.lines.size(), 3u);
    // 1 + 2 + 0 hits; the third run had code here but did not reach it, so it isn't among the
    // line's tests.
    EXPECT_EQ(merged.lines[0].hits, 3u);
    EXPECT_EQ(merged.lines[0].tests, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(merged.lines[1].tests, (std::vector<std::size_t>{2}));
    // One run had code at the line: it is measured, its hits those of the runs that had it.
    EXPECT_EQ(merged.lines[2].noCode, NoCode::kNone);
    EXPECT_EQ(merged.lines[2].hits, 3u);
    ASSERT_EQ(merged.tests.size(), 3u);
    EXPECT_EQ(merged.tests[1].name, "A.Two");
    EXPECT_EQ(merged.tests[1].commandLine, "t.exe --gtest_filter=A.Two");
    EXPECT_EQ(merged.tests[1].exitCode, 1u);
    // A file is unmatched only where no run's modules listed it.
    EXPECT_TRUE(merged.unmatchedFiles.empty());
    EXPECT_EQ(merged.end, ProgramEnd::kExited);
    // The second run's failure (badness 1) replaces the first run's pass, and the third run's pass
    // does not replace it.
    EXPECT_EQ(merged.exitCode, 1u);
    // Three runs of 0.25 seconds each, and below three of 2 stops each.
    EXPECT_DOUBLE_EQ(merged.symbolSeconds, 0.75);
    EXPECT_EQ(merged.breakpointStops, 6u);
    EXPECT_TRUE(merged.anyDebugInformation);
}

TEST(MergeTestRuns, ALineWithoutCodeInEveryRunKeepsItsReason) {
    const std::vector<EachTestRun> runs = {
        TestOf("A.One", ProgramEnd::kExited, 0, {Without(NoCode::kFileNotLoaded), Without(NoCode::kFileNotLoaded)}),
        TestOf("A.Two", ProgramEnd::kExited, 0, {Without(NoCode::kNoCodeAtLine), Without(NoCode::kFileNotLoaded)}),
    };
    const CollectResult merged = MergeTestRuns(runs, 2, false);
    // The two runs disagree on the first line, and the reason from the run that had the file wins
    // although the other came first.
    EXPECT_EQ(merged.lines[0].noCode, NoCode::kNoCodeAtLine);
    EXPECT_EQ(merged.lines[1].noCode, NoCode::kFileNotLoaded);
}

TEST(MergeTestRuns, TheProgramEndsAsItsWorstTest) {
    struct Row {
        const char* name;
        std::vector<EachTestRun> runs;
        bool stopped;
        ProgramEnd end;
        std::uint32_t code;
    };
    // The bad run stands first, in the middle or last, so the result can't come from position
    // alone: in the crash row the badness goes 3, 4, 1 and the middle run decides. In the last row
    // the only run passed, and the stopped flag alone changes the end.
    const std::vector<Row> rows = {
        {"all passed",
         {TestOf("A", ProgramEnd::kExited, 0, {}), TestOf("B", ProgramEnd::kExited, 0, {})},
         false,
         ProgramEnd::kExited,
         0},
        {"a failure",
         {TestOf("A", ProgramEnd::kExited, 0, {}), TestOf("B", ProgramEnd::kExited, 3, {})},
         false,
         ProgramEnd::kExited,
         3},
        {"a time-out over a failure",
         {TestOf("A", ProgramEnd::kExited, 3, {}), TestOf("B", ProgramEnd::kTimedOut, 0, {})},
         false,
         ProgramEnd::kTimedOut,
         0},
        {"a crash over a time-out",
         {TestOf("A", ProgramEnd::kTimedOut, 0, {}), TestOf("B", ProgramEnd::kCrashed, 0xC0000005, {}),
          TestOf("C", ProgramEnd::kExited, 1, {})},
         false,
         ProgramEnd::kCrashed,
         0xC0000005},
        {"stopped", {TestOf("A", ProgramEnd::kExited, 0, {})}, true, ProgramEnd::kStopped, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No lines are requested, as only the program's end matters here.
        const CollectResult merged = MergeTestRuns(row.runs, 0, row.stopped);
        EXPECT_EQ(merged.end, row.end);
        EXPECT_EQ(merged.end == ProgramEnd::kCrashed ? merged.exception : merged.exitCode, row.code);
    }
}

}  // namespace
}  // namespace collect
