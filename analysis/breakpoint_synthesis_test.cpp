/*
 * Checks how new breakpoints are made from changed line ranges, merged with a file's moved input
 * breakpoints and cut to one per line. Input() puts a tag in the Version field, which the update
 * passes through, so a result shows which record survived. Update holds one scenario and runs it,
 * and Lines() shortens the result to line numbers plus tags for comparison. The randomized test
 * instead compares whole formatted documents against the same work done step by step.
 */
#include "analysis/breakpoint_synthesis.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "analysis/line_shifts.h"
#include "breakpoints/breakpoint_xml_writer.h"

namespace {

// Passed as the none path; an after file equal to it counts as a side that does not exist.
const char kNone[] = "C:\\tool\\NoneFile.dat";
// In order: the versions of the breakpoint, checksum, text position and address location, then the
// label. Lines() relies on the "15" to recognise a new record.
const NewBreakpointTexts kTexts = {"15", "1", "4", "0", "Run1"};

// Stands in for the code page conversion: marks the text so the tests see where it was applied.
std::string FakeUtf8(const std::string& ansi) {
    // The marker has no character that XML escaping changes, so "R&D" comes out of the full
    // conversion as "u8(R&amp;D)".
    return "u8(" + ansi + ")";
}
std::string Identity(const std::string& text) {
    return text;
}

// The tag goes into Version because the update leaves that field of an input record alone. A tag
// of "15" would make Lines() report the record as a new one.
BreakpointXMLData Input(const std::string& file, const std::string& line, const std::string& enabled,
                        const std::string& tag = "") {
    BreakpointXMLData data;
    data.TextPosition.FileName = file;
    data.TextPosition.startLine = line;
    data.TextPosition.EndLine = line;
    data.IsEnabled = enabled;
    data.Version = tag;
    return data;
}

// Owns the values of one update, because FileUpdateInput holds only references to them. A test
// changes the fields it cares about and calls Run().
struct Update {
    std::vector<DiffInfo> before;
    std::vector<DiffInfo> after;
    std::string afterFile = "C:\\src\\new\\a.cpp";
    std::string relPath = ".\\new\\a.cpp";
    std::vector<BreakpointXMLData> input;
    NewBreakpointTexts texts = kTexts;
    // With Identity and a path free of XML special characters, the element text of relPath equals
    // relPath itself, so inputs can name the file as it is written here.
    text::Cp932ToUtf8 toUtf8 = Identity;

    // Takes output by value, so a caller can pass records of earlier pairs and see what the update
    // does with them. newBreakpointRanges stays null, so new breakpoints come from all the after
    // ranges.
    std::vector<BreakpointXMLData> Run(std::vector<BreakpointXMLData> output = {}) const {
        // A named string for the reference member to bind to; it outlives the call.
        std::string none = kNone;
        UpdateFileBreakpoints({before, after, afterFile, relPath, none, input, texts, toUtf8}, output);
        return output;
    }
};

std::vector<std::string> Lines(const std::vector<BreakpointXMLData>& list) {
    std::vector<std::string> lines;
    for (const BreakpointXMLData& data : list) {
        lines.push_back(data.TextPosition.startLine + (data.Version == "15" ? "n" : data.Version));
    }
    return lines;
}

}  // namespace

