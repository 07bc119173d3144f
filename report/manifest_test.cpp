#include "report/manifest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/tracepoint.h"
#include "report/ui_texts.h"
#include "testing/test_data.h"

namespace report {
namespace {

// A breakpoint on a line of a file; a tracepoint when message is not empty.
BreakpointXMLData Record(const char* fileName, int line, const std::string& message) {
    BreakpointXMLData data;
    data.Version = "15";
    data.TextPosition.FileName = fileName;
    data.TextPosition.startLine = std::to_string(line);
    data.TextPosition.EndLine = std::to_string(line);
    data.DataCount = "4";
    data.IsTracepointActive = "0";
    data.IsBreakWhenHit = "1";
    data.Labels = "changed";
    if (!message.empty()) MakeTracepoint(data, message);
    return data;
}

BreakpointXMLData Ours(const char* run, std::uint32_t number, int line = 0) {
    return Record(".\\a.cpp", line, TracepointMessage(run, number));
}

std::vector<std::uint32_t> Numbers(const Manifest& manifest) {
    std::vector<std::uint32_t> numbers;
    for (const Tracepoint& tracepoint : manifest.tracepoints) numbers.push_back(tracepoint.number);
    return numbers;
}

TEST(MakeManifest, TakesTheRunThatWroteTheFixtures) {
    for (const char* name : {"trace_breakpoints_v15.xml", "trace_breakpoints_v65536.xml"}) {
        SCOPED_TRACE(name);
        std::vector<BreakpointXMLData> records;
        ASSERT_TRUE(ParseBreakpointXML(testing_support::ReadTestData(name), records));
        ASSERT_EQ(records.size(), 8u);
        Manifest manifest;
        ASSERT_EQ(MakeManifest(records, "", manifest), "");
        EXPECT_EQ(manifest.runId, "1f3a9c02");
        EXPECT_EQ(Numbers(manifest), (std::vector<std::uint32_t>{1, 3, 4, 6, 8}));
        // The carried-over tracepoint of 0badf00d and the user's own are not measured.
        ASSERT_EQ(manifest.otherRuns.size(), 1u);
        EXPECT_EQ(manifest.otherRuns[0].runId, "0badf00d");
        EXPECT_EQ(manifest.otherRuns[0].tracepoints, 1u);
        EXPECT_TRUE(manifest.otherCandidates.empty());
        EXPECT_EQ(manifest.userTracepoints, 1u);

        const Tracepoint& fourth = manifest.tracepoints[2];
        EXPECT_EQ(fourth.fileName, ".\\src\\R&amp;D\\\xE8\xA1\xA8.cpp");
        EXPECT_EQ(fourth.path, ".\\src\\R&D\\\xE8\xA1\xA8.cpp");
        EXPECT_EQ(fourth.startLine, 0);
        EXPECT_EQ(fourth.endLine, 0);
        EXPECT_EQ(fourth.label, "changed <new>");
        EXPECT_EQ(fourth.message, "Hitmapper 1f3a9c02#4");
        EXPECT_EQ(manifest.tracepoints[4].path, ".\\src\\calc.cpp");
        EXPECT_EQ(manifest.tracepoints[4].startLine, 14);
    }
}

TEST(MakeManifest, TakesTheRunWhoseTracepointsSitAtTheirNumbers) {
    struct Row {
        const char* name;
        std::vector<BreakpointXMLData> records;
        const char* runId;  // asked for; "" to infer
        std::string error;
        std::string run;
        std::vector<std::uint32_t> numbers;
        std::vector<std::string> candidates;  // other runs that could have written the file
    };
    const Row rows[] = {
        {"no breakpoints", {}, "", kNotTraceFile, "", {}, {}},
        {"plain breakpoints only",
         {Record(".\\a.cpp", 1, ""), Record(".\\a.cpp", 2, "")},
         "",
         kNotTraceFile,
         "",
         {},
         {}},
        {"the user's tracepoints only",
         {Record(".\\a.cpp", 1, "x = {x}"), Record(".\\a.cpp", 2, "Hitmapper 1f3a9c02#2 and more")},
         "",
         kNotTraceFile,
         "",
         {},
         {}},
        {"tracepoints of earlier runs only: none at its number",
         {Ours("0badf00d", 2), Ours("0badf00d", 1), Ours("11111111", 9)},
         "",
         kNoOwnRun,
         "",
         {},
         {}},
        {"one run in place among others",
         {Ours("0badf00d", 5), Ours("1f3a9c02", 2), Record(".\\a.cpp", 3, ""), Ours("1f3a9c02", 4)},
         "",
         "",
         "1f3a9c02",
         {2, 4},
         {}},
        {"a run with one tracepoint out of place cannot have written the file",
         {Ours("1f3a9c02", 1), Ours("0badf00d", 2), Ours("1f3a9c02", 4)},
         "",
         "",
         "0badf00d",
         {2},
         {}},
        // An earlier run's tracepoints kept their places before the new ones: the later run wrote
        // the file, and the earlier one is named as a possibility.
        {"two runs in place: the one with the latest tracepoint",
         {Ours("0badf00d", 1), Ours("0badf00d", 2), Ours("1f3a9c02", 3), Ours("1f3a9c02", 4)},
         "",
         "",
         "1f3a9c02",
         {3, 4},
         {"0badf00d"}},
        // Interleaved runs: the one whose tracepoint stands last wrote the file, whichever run
        // appeared first or has more tracepoints.
        {"two runs in place, interleaved: the earlier-seen run has the latest tracepoint",
         {Ours("1f3a9c02", 1), Ours("0badf00d", 2), Ours("0badf00d", 3), Ours("1f3a9c02", 4)},
         "",
         "",
         "1f3a9c02",
         {1, 4},
         {"0badf00d"}},
        {"two runs in place, interleaved: the later-seen run has the latest tracepoint",
         {Ours("0badf00d", 1), Ours("1f3a9c02", 2), Ours("0badf00d", 3), Ours("0badf00d", 4), Ours("1f3a9c02", 5)},
         "",
         "",
         "1f3a9c02",
         {2, 5},
         {"0badf00d"}},
        {"three runs in place, interleaved",
         {Ours("22222222", 1), Ours("0badf00d", 2), Ours("1f3a9c02", 3), Ours("22222222", 4), Ours("0badf00d", 5)},
         "",
         "",
         "0badf00d",
         {2, 5},
         {"22222222", "1f3a9c02"}},
        {"a named run, in place or not",
         {Ours("0badf00d", 7), Ours("1f3a9c02", 2)},
         "0badf00d",
         "",
         "0badf00d",
         {7},
         {}},
        {"a named run the file does not have",
         {Ours("1f3a9c02", 1)},
         "0badf00d",
         std::string(kRunNotInFile) + "0badf00d",
         "",
         {},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Manifest manifest;
        EXPECT_EQ(MakeManifest(row.records, row.runId, manifest), row.error);
        if (!row.error.empty()) continue;
        EXPECT_EQ(manifest.runId, row.run);
        EXPECT_EQ(Numbers(manifest), row.numbers);
        EXPECT_EQ(manifest.otherCandidates, row.candidates);
    }
}

// The file's record of the run that wrote it decides, wherever that run's tracepoints stand and
// whichever other run's tracepoints sit at their numbers; a named run still wins over it.
TEST(MakeManifest, TakesTheRunTheFileRecordsAsItsWriter) {
    struct Row {
        const char* name;
        std::vector<BreakpointXMLData> records;
        const char* runId;       // asked for; "" to take the record
        const char* writingRun;  // the file's record
        std::string run;
        RunChoice choice;
        std::vector<std::uint32_t> numbers;
        std::vector<std::string> others;  // other runs named, in order of appearance
    };
    const Row rows[] = {
        // A carried-over tracepoint of an earlier run in an untouched file, after the new ones:
        // by the positions alone the earlier run would be taken.
        {"an earlier run in place after the writer's tracepoints",
         {Ours("1f3a9c02", 1), Ours("0badf00d", 2)},
         "",
         "1f3a9c02",
         "1f3a9c02",
         RunChoice::kWriter,
         {1},
         {"0badf00d"}},
        {"the writer and two earlier runs",
         {Ours("22222222", 1), Ours("1f3a9c02", 2), Ours("0badf00d", 3)},
         "",
         "1f3a9c02",
         "1f3a9c02",
         RunChoice::kWriter,
         {2},
         {"22222222", "0badf00d"}},
        // A trace run that changed no line: its file holds only tracepoints of earlier runs.
        {"a writer without tracepoints",
         {Ours("0badf00d", 1)},
         "",
         "1f3a9c02",
         "1f3a9c02",
         RunChoice::kWriter,
         {},
         {"0badf00d"}},
        {"a writer's file without any tracepoint", {}, "", "1f3a9c02", "1f3a9c02", RunChoice::kWriter, {}, {}},
        {"a named run over the record",
         {Ours("1f3a9c02", 1), Ours("0badf00d", 2)},
         "0badf00d",
         "1f3a9c02",
         "0badf00d",
         RunChoice::kNamed,
         {2},
         {"1f3a9c02"}},
        // The record names a run that set no tracepoint, but the caller names another: no run
        // without tracepoints is added to the others.
        {"a named run over the record of a writer without tracepoints",
         {Ours("0badf00d", 1), Ours("22222222", 2)},
         "0badf00d",
         "1f3a9c02",
         "0badf00d",
         RunChoice::kNamed,
         {1},
         {"22222222"}},
        {"no record: the run in place with the latest tracepoint",
         {Ours("1f3a9c02", 1), Ours("0badf00d", 2)},
         "",
         "",
         "0badf00d",
         RunChoice::kPlaced,
         {2},
         {"1f3a9c02"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Manifest manifest;
        ASSERT_EQ(MakeManifest(row.records, row.runId, manifest, row.writingRun), "");
        EXPECT_EQ(manifest.runId, row.run);
        EXPECT_EQ(manifest.choice, row.choice);
        EXPECT_EQ(Numbers(manifest), row.numbers);
        std::vector<std::string> others;
        for (const OtherRun& other : manifest.otherRuns) others.push_back(other.runId);
        EXPECT_EQ(others, row.others);
        // Only a guess by the positions has other candidates.
        if (row.choice != RunChoice::kPlaced) {
            EXPECT_TRUE(manifest.otherCandidates.empty());
        }
    }
}

TEST(MakeManifest, AnEndLineBeforeTheStartLineIsTheStartLine) {
    std::vector<BreakpointXMLData> records = {Ours("1f3a9c02", 1, 7), Ours("1f3a9c02", 2, 7)};
    records[0].TextPosition.EndLine = "9";
    records[1].TextPosition.EndLine = "3";
    Manifest manifest;
    ASSERT_EQ(MakeManifest(records, "", manifest), "");
    EXPECT_EQ(manifest.tracepoints[0].endLine, 9);
    EXPECT_EQ(manifest.tracepoints[1].endLine, 7);
}

}  // namespace
}  // namespace report

namespace report {
namespace {

TEST(MakeManifest, CountsTheUsersTracepointWhateverFormItsEmptyMessageTakes) {
    const std::string fixture = testing_support::ReadTestData("trace_breakpoints_v15.xml");
    const std::string message = "<TracepointText>result = {result}</TracepointText>";
    ASSERT_NE(fixture.find(message), std::string::npos);
    struct Row {
        const char* name;
        const char* element;
    } rows[] = {
        {"with a message", "<TracepointText>result = {result}</TracepointText>"},
        {"self-closing with a space", "<TracepointText />"},
        {"self-closing", "<TracepointText/>"},
        {"open and close", "<TracepointText></TracepointText>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = fixture;
        text.replace(text.find(message), message.size(), row.element);
        std::vector<BreakpointXMLData> records;
        ASSERT_TRUE(ParseBreakpointXML(text, records));
        Manifest manifest;
        ASSERT_EQ(MakeManifest(records, "", manifest), "");
        EXPECT_EQ(manifest.userTracepoints, 1u);
        EXPECT_EQ(Numbers(manifest), (std::vector<std::uint32_t>{1, 3, 4, 6, 8}));
        EXPECT_TRUE(TracepointTextOf(records[1]).has_value());
    }
}

}  // namespace
}  // namespace report
