#include "report/report.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace report {
namespace {

// A file's lines as "line:count" ("+" marks a line that another line's tracepoint stands for).
std::string Lines(const FileReport& file) {
    // A space goes in only between entries, so a file without lines gives an empty string. Lines
    // with own false get the "+".
    std::string text;
    for (const ReportLine& line : file.lines) {
        if (!text.empty()) text += ' ';
        text += std::to_string(line.line) + ":" + std::to_string(line.count) + (line.own ? "" : "+");
    }
    return text;
}

Tracepoint Point(std::uint32_t number, const char* fileName, std::int32_t start, std::int32_t end) {
    Tracepoint tracepoint;
    tracepoint.number = number;
    tracepoint.fileName = fileName;
    tracepoint.path = fileName;
    tracepoint.startLine = start;
    tracepoint.endLine = end;
    return tracepoint;
}

// The order follows the share of lines hit: 0 of 1, then 2 of 3, then 1 of 1.
TEST(MakeReport, GivesEachFilesLinesInEditorNumbersWorstFileFirst) {
    Report report = testing_support::FixtureReport();
    EXPECT_EQ(report.runId, "1f3a9c02");
    EXPECT_FALSE(report.onePerBlock);
    ASSERT_EQ(report.files.size(), 3u);
    EXPECT_EQ(report.files[0].displayPath, "src/missing.cpp");
    EXPECT_EQ(Lines(report.files[0]), "4:0");
    EXPECT_EQ(report.files[1].displayPath, "src/calc.cpp");
    EXPECT_EQ(report.files[1].path, ".\\src\\calc.cpp");
    EXPECT_EQ(Lines(report.files[1]), "10:3 12:3 15:0");
    // The display path is decoded and has forward slashes, while fileName keeps the stored text
    // with its backslashes and the &amp; entity.
    EXPECT_EQ(report.files[2].displayPath, "src/R&D/\xE8\xA1\xA8.cpp");
    EXPECT_EQ(report.files[2].fileName, ".\\src\\R&amp;D\\\xE8\xA1\xA8.cpp");
    EXPECT_EQ(Lines(report.files[2]), "1:1");
    // 1 + 3 + 1 lines. A line hit three times still adds only one to the lines hit, so hit is 0 +
    // 2 + 1.
    EXPECT_EQ(report.totals.lines, 5u);
    EXPECT_EQ(report.totals.hit, 3u);
    EXPECT_EQ(report.files[1].totals.lines, 3u);
    EXPECT_EQ(report.files[1].totals.hit, 2u);
    // #7 (a plain breakpoint's position) and #12 (past the file) are the run's, naming no tracepoint.
    EXPECT_EQ(report.unknownMessages, 2u);
    ASSERT_EQ(report.foreignRuns.size(), 1u);
    EXPECT_EQ(report.foreignRuns[0].runId, "0badf00d");
    ASSERT_EQ(report.otherRuns.size(), 1u);
    EXPECT_EQ(report.userTracepoints, 1u);
}

TEST(MakeReport, ABlocksTracepointStandsForItsLines) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints = {Point(1, ".\\a.cpp", 4, 6), Point(2, ".\\a.cpp", 6, 6), Point(3, ".\\a.cpp", 9, 9),
                            Point(4, ".\\b.cpp", 0, 1)};
    HitCounts counts;
    // #1 was hit 5 times and #3 twice; #2 and #4 were never hit.
    counts.hits = {0, 5, 0, 2, 0};
    struct Row {
        const char* name;
        // Without a value MakeReport decides by itself whether a tracepoint stands for its whole
        // block; taken is the choice it must then report.
        std::optional<bool> onePerBlock;
        bool taken;
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        // Line 7 is #1's block's last line and #2's own: its own tracepoint wins.
        {"inferred from a tracepoint that spans lines", std::nullopt, true, "5:5 6:5+ 7:0 10:2", "1:0 2:0+"},
        {"asked for", true, true, "5:5 6:5+ 7:0 10:2", "1:0 2:0+"},
        {"turned off: start lines only", false, false, "5:5 7:0 10:2", "1:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Report report = MakeReport(manifest, counts, row.onePerBlock);
        EXPECT_EQ(report.onePerBlock, row.taken);
        ASSERT_EQ(report.files.size(), 2u);
        // The file without hits comes first in each row, as the other has 3 of 4 lines hit, or 2
        // of 3 with blocks off. So files[0] is compared with b and files[1] with a.
        EXPECT_EQ(report.files[0].displayPath, "b.cpp");  // no line hit
        EXPECT_EQ(Lines(report.files[0]), row.b);
        EXPECT_EQ(Lines(report.files[1]), row.a);
    }
}

TEST(MakeReport, ALineOfTwoBlocksTakesTheHigherCount) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints = {Point(1, "a.cpp", 0, 3), Point(2, "a.cpp", 2, 4), Point(3, "a.cpp", 1, 2)};
    HitCounts counts;
    counts.hits = {0, 1, 4, 0};
    Report report = MakeReport(manifest, counts, true);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(Lines(report.files[0]), "1:1 2:0 3:4 4:4+ 5:4+");
}