TEST(MakeChangedLineBreakpoints, EveryFieldOfANewBreakpoint) {
    std::vector<BreakpointXMLData> made = MakeChangedLineBreakpoints("C:\\a.cpp", kNone, {{7, 7}}, ".\\a.cpp", kTexts);
    ASSERT_EQ(made.size(), 1u);
    std::string document = FormatBreakpointXML(made);
    // Cuts the document down to its Breakpoint element, so the comparison does not depend on the
    // text written around the list.
    std::string block = document.substr(document.find("\t\t<Breakpoint>"));
    block = block.substr(0, block.find("\t</Breakpoints>"));
    EXPECT_EQ(block,
              "\t\t<Breakpoint>\n"
              "\t\t\t<Version>15</Version>\n"
              "\t\t\t<IsEnabled>1</IsEnabled>\n"
              "\t\t\t<IsVisible>1</IsVisible>\n"
              "\t\t\t<IsEmulated>0</IsEmulated>\n"
              "\t\t\t<IsCondition>0</IsCondition>\n"
              "\t\t\t<ConditionType>WhenTrue</ConditionType>\n"
              "\t\t\t<LocationType>SourceLocation</LocationType>\n"
              "\t\t\t<TextPosition>\n"
              "\t\t\t\t<Version>4</Version>\n"
              "\t\t\t\t<FileName>.\\a.cpp</FileName>\n"
              "\t\t\t\t<startLine>7</startLine>\n"
              "\t\t\t\t<StartColumn>0</StartColumn>\n"
              "\t\t\t\t<EndLine>7</EndLine>\n"
              "\t\t\t\t<EndColumn>0</EndColumn>\n"
              "\t\t\t\t<MarkerId>71</MarkerId>\n"
              "\t\t\t\t<IsLineBased>0</IsLineBased>\n"
              "\t\t\t\t<IsDocumentPathNotFound>0</IsDocumentPathNotFound>\n"
              "\t\t\t\t<ShouldUpdateTextSpan>1</ShouldUpdateTextSpan>\n"
              "\t\t\t\t<Checksum>\n"
              "\t\t\t\t\t<Version>1</Version>\n"
              "\t\t\t\t\t<Algorithm>00000000-0000-0000-0000-000000000000</Algorithm>\n"
              "\t\t\t\t\t<ByteCount>0</ByteCount>\n"
              "\t\t\t\t\t<Bytes />\n"
              "\t\t\t\t</Checksum>\n"
              "\t\t\t</TextPosition>\n"
              "\t\t\t<HitCountType>NoHitCount</HitCountType>\n"
              "\t\t\t<HitCountTarget>1</HitCountTarget>\n"
              "\t\t\t<Language>3f5162f8-07c6-11d3-9053-00c04fa302a1</Language>\n"
              "\t\t\t<IsMapped>0</IsMapped>\n"
              "\t\t\t<BreakpointType>PendingBreakpoint</BreakpointType>\n"
              "\t\t\t<AddressLocation>\n"
              "\t\t\t\t<Version>0</Version>\n"
              "\t\t\t\t<MarkerId>0</MarkerId>\n"
              "\t\t\t\t<FunctionLine>0</FunctionLine>\n"
              "\t\t\t\t<FunctionColumn>0</FunctionColumn>\n"
              "\t\t\t\t<Language>00000000-0000-0000-0000-000000000000</Language>\n"
              "\t\t\t</AddressLocation>\n"
              "\t\t\t<DataCount>4</DataCount>\n"
              "\t\t\t<IsTracepointActive>0</IsTracepointActive>\n"
              "\t\t\t<IsBreakWhenHit>1</IsBreakWhenHit>\n"
              "\t\t\t<IsRunMacroWhenHit>0</IsRunMacroWhenHit>\n"
              "\t\t\t<UseChecksum>1</UseChecksum>\n"
              "\t\t\t<Labels>Run1</Labels>\n"
              "\t\t\t<RequestRemapped>0</RequestRemapped>\n"
              "\t\t\t<parentIndex>-1</parentIndex>\n"
              "\t\t</Breakpoint>\n");
    // The expected block has no element for NamedLocationText, so the record itself is checked.
    EXPECT_EQ(made[0].NamedLocationText, "");
    EXPECT_EQ(made[0].TextPosition.Checksum.Bytes, "");
}

