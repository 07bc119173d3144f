#include "report/summary.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace report {
namespace {

TEST(FormatSummary, NamesTheTotalsTheLogsAndWhatWasNotCounted) {
    EXPECT_EQ(FormatSummary(testing_support::FixtureReport()),
              "Run 1f3a9c02: 3 of 5 changed lines reached (60.0%), 2 not reached, in 3 files.\n"
              "Log debug_pane_utf8.txt (UTF-8): 9 hits of the run, 2 lines of other runs. Its last line is cut off; "
              "not counted: Hitmapper 1f3a9c02#1.\n"
              "Lines of other runs, not counted: 0badf00d (2).\n"
              "Hits naming no tracepoint of the breakpoint file, not counted: 2.\n");
}

TEST(FormatSummary, NamesTheOtherRunsThatCouldHaveWrittenTheFile) {
    Report report;
    report.runId = "1f3a9c02";
    report.otherCandidates = {"0badf00d"};
    report.foreignRuns = {{"0badf00d", 4}};
    report.moreForeignMessages = 3;
    report.logs.push_back({"a.log", LogEncoding::kUtf16Le, 0, 7, false, ""});
    EXPECT_EQ(FormatSummary(report),
              "Run 1f3a9c02: 0 of 0 changed lines reached (100.0%), 0 not reached, in 0 files.\n"
              "Log a.log (UTF-16 LE): 0 hits of the run, 7 lines of other runs.\n"
              "Lines of other runs, not counted: 0badf00d (4), more runs (3).\n"
              "Other runs whose tracepoints also sit at their numbers (name one to report it instead): 0badf00d.\n");
}

}  // namespace
}  // namespace report