TEST(MakeReport, OrdersFilesByShareHitThenByLinesNotHit) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    HitCounts counts;
    // The filler for number 0 keeps the later push_back calls in step: the count of tracepoint n
    // lands at index n.
    counts.hits = {0};
    // name: lines hit and not hit
    struct File {
        const char* name;
        int hit;
        int notHit;
    };
    // Three files have half their lines hit. bighalf.cpp leads them with 3 lines not hit against
    // 1; b.cpp and half.cpp tie on that too and come out by name, although b.cpp is given last.
    const File files[] = {{"half.cpp", 1, 1}, {"all.cpp", 2, 0},       {"third.cpp", 1, 2}, {"bighalf.cpp", 3, 3},
                          {"none.cpp", 0, 1}, {"twothirds.cpp", 2, 1}, {"b.cpp", 1, 1}};
    std::uint32_t number = 0;
    for (const File& file : files) {
        // One tracepoint for each line, the first ones hit once and the rest not at all.
        for (int line = 0; line < file.hit + file.notHit; ++line) {
            manifest.tracepoints.push_back(Point(++number, file.name, line, line));
            counts.hits.push_back(line < file.hit ? 1 : 0);
        }
    }
    Report report = MakeReport(manifest, counts);
    std::vector<std::string> order;
    for (const FileReport& file : report.files) order.push_back(file.displayPath);
    EXPECT_EQ(order, (std::vector<std::string>{"none.cpp", "third.cpp", "bighalf.cpp", "b.cpp", "half.cpp",
                                               "twothirds.cpp", "all.cpp"}));
}

// Files the caller does not measure are left out of the share and listed apart with their lines;
// hits of their tracepoints name a tracepoint of the file and are not "unknown".
TEST(MakeReport, FilesNotMeasuredAreLeftOutOfTheShareAndListed) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints = {Point(1, ".\\CMakeLists.txt", 0, 0), Point(2, ".\\a.cpp", 3, 3),
                            Point(3, ".\\CMakeLists.txt", 5, 7), Point(4, ".\\doc\\x.md", 1, 1),
                            Point(5, ".\\a.cpp", 4, 4)};
    HitCounts counts;
    // #3 has 4 hits but lies in a file that is left out, so they must show neither in the totals
    // nor as unknown.
    counts.hits = {0, 0, 1, 4, 0, 0};
    // The filter is given the path as stored, with ".\" and backslashes, not the display path.
    auto measured = [](const std::string& path) {
        if (path == ".\\a.cpp") return LeftOutReason::kMeasured;
        return path == ".\\doc\\x.md" ? LeftOutReason::kByPattern : LeftOutReason::kNotCode;
    };
    Report report = MakeReport(manifest, counts, true, measured);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(Lines(report.files[0]), "4:1 5:0");
    EXPECT_EQ(report.totals.lines, 2u);
    EXPECT_EQ(report.totals.hit, 1u);
    EXPECT_EQ(report.unknownMessages, 0u);
    ASSERT_EQ(report.leftOut.size(), 2u);
    EXPECT_EQ(report.leftOut[0].displayPath, "CMakeLists.txt");
    EXPECT_EQ(report.leftOut[0].lines, 4u);  // line 0 and the block of lines 5 to 7
    EXPECT_EQ(report.leftOut[0].reason, LeftOutReason::kNotCode);
    EXPECT_EQ(report.leftOut[1].displayPath, "doc/x.md");
    EXPECT_EQ(report.leftOut[1].lines, 1u);
    EXPECT_EQ(report.leftOut[1].reason, LeftOutReason::kByPattern);
    // Without a filter every file is measured.
    EXPECT_EQ(MakeReport(manifest, counts, true).totals.lines, 7u);
}

// The lines the collector is asked for are the lines the report of the same tracepoints shows.
TEST(MeasuredLines, ListsEachLineATracepointStandsForOnceFilesInOrderOfTheirFirstTracepoint) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints = {Point(1, ".\\b.cpp", 5, 5), Point(2, ".\\a.cpp", 2, 4), Point(3, ".\\doc.md", 0, 0),
                            Point(4, ".\\b.cpp", 0, 0), Point(5, ".\\a.cpp", 3, 6), Point(6, ".\\b.cpp", 5, 5)};
    auto notMarkdown = [](const std::string& path) {
        return path == ".\\doc.md" ? LeftOutReason::kNotCode : LeftOutReason::kMeasured;
    };
    struct Row {
        const char* name;
        std::optional<bool> onePerBlock;
        // An empty MeasuredFile filters nothing, so doc.md stays in.
        MeasuredFile measured;
        const char* lines;  // "path:line" by the reference reading of the tracepoints above
    } rows[] = {
        // Blocks overlap in a.cpp (3-5 and 4-7): each line once; b.cpp's line 6 twice: once.
        {"blocks inferred", std::nullopt, MeasuredFile(),
         ".\\b.cpp:1 .\\b.cpp:6 .\\a.cpp:3 .\\a.cpp:4 .\\a.cpp:5 .\\a.cpp:6 .\\a.cpp:7 .\\doc.md:1"},
        {"blocks turned off", false, MeasuredFile(), ".\\b.cpp:1 .\\b.cpp:6 .\\a.cpp:3 .\\a.cpp:4 .\\doc.md:1"},
        {"a file left out", std::nullopt, notMarkdown,
         ".\\b.cpp:1 .\\b.cpp:6 .\\a.cpp:3 .\\a.cpp:4 .\\a.cpp:5 .\\a.cpp:6 .\\a.cpp:7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text;
        // The lines are joined in the order returned, so the comparison checks order and
        // duplicates as well as content.
        for (const MeasuredLine& line : MeasuredLines(manifest, row.onePerBlock, row.measured)) {
            text += (text.empty() ? "" : " ") + line.path + ":" + std::to_string(line.line);
        }
        EXPECT_EQ(text, row.lines);
    }
}