TEST(MakeChangedLineBreakpoints, LinesOfTheAfterRanges) {
    struct Row {
        const char* name;
        std::vector<DiffInfo> ranges;
        std::string afterFile;
        std::vector<std::string> lines;
    } rows[] = {
        {"a range gives each of its lines", {{5, 7}}, "C:\\a.cpp", {"5n", "6n", "7n"}},
        {"an empty after side gives none", {{10, 9}}, "C:\\a.cpp", {}},
        {"range order, ascending within", {{9, 10}, {2, 2}}, "C:\\a.cpp", {"9n", "10n", "2n"}},
        {"overlapping ranges repeat a line", {{7, 8}, {8, 8}}, "C:\\a.cpp", {"7n", "8n", "8n"}},
        {"an after side that is NoneFile.dat gives none", {{1, 3}}, kNone, {}},
        {"a range up to the largest line ends",
         {{2147483646, 2147483647}},
         "C:\\a.cpp",
         {"2147483646n", "2147483647n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The file name "f" does not matter here, as Lines() shows only start lines and versions.
        EXPECT_EQ(Lines(MakeChangedLineBreakpoints(row.afterFile, kNone, row.ranges, "f", kTexts)), row.lines);
    }
}

TEST(UpdateFileBreakpoints, MergesSortsAndKeepsOnePerLine) {
    struct Row {
        const char* name;
        std::vector<DiffInfo> before;
        std::vector<DiffInfo> after;
        std::vector<BreakpointXMLData> input;
        std::vector<std::string> lines;  // line + "n" for a new breakpoint, else the input's tag
    } rows[] = {
        {"overlapping after ranges give one breakpoint per line", {{7, 8}, {8, 8}}, {{7, 8}, {8, 8}}, {}, {"7n", "8n"}},
        {"a moved breakpoint landing on a changed line is dropped",
         {{5, 5}},
         {{5, 6}},
         {Input(".\\new\\a.cpp", "5", "1", "in")},
         {"5n", "6n"}},
        {"first disabled, second enabled: the enabled one survives",
         {},
         {},
         {Input(".\\new\\a.cpp", "3", "0", "first"), Input(".\\new\\a.cpp", "3", "1", "second")},
         {"3second"}},
        {"both disabled: the later one survives",
         {},
         {},
         {Input(".\\new\\a.cpp", "3", "0", "first"), Input(".\\new\\a.cpp", "3", "0", "second")},
         {"3second"}},
        {"both enabled: the earlier one survives",
         {},
         {},
         {Input(".\\new\\a.cpp", "3", "1", "first"), Input(".\\new\\a.cpp", "3", "1", "second")},
         {"3first"}},
        {"07 and 7 are one line",
         {},
         {},
         {Input(".\\new\\a.cpp", "07", "1", "a"), Input(".\\new\\a.cpp", "7", "1", "b")},
         {"7a"}},
        {"other files' breakpoints stay out",
         {},
         {{1, 1}},
         {Input(".\\new\\b.cpp", "4", "1", "b"), Input(".\\new\\A.cpp", "5", "1", "c")},
         {"1n"}},
        {"ascending line order",
         {{0, -1}},
         {{0, 1}},
         {Input(".\\new\\a.cpp", "9", "1", "x"), Input(".\\new\\a.cpp", "-1", "1", "y")},
         {"-1y", "0n", "1n", "11x"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Update per row, so nothing carries over from the row before.
        Update update;
        update.before = row.before;
        update.after = row.after;
        update.input = row.input;
        EXPECT_EQ(Lines(update.Run()), row.lines);
    }
}

TEST(UpdateFileBreakpoints, AppendsAfterEarlierPairs) {
    Update update;
    update.after = {{2, 2}};
    std::vector<BreakpointXMLData> output = update.Run({Input(".\\old.cpp", "50", "1", "earlier")});
    EXPECT_EQ(Lines(output), (std::vector<std::string>{"50earlier", "2n"}));
}

TEST(UpdateFileBreakpoints, EmptyLabelGivesEmptyLabels) {
    Update update;
    update.after = {{2, 2}};
    update.texts.label = "";
    std::vector<BreakpointXMLData> output = update.Run();
    // Stops the test here if the list is empty, before output[0] is read.
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0].Labels, "");
}

TEST(UpdateFileBreakpoints, NewTextsAreConvertedAndEscapedAndSelectInputInThatForm) {
    Update update;
    update.after = {{2, 2}};
    update.relPath = ".\\R&D\\a.cpp";
    // Five different texts, so a value that landed in the wrong field would show up below.
    update.texts = {"1<5", "c", "t", "a", "R&D"};
    update.toUtf8 = FakeUtf8;
    // Both records name the same file, but only the first does so in converted and escaped form.
    // Selection uses that form, so the raw one is left out.
    update.input = {Input("u8(.\\R&amp;D\\a.cpp)", "4", "1", "exported"), Input(".\\R&D\\a.cpp", "5", "1", "raw")};
    std::vector<BreakpointXMLData> output = update.Run();
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0].TextPosition.FileName, "u8(.\\R&amp;D\\a.cpp)");
    EXPECT_EQ(output[0].Version, "u8(1&lt;5)");
    EXPECT_EQ(output[0].TextPosition.Checksum.Version, "u8(c)");
    EXPECT_EQ(output[0].TextPosition.Version, "u8(t)");
    EXPECT_EQ(output[0].AddressLocation.Version, "u8(a)");
    EXPECT_EQ(output[0].Labels, "u8(R&amp;D)");
    EXPECT_EQ(output[1].Version, "exported");  // input records pass through untouched
}

