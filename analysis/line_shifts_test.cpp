/*
 * Checks how block pairs from a diff become change records and how those records move breakpoint
 * lines. The worked example runs the whole path, from ranges through MakeChangeInfoList to
 * ShiftInputBreakpoints, while the other shift tests write their records by hand so that each case
 * stands alone. The random test compares the sorted lookup inside ShiftInputBreakpoints with the
 * plain walk in GetLineShift, which serves as the reference.
 */
#include "analysis/line_shifts.h"

#include <climits>
#include <random>

#include <gtest/gtest.h>

namespace {

// Lines are passed as text because the code under test parses them itself, so rows can hold input
// such as "007" or "x".
BreakpointXMLData At(const std::string& file, const std::string& start, const std::string& end) {
    BreakpointXMLData data;
    data.TextPosition.FileName = file;
    data.TextPosition.startLine = start;
    data.TextPosition.EndLine = end;
    // A fixed column that no shift touches, so a test can see that the other fields are carried
    // over into the moved copy.
    data.TextPosition.StartColumn = "4";
    return data;
}

}  // namespace

TEST(MakeChangeInfoList, OneRecordPerPartneredBlock) {
    std::vector<DiffInfo> before = {{10, 12}, {20, 21}, {30, 30}};
    // A range whose last line is one below its first covers no lines, so {10, 9} is a deletion: (9
    // - 10) - (12 - 10) = -3.
    std::vector<DiffInfo> after = {{10, 9}, {17, 19}};
    std::vector<ChangeInfo> changes = MakeChangeInfoList(before, after);
    ASSERT_EQ(changes.size(), 2u);  // the third before range has no partner
    EXPECT_EQ(changes[0].m_Line, 10);
    EXPECT_EQ(changes[0].m_Delta, -3);
    // The record takes its line from the before side, 20 and not 17, because breakpoints are
    // looked up by their old line.
    EXPECT_EQ(changes[1].m_Line, 20);
    EXPECT_EQ(changes[1].m_Delta, 1);
    EXPECT_TRUE(MakeChangeInfoList({}, after).empty());
}

TEST(MakeChangeInfoList, ArithmeticWrapsAt32Bits) {
    std::vector<ChangeInfo> changes = MakeChangeInfoList({{0, -1}}, {{INT_MIN, INT_MAX}});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].m_Delta, 0);  // (MAX - MIN) wraps to -1, minus (-1)
}

TEST(ShiftInputBreakpoints, WorkedExample) {
    // Before lines 10..12 deleted; before 20..21 replaced by after 17..19.
    std::vector<ChangeInfo> changes = MakeChangeInfoList({{10, 12}, {20, 21}}, {{10, 9}, {17, 19}});
    struct Row {
        const char* name;
        const char* start;
        const char* end;
        const char* movedStart;
        const char* movedEnd;
    } rows[] = {
        {"above every block", "5", "5", "5", "5"},
        {"between the blocks", "15", "15", "12", "12"},
        {"below both", "30", "30", "28", "28"},
        {"inside the replaced lines", "20", "20", "18", "18"},
        {"on a deleted line lands above the deletion", "11", "11", "8", "8"},
        {"shift is taken at the start line", "15", "25", "12", "22"},
        {"leading zeros are rewritten", "007", "007", "7", "7"},
        {"non-numeric reads as 0", "x", "", "0", "0"},
        {"on the first deleted line", "10", "10", "7", "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BreakpointXMLData> moved =
            ShiftInputBreakpoints(".\\a.cpp", changes, {At(".\\a.cpp", row.start, row.end)});
        // Stops the test before moved[0] is read from an empty list.
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].TextPosition.startLine, row.movedStart);
        EXPECT_EQ(moved[0].TextPosition.EndLine, row.movedEnd);
        EXPECT_EQ(moved[0].TextPosition.StartColumn, "4");
    }
}