// Each line counts as the collector saw it; a line without code leaves the file and the share and
// is listed apart by reason; a file whose lines all lack code is not among the files.
TEST(MakeCollectedReport, CountsEachLineAsTheCollectorSawItAndListsLinesWithoutCodeApart) {
    Report report = testing_support::CollectedFixtureReport();
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files[0].displayPath, "src/calc.cpp");
    EXPECT_EQ(Lines(report.files[0]), "10:1 12:7 13:0+ 17:0");
    EXPECT_EQ(report.totals.lines, 4u);
    EXPECT_EQ(report.totals.hit, 2u);
    struct Row {
        const char* path;
        NoCodeReason reason;
        std::vector<std::int32_t> lines;
    } rows[] = {
        {"src/calc.cpp", NoCodeReason::kNoCodeAtLine, {14, 21}},
        {"src/dll/plugin.cpp", NoCodeReason::kFileNotLoaded, {1, 2}},
    };
    // This must stop the test on a mismatch, because the loop below indexes noCode by the rows.
    ASSERT_EQ(report.noCode.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].path);
        EXPECT_EQ(report.noCode[i].displayPath, rows[i].path);
        EXPECT_EQ(report.noCode[i].reason, rows[i].reason);
        EXPECT_EQ(report.noCode[i].lines, rows[i].lines);
    }
    ASSERT_EQ(report.leftOut.size(), 1u);
    EXPECT_EQ(report.leftOut[0].displayPath, "README.md");
    // Stops the test before the optional is dereferenced.
    ASSERT_TRUE(report.program.has_value());
    EXPECT_EQ(report.program->exception, 0xC0000005u);
    // The per-tracepoint counts have no say: nothing is unknown.
    EXPECT_EQ(report.unknownMessages, 0u);
    // Without the collector no line lacks code and no program is named.
    Report plain = MakeReport(testing_support::CollectedFixtureManifest(), HitCounts(), std::nullopt,
                              testing_support::CollectedFixtureMeasured);
    EXPECT_TRUE(plain.noCode.empty());
    EXPECT_FALSE(plain.program.has_value());
    EXPECT_EQ(plain.totals.lines, 8u);
}

// The comparison is strict: 3 of 4 is exactly 75%, which passes a gate of 75 and fails one of
// 75.1. A report without lines passes even a gate of 100.
TEST(BelowGate, IsFewerThanThePercentageNeverForNoLines) {
    struct Row {
        const char* name;
        std::uint64_t hit;
        std::uint64_t lines;
        double percent;
        bool below;
    } rows[] = {
        {"exactly at the gate", 3, 4, 75, false},   {"just under", 3, 4, 75.1, true},
        {"all hit, a hundred", 5, 5, 100, false},   {"no lines", 0, 0, 100, false},
        {"none hit, zero", 0, 5, 0, false},         {"a third against 33.3", 1, 3, 33.3, false},
        {"a third against 33.4", 1, 3, 33.4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The totals take the lines first and the hits second, the reverse of the row's order.
        EXPECT_EQ(BelowGate({row.lines, row.hit}, row.percent), row.below);
    }
}

// Rounding down keeps "100.0" for reports with every line hit: 1999 of 2000 is 99.95% and must
// show as 99.9. No lines at all also reads 100.0, in keeping with BelowGate.
TEST(PercentText, RoundsDownToATenth) {
    struct Row {
        std::uint64_t hit;
        std::uint64_t lines;
        const char* text;
    };
    const Row rows[] = {{0, 0, "100.0"}, {0, 7, "0.0"},        {1, 3, "33.3"},  {2, 3, "66.6"},
                        {3, 4, "75.0"},  {1999, 2000, "99.9"}, {7, 7, "100.0"}, {1, 1000, "0.1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.hit) + "/" + std::to_string(row.lines));
        EXPECT_EQ(PercentText({row.lines, row.hit}), row.text);
    }
}

}  // namespace
}  // namespace report
