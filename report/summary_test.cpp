/*
 * Compares the summary's text word for word, so wording, order, plurals and the absence of empty
 * sections are all checked together. Some tests take a whole report from the shared fixtures;
 * others fill a Report by hand with just the fields whose sentences they look at, leaving the rest
 * at their defaults. Where only part of the text matters, it is cut out by searching for a known
 * beginning.
 */
#include "report/summary.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace report {
namespace {

// The report has no program, so the logs follow the heading directly. The message cut off at "#1"
// is not counted: it could be the beginning of a longer number such as #12.
TEST(FormatSummary, NamesTheTotalsTheLogsAndWhatWasNotCounted) {
    EXPECT_EQ(FormatSummary(testing_support::FixtureReport()),
              "Run 1f3a9c02: 3 of 5 changed lines reached (60.0%), 2 not reached, in 3 files.\n"
              "Log debug_pane_utf8.txt (UTF-8): 9 hits of the run, 2 lines of other runs. Its last line is cut off; "
              "not counted: Hitmapper 1f3a9c02#1.\n"
              "Lines of other runs, not counted: 0badf00d (2).\n"
              "Hits naming no tracepoint of the breakpoint file, not counted: 2.\n"
              "The breakpoint file does not record the run that wrote it: measured the run whose tracepoints all "
              "sit at their numbers.\n"
              "Tracepoints of other runs in the breakpoint file, not measured: 0badf00d (1).\n");
}

TEST(FormatSummary, NamesTheOtherRunsThatCouldHaveWrittenTheFile) {
    Report report;
    report.runId = "1f3a9c02";
    report.otherCandidates = {"0badf00d"};
    // The 4 lines of the named run and the 3 of further runs make up the 7 foreign lines given for
    // the log below.
    report.foreignRuns = {{"0badf00d", 4}};
    report.moreForeignMessages = 3;
    // The fields are name, encoding, hits of the run, lines of other runs, whether the last line
    // is cut, and the message lost by the cut.
    report.logs.push_back({"a.log", LogEncoding::kUtf16Le, 0, 7, false, ""});
    // A report without lines reads 100.0%. The sentence on how the run was chosen is absent, since
    // runChoice was left at its default.
    EXPECT_EQ(FormatSummary(report),
              "Run 1f3a9c02: 0 of 0 changed lines reached (100.0%), 0 not reached, in 0 files.\n"
              "Log a.log (UTF-16 LE): 0 hits of the run, 7 lines of other runs.\n"
              "Lines of other runs, not counted: 0badf00d (4), more runs (3).\n"
              "Other runs whose tracepoints also sit at their numbers (name one to report it instead): 0badf00d.\n");
}

// The run measured and every other run of the file are named, with how the run was taken when the
// file does not record its writer; files left out and sources not read are named with the reason.
TEST(FormatSummary, NamesTheOtherRunsOfTheFileAndWhatWasLeftOut) {
    Report report;
    report.runId = "1f3a9c02";
    report.runChoice = RunChoice::kPlaced;
    report.otherRuns = {{"0badf00d", 3}, {"22222222", 1}};
    // The two reasons alternate here, so the expected text shows that files are grouped by reason
    // and keep their order within a group. The count of 1 checks the singular "line".
    report.leftOut = {{"CMakeLists.txt", 495, LeftOutReason::kNotCode},
                      {"gen/x.cpp", 1, LeftOutReason::kByPattern},
                      {"README.md", 231, LeftOutReason::kNotCode}};
    report.notRead = {"C:/Windows/win.ini", "//host/share/a.cpp"};
    EXPECT_EQ(FormatSummary(report),
              "Run 1f3a9c02: 0 of 0 changed lines reached (100.0%), 0 not reached, in 0 files.\n"
              "The breakpoint file does not record the run that wrote it: measured the run whose tracepoints all sit "
              "at their numbers.\n"
              "Tracepoints of other runs in the breakpoint file, not measured: 0badf00d (3), 22222222 (1).\n"
              "Not measured, no language known as code (a --files pattern that names them measures them): "
              "CMakeLists.txt (495 lines), README.md (231 lines).\n"
              "Not measured, left out by --files or --exclude: gen/x.cpp (1 line).\n"
              "Sources outside the solution folder, not read: C:/Windows/win.ini, //host/share/a.cpp.\n");
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// The three rows tell apart a cut that lost nothing, a cut that lost a message and no cut at all.
// They also cover the singular and plural of hits and the names of three encodings.
TEST(FormatSummary, SaysWhatACutLastLineCostWhenItCutAMessageAndWhenNot) {
    struct Row {
        const char* name;
        LogResult log;
        const char* line;
    };
    const Row rows[] = {
        {"cut after a message had ended",
         {"a.log", LogEncoding::kUtf8, 1, 0, true, ""},
         "Log a.log (UTF-8): 1 hit of the run. Its last line is cut off.\n"},
        {"cut inside a message",
         {"b.log", LogEncoding::kCp932, 2, 0, true, "Hitmapper 1f3a9c02#4"},
         "Log b.log (code page 932): 2 hits of the run. Its last line is cut off; not counted: Hitmapper "
         "1f3a9c02#4.\n"},
        {"not cut",
         {"c.log", LogEncoding::kUtf8Bom, 0, 1, false, ""},
         "Log c.log (UTF-8 with byte-order mark): 0 hits of the run, 1 line of other runs.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Report report;
        report.runId = "1f3a9c02";
        report.logs.push_back(row.log);
        const std::string summary = FormatSummary(report);
        // The log's line starts after the heading, which does not contain "Log ".
        const std::size_t at = summary.find("Log ");
        // Without this stop, substr would throw when the text is not found.
        ASSERT_NE(at, std::string::npos) << summary;
        // Takes the text from the log's name up to and including its line feed; the + 1 keeps the
        // line feed, which the expected lines also have.
        EXPECT_EQ(summary.substr(at, summary.find('\n', at) + 1 - at), row.line);
    }
}

// The 0.250 s of loading are part of the 1.500 s the program ran, while 1.750 s is the time in
// all. README.md shows that files left out are still named, unlike lines without code.
TEST(FormatSummary, NamesTheProgramItsTimesAndCountsTheLinesWithoutCode) {
    // The lines left out are counted, not listed: the documents list them.
    EXPECT_EQ(FormatSummary(testing_support::CollectedFixtureReport()),
              "Run 1f3a9c02: 2 of 4 changed lines reached (50.0%), 2 not reached, in 1 file.\n"
              "Program tests.exe --filter \"a b\" crashed with exception 0xC0000005; it ran 1.500 s under the "
              "collector (0.250 s of it loading debug information, 9 stops at its breakpoints), 1.750 s in all, "
              "counting up to 1000 hits.\n"
              "Not measured: 2 lines without code in 1 file; 2 lines of 1 file no loaded module lists.\n"
              "Modules without usable debug information: helper.dll.\n"
              "Optimised modules (their lines may map to no code or be merged): fast.dll.\n"
              "Not measured, no language known as code (a --files pattern that names them measures them): "
              "README.md (1 line).\n");
}

TEST(FormatSummary, CountsTheTestsByHowTheyEnded) {
    const std::string summary = FormatSummary(testing_support::CollectedFixtureReportWithTests());
    // The results add up to the total, 2 + 1 + 1 = 4, and those no test had, such as timedOut, are
    // not named. The line feeds on both sides make sure this is a whole line.
    EXPECT_NE(summary.find("\nTests: 4, 2 passed, 1 failed, 1 crashed.\n"), std::string::npos) << summary;
    // One test is the program itself: nothing to count.
    EXPECT_EQ(FormatSummary(testing_support::CollectedFixtureReport()).find("Tests:"), std::string::npos);
}

TEST(FormatSummary, NamesWhatOnlySomeCollectionsHave) {
    Report report = testing_support::CollectedFixtureReport();
    // A reference into the report's optional, so the changes below reach the text formatted later.
    ProgramRun& program = *report.program;
    // Emptied lists must leave no caption behind. They would otherwise show up in the end of the
    // text compared below.
    program.noDebugInformation.clear();
    program.optimised.clear();
    report.leftOut.clear();
    // Two files without code of each reason, a line each or more.
    report.noCode = {{"a.cpp", ".\\a.cpp", NoCodeReason::kNoCodeAtLine, {1}},
                     {"b.cpp", ".\\b.cpp", NoCodeReason::kNoCodeAtLine, {2, 3, 4}},
                     {"c.cpp", ".\\c.cpp", NoCodeReason::kFileNotLoaded, {5}}};
    program.ambiguousFiles = {{"util.cpp", {"/b/x/util.cpp", "/b/y/util.cpp"}}};
    // The same name twice stands for two entries, and the summary must not merge them.
    program.endedWithProgram = {"child.exe", "child.exe"};
    program.notSixtyFourBit = {"old.exe"};
    program.systemModulesSkipped = 12;
    const std::string summary = FormatSummary(report);
    // Compares everything from the first "Not measured" to the end, so any unexpected later
    // section fails the test. The heading and the program's line come before it and are left to
    // the other tests.
    EXPECT_EQ(summary.substr(summary.find("Not measured")),
              "Not measured: 4 lines without code in 2 files; 1 line of 1 file no loaded module lists.\n"
              "Could be either of several files of a module, not measured: util.cpp (/b/x/util.cpp, "
              "/b/y/util.cpp).\n"
              "Still running when the program ended, ended with it: child.exe, child.exe.\n"
              "Modules of 32-bit processes, not measured: old.exe.\n"
              "System modules, their debug information not read: 12.\n");
}

}  // namespace
}  // namespace report