TEST(ShiftInputBreakpoints, EdgeCases) {
    struct Row {
        const char* name;
        std::vector<ChangeInfo> changes;
        const char* start;
        const char* moved;
    } rows[] = {
        {"no blocks keeps the line", {}, "12", "12"},
        {"pure insertion moves the line it stands on", {{10, 5}}, "10", "15"},
        {"pure insertion keeps the line above", {{10, 5}}, "9", "9"},
        {"deltas of several blocks add up", {{1, 2}, {3, -1}, {5, 4}}, "5", "10"},
        {"order of the records does not matter", {{5, 4}, {1, 2}, {3, -1}}, "4", "5"},
        {"deletion above the first line gives a negative line", {{0, -3}}, "1", "-2"},
        {"shift wraps at 32 bits", {{0, INT_MAX}}, "1", "-2147483648"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BreakpointXMLData> moved = ShiftInputBreakpoints("f", row.changes, {At("f", row.start, row.start)});
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].TextPosition.startLine, row.moved);
    }
}

TEST(ShiftInputBreakpoints, TakesOnlyTheFilesOwnBreakpointsInOrder) {
    // Paths match character by character: another case, a doubled backslash or a trailing space
    // makes a different file.
    std::vector<BreakpointXMLData> input = {At(".\\a.cpp", "3", "3"), At(".\\A.cpp", "4", "4"),
                                            At(".\\\\a.cpp", "5", "5"), At(".\\a.cpp", "1", "1"),
                                            At(".\\a.cpp ", "6", "6")};
    std::vector<BreakpointXMLData> moved = ShiftInputBreakpoints(".\\a.cpp", {{2, 1}}, input);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].TextPosition.startLine, "4");
    EXPECT_EQ(moved[1].TextPosition.startLine, "1");
    EXPECT_EQ(input[0].TextPosition.startLine, "3");  // the given list is not changed
}

TEST(ShiftInputBreakpoints, BoundEntriesAreLeftOut) {
    std::vector<BreakpointXMLData> input(3);
    for (BreakpointXMLData& data : input) data.TextPosition.FileName = ".\\a.cpp";
    input[0].BreakpointType = "PendingBreakpoint";
    input[1].BreakpointType = "BoundBreakpoint";  // where input[0] was bound; it points at it by index
    input[1].parentIndex = "0";
    // An empty type is kept, since only the exact bound type is dropped.
    input[2].BreakpointType = "";
    std::vector<BreakpointXMLData> moved = ShiftInputBreakpoints(".\\a.cpp", {}, input);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].BreakpointType, "PendingBreakpoint");
    EXPECT_EQ(moved[1].BreakpointType, "");
}

TEST(ShiftInputBreakpoints, AgreesWithGetLineShiftOnRandomBlocks) {
    // The fixed seed gives the same blocks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<ChangeInfo> changes(random() % 20);
        for (ChangeInfo& change : changes) {
            // The casts come before the subtraction because the generator's values are unsigned
            // and would wrap instead of going negative. Record lines run from -10 to 89, and
            // duplicates may occur.
            change = {static_cast<std::int32_t>(random() % 100) - 10, static_cast<std::int32_t>(random() % 21) - 10};
        }
        std::vector<BreakpointXMLData> input;
        // Lines -15 to 109 reach past the records on both sides, covering lookups that find no
        // record and lookups that find them all.
        for (int line = -15; line < 110; ++line) {
            input.push_back(At("f", std::to_string(line), std::to_string(line + 2)));
        }
        std::vector<BreakpointXMLData> moved = ShiftInputBreakpoints("f", changes, input);
        ASSERT_EQ(moved.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            std::int32_t line = LenientInt(input[i].TextPosition.startLine);
            std::int32_t shift = GetLineShift(changes, line);
            // Plain addition cannot overflow here: at most 19 deltas of size 10 add up to 190.
            ASSERT_EQ(moved[i].TextPosition.startLine, std::to_string(line + shift));
            ASSERT_EQ(moved[i].TextPosition.EndLine, std::to_string(line + 2 + shift));
        }
    }
}
