/*
 * Checks the text of FormatJson exactly, spaces and line breaks included. Some tests compare the
 * whole output for a fixture or an empty report; the others search for a fragment that spans the
 * joint between two parts, so that a missing or extra comma makes the search fail, and print the
 * whole JSON when it does. Reports come from the shared fixtures, sometimes changed before
 * formatting, or are filled in by hand. A change of layout in FormatJson therefore has to be made
 * here too.
 */
#include "report/json_report.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace report {
namespace {

// A report without a program: no "program", "tests" or "noCode" key may appear, which comparing
// the whole text makes sure of.
TEST(FormatJson, GivesEachFilesLinesHitWithCountsAndLinesNotHit) {
    // Of the paths, backslashes come out doubled in the JSON (four in the literal here), while the
    // ampersand and the UTF-8 bytes pass unchanged. Two of three lines give 66.6, cut and not
    // rounded up to 66.7. The files come out in the order the report holds them, since FormatJson
    // does not sort.
    EXPECT_EQ(
        FormatJson(testing_support::FixtureReport()),
        "{\n"
        "  \"run\": \"1f3a9c02\",\n"
        "  \"onePerBlock\": false,\n"
        "  \"totals\": {\"lines\": 5, \"hit\": 3, \"notHit\": 2, \"percent\": 60.0},\n"
        "  \"files\": [\n"
        "    {\"path\": \"src/missing.cpp\", \"fileName\": \".\\\\src\\\\missing.cpp\", \"lines\": 1, \"hit\": 0, "
        "\"notHit\": 1, \"percent\": 0.0,\n"
        "     \"hitLines\": [],\n"
        "     \"notHitLines\": [4]},\n"
        "    {\"path\": \"src/calc.cpp\", \"fileName\": \".\\\\src\\\\calc.cpp\", \"lines\": 3, \"hit\": 2, "
        "\"notHit\": 1, \"percent\": 66.6,\n"
        "     \"hitLines\": [{\"line\": 10, \"count\": 3}, {\"line\": 12, \"count\": 3}],\n"
        "     \"notHitLines\": [15]},\n"
        "    {\"path\": \"src/R&D/\xE8\xA1\xA8.cpp\", \"fileName\": \".\\\\src\\\\R&D\\\\\xE8\xA1\xA8.cpp\", "
        "\"lines\": 1, \"hit\": 1, \"notHit\": 0, \"percent\": 100.0,\n"
        "     \"hitLines\": [{\"line\": 1, \"count\": 1}],\n"
        "     \"notHitLines\": []}\n"
        "  ],\n"
        "  \"foreignRuns\": [{\"run\": \"0badf00d\", \"messages\": 2}],\n"
        "  \"moreForeignMessages\": 0,\n"
        "  \"unknownMessages\": 2,\n"
        "  \"logs\": [\n"
        "    {\"name\": \"debug_pane_utf8.txt\", \"encoding\": \"UTF-8\", \"messages\": 9, \"foreign\": 2, "
        "\"cut\": true, \"cutMessage\": \"Hitmapper 1f3a9c02#1\"}\n"
        "  ]\n"
        "}\n");
}

// Only the run is set, so this also pins the defaults: with no lines at all the percentage is
// 100.0, and the empty "files" and "logs" lists close on the line that opens them.
TEST(FormatJson, AnEmptyReportIsStillWholeJson) {
    Report report;
    report.runId = "1f3a9c02";
    EXPECT_EQ(FormatJson(report),
              "{\n"
              "  \"run\": \"1f3a9c02\",\n"
              "  \"onePerBlock\": false,\n"
              "  \"totals\": {\"lines\": 0, \"hit\": 0, \"notHit\": 0, \"percent\": 100.0},\n"
              "  \"files\": [],\n"
              "  \"foreignRuns\": [],\n"
              "  \"moreForeignMessages\": 0,\n"
              "  \"unknownMessages\": 0,\n"
              "  \"logs\": []\n"
              "}\n");
}

}  // namespace
}  // namespace report

