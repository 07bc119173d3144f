/*
 * Checks the Markdown report against literal text. LineRanges is tested with a table of rows,
 * FormatMarkdown with reports from the shared fixtures and with small ones that MakeReport builds
 * from a manifest written here. Comparing the whole output pins the blank lines and the order of
 * the paragraphs, while the searches pin one fragment and leave the rest free. The expected texts
 * contain escaped characters, so a change to the Markdown escaping shows up here as well.
 */
#include "report/markdown_report.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"
#include "text/escape.h"

namespace report {
namespace {

// The last row ends inside a range (11-12), which is closed by the end of the list and not by a
// gap.
TEST(LineRanges, JoinsConsecutiveLines) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> lines;
        const char* ranges;
    };
    const Row rows[] = {
        {"none", {}, ""},
        {"one", {20}, "20"},
        {"two apart", {12, 20}, "12, 20"},
        {"two in a row", {12, 13}, "12-13"},
        {"runs and single lines", {1, 3, 4, 5, 6, 9, 11, 12}, "1, 3-6, 9, 11-12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LineRanges(row.lines), row.ranges);
    }
}

// The files stand worst first: 0 of 1, 2 of 3, 1 of 1. Two of three is 66.6 and not 66.7, because
// PercentText cuts instead of rounding. This report has no program and no tests, so their
// sentences are absent.
TEST(FormatMarkdown, GivesTheTotalsAndEachFilesLinesNotHit) {
    EXPECT_EQ(FormatMarkdown(testing_support::FixtureReport()),
              "### Changed lines reached: 60.0%\n"
              "\n"
              "**3** of **5** changed lines reached, **2** not reached (run `1f3a9c02`).\n"
              "\n"
              "| File | Lines | Reached | Not reached | % | Lines not reached |\n"
              "|:-----|------:|--------:|------------:|--:|:------------------|\n"
              "| src/missing\\.cpp | 1 | 0 | 1 | 0.0% | 4 |\n"
              "| src/calc\\.cpp | 3 | 2 | 1 | 66.6% | 15 |\n"
              "| src/R&amp;D/\xE8\xA1\xA8\\.cpp | 1 | 1 | 0 | 100.0% |  |\n"
              "\n"
              "Lines of other runs in the logs, not counted: `0badf00d` (2).\n"
              "\n"
              "The last line of debug\\_pane\\_utf8\\.txt is cut off.\n");
}

// The pipe would start a new cell and the line break would end the row, so the pipe must come out
// escaped and the break as a space. The tag and the asterisks must not format anything.
TEST(FormatMarkdown, AFileNameCannotBreakTheTable) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back({1, "x", ".\\a|b\n<i>*c*.cpp", 0, 2, "", ""});
    HitCounts counts;
    // hits is indexed by tracepoint number, so slot 1 belongs to tracepoint 1. Its 0 makes all
    // three lines of the block not reached.
    counts.hits = {0, 0};
    const std::string markdown = FormatMarkdown(MakeReport(manifest, counts, true));
    EXPECT_NE(markdown.find("\n| a\\|b &lt;i\\>\\*c\\*\\.cpp | 3 | 0 | 3 | 0.0% | 1-3 |\n"), std::string::npos)
        << markdown;
    EXPECT_NE(markdown.find("One tracepoint per changed block stands for all of the block's lines."),
              std::string::npos);
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// Each bracket is escaped by itself, so one without a partner is covered too. The final check
// sends the link text through a file name, to show that the table applies the escaping.
TEST(EscapeMarkdown, SquareBracketsMakeNoLink) {
    struct Row {
        const char* name;
        const char* text;
        const char* escaped;
    };
    const Row rows[] = {
        {"a link", "[a](b)", "\\[a\\]\\(b\\)"},      {"an image", "![i](b)", "\\!\\[i\\]\\(b\\)"},
        {"a reference", "[x][1]", "\\[x\\]\\[1\\]"}, {"an opening bracket alone", "a[b", "a\\[b"},
        {"a closing bracket alone", "a]b", "a\\]b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text::Escape(row.text, text::EscapeFor::kMarkdown), row.escaped);
    }
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back({1, "x", ".\\[a](b).cpp", 0, 0, "", ""});
    HitCounts counts;
    counts.hits = {0, 1};
    EXPECT_NE(FormatMarkdown(MakeReport(manifest, counts)).find("\n| \\[a\\]\\(b\\)\\.cpp | 1 |"), std::string::npos);
}

TEST(FormatMarkdown, NamesTheProgramsEndAndListsLinesWithoutCodeApart) {
    EXPECT_EQ(FormatMarkdown(testing_support::CollectedFixtureReport()),
              "### Changed lines reached: 50.0%\n"
              "\n"
              "**2** of **4** changed lines reached, **2** not reached (run `1f3a9c02`). One tracepoint per changed "
              "block stands for all of the block's lines. The program tests\\.exe \\-\\-filter \\\"a b\\\" crashed "
              "with exception 0xC0000005.\n"
              "\n"
              "| File | Lines | Reached | Not reached | % | Lines not reached |\n"
              "|:-----|------:|--------:|------------:|--:|:------------------|\n"
              "| src/calc\\.cpp | 4 | 2 | 2 | 50.0% | 13, 17 |\n"
              "\n"
              "Changed lines without code in the program, not measured: src/calc\\.cpp 14, 21.\n"
              "\n"
              "Changed lines of files that no loaded module lists, not measured: src/dll/plugin\\.cpp 1-2.\n");
}

// The third test reached nothing, so it is in the list of tests with 0 lines but missing from the
// file's "#1 #2 #4". The expected text also covers the singular "1 changed line" and a test name
// with angle brackets.
TEST(FormatMarkdown, NamesTheTestsAndWhichReachEachFile) {
    const std::string markdown = FormatMarkdown(testing_support::CollectedFixtureReportWithTests());
    EXPECT_NE(markdown.find("**Tests** (4): #1 t\\.exe \\-\\-case=a passed, 2 changed lines; #2 t\\.exe "
                            "\\-\\-case=b passed, 1 changed line; #3 t\\.exe \\-\\-case=&lt;c\\> crashed, 0 changed "
                            "lines; #4 t\\.exe \\-\\-case=d failed, 2 changed lines.\n\n| File"),
              std::string::npos)
        << markdown;
    EXPECT_NE(markdown.find("\nTests that reach each file's changed lines:\n- src/calc\\.cpp: #1 #2 #4\n"),
              std::string::npos)
        << markdown;
}

}  // namespace
}  // namespace report