TEST(UpdateFileBreakpoints, ANewBreakpointWinsEveryLineItSharesWithMovedOnes) {
    Update update;
    update.before = {{0, 39}};
    update.after = {{0, 39}};
    for (int line = 0; line < 40; ++line)
        update.input.push_back(Input(".\\new\\a.cpp", std::to_string(line), "1", "in"));
    std::vector<BreakpointXMLData> output = update.Run();
    ASSERT_EQ(output.size(), 40u);
    for (int line = 0; line < 40; ++line) {
        EXPECT_EQ(output[static_cast<std::size_t>(line)].TextPosition.startLine, std::to_string(line));
        // Input() sets no label, so "Run1" shows that the new record was kept. It wins because new
        // records precede moved ones before the stable sort, and the first enabled record of a
        // line survives.
        EXPECT_EQ(output[static_cast<std::size_t>(line)].Labels, "Run1") << line;
    }
}

// The file update against its steps written out one at a time: the new records, then the file's
// moved input records, a stable sort by line, and the removal of one duplicate at a time.
TEST(UpdateFileBreakpoints, SameAsSortingStablyAndRemovingOneDuplicateAtATime) {
    // A fixed seed gives the same rounds on every run, so a failure can be repeated from its round
    // number.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        Update update;
        for (int block = static_cast<int>(random() % 4); block > 0; --block) {
            std::int32_t first = static_cast<std::int32_t>(random() % 30);
            // The after side gets 0 to 5 lines. With first 12, a draw of 0 gives (12, 11), the
            // empty form, and a draw of 5 gives (12, 16).
            std::int32_t last = first + static_cast<std::int32_t>(random() % 6) - 1;
            // The before side gets 0 to 2 lines, so blocks may grow, shrink or keep their length.
            // They are neither sorted nor kept from overlapping.
            update.before.push_back({first, first + static_cast<std::int32_t>(random() % 3) - 1});
            update.after.push_back({first, last});
        }
        for (int i = static_cast<int>(random() % 60); i > 0; --i) {
            // Only "0" counts as disabled, so the empty text takes the enabled path.
            const char* enabled = random() % 2 ? "0" : (random() % 2 ? "1" : "");
            const char* file = random() % 5 ? ".\\new\\a.cpp" : ".\\other.cpp";
            // Up to 59 inputs on 35 possible lines make shared lines common. The tag i is unique
            // within a round, so a wrong survivor changes the formatted text.
            update.input.push_back(Input(file, std::to_string(random() % 35), enabled, std::to_string(i)));
        }
        // The new records must go in first: the stable sort then keeps them ahead of moved records
        // on the same line.
        std::vector<BreakpointXMLData> expected =
            MakeChangedLineBreakpoints(update.afterFile, kNone, update.after, update.relPath, kTexts);
        std::vector<BreakpointXMLData> moved =
            ShiftInputBreakpoints(update.relPath, MakeChangeInfoList(update.before, update.after), update.input);
        AppendBreakpointsOfFile(update.relPath, expected, moved);
        // Sorts the records themselves with their own operator<, where the update sorts indices by
        // numeric start line.
        std::stable_sort(expected.begin(), expected.end());
        // Each call does one removal, so the body is empty. For a run of disabled, enabled,
        // enabled, the first call drops the disabled record and the second drops the last, leaving
        // the first enabled one, as the update's single pass does.
        while (RemoveOneDuplicateBreakpoint(expected)) {
        }
        ASSERT_EQ(FormatBreakpointXML(update.Run()), FormatBreakpointXML(expected)) << "round " << round;
    }
}

TEST(RemoveOneDuplicateBreakpoint, RemovesOneRecordOfTheFirstPair) {
    std::vector<BreakpointXMLData> list = {Input("f", "1", "0", "a"), Input("f", "1", "1", "b"),
                                           Input("f", "2", "1", "c"), Input("f", "2", "1", "d")};
    ASSERT_TRUE(RemoveOneDuplicateBreakpoint(list));
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"1b", "2c", "2d"}));
    ASSERT_TRUE(RemoveOneDuplicateBreakpoint(list));
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"1b", "2c"}));
    EXPECT_FALSE(RemoveOneDuplicateBreakpoint(list));
}