namespace report {
namespace {

TEST(FormatJson, ListsEveryLineOfAFileApartFromTheNext) {
    // Two or more lines on each list, and two files, two runs and two logs.
    Report report;
    // No program is set, so the output goes from the totals and files straight to the foreign
    // runs.
    report.runId = "1f3a9c02";
    FileReport file;
    file.displayPath = "a.cpp";
    file.path = ".\\a.cpp";
    // The first two numbers are the line and its count: 1 and 5 are hit, 2, 9 and 10 are not. The
    // first line not hit is at index 1, so a separator chosen by index would put a comma at the
    // head of that list.
    file.lines = {
        {1, 2, 1, true, ""}, {2, 0, 2, true, ""}, {5, 7, 3, true, ""}, {9, 0, 4, true, ""}, {10, 0, 5, true, ""}};
    // The totals are set by hand to agree with the lines; FormatJson writes them as given and does
    // not count again.
    file.totals = {5, 2};
    // Both files hold the same lines and differ only in the display path, so one expected text
    // serves for both and what follows it tells the two apart.
    report.files = {file, file};
    report.files[1].displayPath = "b.cpp";
    report.foreignRuns = {{"0badf00d", 1}, {"00c0ffee", 3}};
    report.logs = {{"a.log", LogEncoding::kUtf8, 1, 0, false, ""}, {"b.log", LogEncoding::kCp932, 2, 4, false, ""}};
    const std::string json = FormatJson(report);
    const std::string lists =
        "\"hitLines\": [{\"line\": 1, \"count\": 2}, {\"line\": 5, \"count\": 7}],\n"
        "     \"notHitLines\": [2, 9, 10]}";
    EXPECT_NE(json.find("\"path\": \"a.cpp\""), std::string::npos) << json;
    // The lists of the first file must be followed by a comma and the second file; the next check
    // finds the same lists followed by the closing bracket, with no comma.
    EXPECT_NE(json.find(lists + ",\n    {\"path\": \"b.cpp\""), std::string::npos) << json;
    EXPECT_NE(json.find(lists + "\n  ],\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"foreignRuns\": [{\"run\": \"0badf00d\", \"messages\": 1}, "
                        "{\"run\": \"00c0ffee\", \"messages\": 3}],"),
              std::string::npos)
        << json;
    // The first log ends with an empty cutMessage, so the search covers its end, the comma and the
    // start of the second log.
    EXPECT_NE(json.find("\"cutMessage\": \"\"},\n    {\"name\": \"b.log\""), std::string::npos) << json;
}

// With the collector's hits the program and how it ended are named, and the lines without code
// stand under their own key, out of the files and the totals.
TEST(FormatJson, NamesTheProgramAndListsLinesWithoutCodeUnderTheirOwnKey) {
    EXPECT_EQ(FormatJson(testing_support::CollectedFixtureReport()),
              "{\n"
              "  \"run\": \"1f3a9c02\",\n"
              "  \"onePerBlock\": true,\n"
              "  \"program\": {\"command\": \"tests.exe --filter \\\"a b\\\"\", \"end\": \"crashed\", "
              "\"exception\": \"0xC0000005\", \"mode\": \"count\", \"maxHits\": 1000, \"programSeconds\": 1.500, "
              "\"symbolSeconds\": 0.250, \"collectorSeconds\": 1.750, \"breakpointStops\": 9,\n"
              "    \"noDebugInformation\": [\"helper.dll\"], \"optimised\": [\"fast.dll\"], "
              "\"unmatchedFiles\": [\"src/dll/plugin.cpp\"]},\n"
              "  \"totals\": {\"lines\": 4, \"hit\": 2, \"notHit\": 2, \"percent\": 50.0},\n"
              "  \"files\": [\n"
              "    {\"path\": \"src/calc.cpp\", \"fileName\": \".\\\\src\\\\calc.cpp\", \"lines\": 4, \"hit\": 2, "
              "\"notHit\": 2, \"percent\": 50.0,\n"
              "     \"hitLines\": [{\"line\": 10, \"count\": 1}, {\"line\": 12, \"count\": 7}],\n"
              "     \"notHitLines\": [13, 17]}\n"
              "  ],\n"
              "  \"noCode\": [\n"
              "    {\"path\": \"src/calc.cpp\", \"fileName\": \".\\\\src\\\\calc.cpp\", \"reason\": \"noCodeAtLine\", "
              "\"lines\": [14, 21]},\n"
              "    {\"path\": \"src/dll/plugin.cpp\", \"fileName\": \".\\\\src\\\\dll\\\\plugin.cpp\", "
              "\"reason\": \"fileNotLoaded\", \"lines\": [1, 2]}\n"
              "  ],\n"
              "  \"foreignRuns\": [],\n"
              "  \"moreForeignMessages\": 0,\n"
              "  \"unknownMessages\": 0,\n"
              "  \"logs\": []\n"
              "}\n");
}

// What only some collections have is written only then: files that could be either of several
// files of a module, processes ended with the program, 32-bit modules. Two entries each, so that
// their separators are seen.
TEST(FormatJson, NamesWhatOnlySomeCollectionsHave) {
    Report report = testing_support::CollectedFixtureReport();
    // The second entry has a quote in its name, to see that both the path and the names under
    // "moduleFiles" are escaped. It also has a single module file, against two for the first.
    report.program->ambiguousFiles = {{"util.cpp", {"/b/x/util.cpp", "/b/y/util.cpp"}}, {"a\"b.h", {"/c/a\"b.h"}}};
    report.program->endedWithProgram = {"child.exe", "sleeper.exe"};
    report.program->notSixtyFourBit = {"old.exe", "old.dll"};
    const std::string json = FormatJson(report);
    // The fragment starts at "unmatchedFiles", the last list that is always written, and runs to
    // the brace that closes the program. It so covers the comma in front of each optional list and
    // the order of the three.
    EXPECT_NE(json.find("\"unmatchedFiles\": [\"src/dll/plugin.cpp\"],\n"
                        "    \"ambiguousFiles\": [{\"path\": \"util.cpp\", \"moduleFiles\": [\"/b/x/util.cpp\", "
                        "\"/b/y/util.cpp\"]}, {\"path\": \"a\\\"b.h\", \"moduleFiles\": [\"/c/a\\\"b.h\"]}],\n"
                        "    \"endedWithProgram\": [\"child.exe\", \"sleeper.exe\"],\n"
                        "    \"notSixtyFourBit\": [\"old.exe\", \"old.dll\"]},\n"),
              std::string::npos)
        << json;
}

// The tests of the fixture have no name, so no "name" key is expected. The third crashed and shows
// an exception in place of an exit code. The fragment ends with the "totals" key, which must
// follow the list directly.
TEST(FormatJson, ListsTheTestsAndWhichReachedEachLine) {
    const std::string json = FormatJson(testing_support::CollectedFixtureReportWithTests());
    EXPECT_NE(json.find("  \"tests\": [\n"
                        "    {\"id\": 1, \"command\": \"t.exe --case=a\", \"result\": \"passed\", \"exitCode\": 0, "
                        "\"seconds\": 0.500, \"linesReached\": 2},\n"
                        "    {\"id\": 2, \"command\": \"t.exe --case=b\", \"result\": \"passed\", \"exitCode\": 0, "
                        "\"seconds\": 0.250, \"linesReached\": 1},\n"
                        "    {\"id\": 3, \"command\": \"t.exe --case=<c>\", \"result\": \"crashed\", "
                        "\"exception\": \"0xC0000005\", \"seconds\": 0.125, \"linesReached\": 0},\n"
                        "    {\"id\": 4, \"command\": \"t.exe --case=d\", \"result\": \"failed\", \"exitCode\": 3, "
                        "\"seconds\": 1.000, \"linesReached\": 2}\n"
                        "  ],\n"
                        "  \"totals\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"hitLines\": [{\"line\": 10, \"count\": 1, \"tests\": [1, 4]}, "
                        "{\"line\": 12, \"count\": 7, \"tests\": [1, 2, 4]}]"),
              std::string::npos)
        << json;
}

// With one test, the lines name no tests: they would all name the one.
TEST(FormatJson, OneTestIsListedAndTheLinesStayAsTheyWere) {
    report::CollectedHits hits = testing_support::CollectedFixtureHits();
    hits.lines[{".\\src\\calc.cpp", 10}].tests = {0};
    hits.tests.emplace_back();
    // Only the command is set; the result, exit code and seconds expected below are what a test
    // left at its defaults gives.
    hits.tests.back().command = "tests.exe";
    const std::string json = FormatJson(MakeCollectedReport(testing_support::CollectedFixtureManifest(), hits,
                                                            std::nullopt, testing_support::CollectedFixtureMeasured));
    EXPECT_NE(json.find("\"tests\": [\n    {\"id\": 1, \"command\": \"tests.exe\", \"result\": \"passed\", "
                        "\"exitCode\": 0, \"seconds\": 0.000, \"linesReached\": 1}\n  ],"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"hitLines\": [{\"line\": 10, \"count\": 1}, {\"line\": 12, \"count\": 7}]"),
              std::string::npos)
        << json;
}

// The module and file lists of the program, with more than one name each, and two files without
// code: every name stands apart from the next.
TEST(FormatJson, ListsEveryModuleAndFileOfTheProgramApartFromTheNext) {
    Report report = testing_support::CollectedFixtureReport();
    // Three names, so that one stands between two others, with a separator on either side.
    report.program->noDebugInformation = {"helper.dll", "plain.dll", "third.dll"};
    report.program->optimised = {"fast.dll", "faster.dll"};
    report.program->unmatchedFiles = {"src/dll/plugin.cpp", "src/gone.cpp"};
    const std::string json = FormatJson(report);
    // The program closes right after "unmatchedFiles", as the fixture has none of the optional
    // lists.
    EXPECT_NE(json.find("    \"noDebugInformation\": [\"helper.dll\", \"plain.dll\", \"third.dll\"], "
                        "\"optimised\": [\"fast.dll\", \"faster.dll\"], "
                        "\"unmatchedFiles\": [\"src/dll/plugin.cpp\", \"src/gone.cpp\"]},\n"),
              std::string::npos)
        << json;
}

// Each way a program ends, as the JSON names it.
TEST(FormatJson, NamesEachWayTheProgramEnded) {
    // The last field is the text expected between the command and "programSeconds". The exit code
    // shows only for the program that exited. Only the stopped one is in count mode, so it alone
    // has "maxHits", which is 0 as nothing sets it.
    struct Row {
        const char* name;
        ProgramRun::End end;
        std::uint32_t exitCode;
        bool count;
        const char* says;
    } rows[] = {
        {"exited", ProgramRun::End::kExited, 3, false, "\"end\": \"exited\", \"exitCode\": 3, \"mode\": \"oneShot\", "},
        {"timed out", ProgramRun::End::kTimedOut, 0, false, "\"end\": \"timedOut\", \"mode\": \"oneShot\", "},
        {"stopped", ProgramRun::End::kStopped, 0, true, "\"end\": \"stopped\", \"mode\": \"count\", \"maxHits\": 0, "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Report report;
        // The program has to be created before its fields are set; what is not set below keeps its
        // default, such as the 0.000 seconds searched for.
        report.program.emplace();
        report.program->command = "t.exe";
        report.program->end = row.end;
        report.program->exitCode = row.exitCode;
        report.program->count = row.count;
        const std::string json = FormatJson(report);
        // The search is held at both ends, by the command and by "programSeconds", so a key too
        // many between them, such as an exception, fails it as well.
        EXPECT_NE(json.find("{\"command\": \"t.exe\", " + std::string(row.says) + "\"programSeconds\": 0.000"),
                  std::string::npos)
            << json;
        // A report with a program writes "noCode" even when there is nothing to list.
        EXPECT_NE(json.find("  \"noCode\": [],\n"), std::string::npos) << json;
    }
}

}  // namespace
}  // namespace report
