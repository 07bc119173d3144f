#include "analysis/follow_accounting.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/line_shifts.h"

namespace {

const TreeFolders kFolders{"C:\\old\\", "C:\\sln\\new\\", "C:\\sln\\", "C:\\NoneFile.dat"};

// The trees: a.cpp in both, gone.cpp only before, added.cpp only after, renamed old.cpp -> New.cpp.
FilePairs Pairs() {
    return {{"C:\\old\\a.cpp", "C:\\old\\gone.cpp", "C:\\NoneFile.dat", "C:\\old\\old.cpp"},
            {"C:\\sln\\new\\a.cpp", "C:\\NoneFile.dat", "C:\\sln\\new\\added.cpp", "C:\\sln\\new\\New.cpp"}};
}

std::string Same(const std::string& text) {
    return text;
}

BreakpointXMLData Input(const std::string& file, std::int32_t line, bool bound = false) {
    BreakpointXMLData data;
    data.TextPosition.FileName = file;
    data.TextPosition.startLine = std::to_string(line);
    data.BreakpointType = bound ? kBoundBreakpoint : "PendingBreakpoint";
    return data;
}

std::vector<std::string> Files(const std::vector<BreakpointXMLData>& list) {
    std::vector<std::string> files;
    for (const BreakpointXMLData& data : list) files.emplace_back(data.TextPosition.FileName);
    return files;
}

}  // namespace

TEST(MakeFollowPlan, GivesEachInputToThePairOfItsFileInAnyForm) {
    struct Row {
        const char* name;
        std::string file;
        bool bound;
        std::size_t pair;  // kNone, or one of the lists below
        enum { kPair, kUnchanged, kDeleted, kNowhere } where;
    } rows[] = {
        {"relative to the solution folder", ".\\new\\a.cpp", false, 0, Row::kPair},
        {"absolute in the before tree, other letter case", "c:\\OLD\\A.cpp", false, 0, Row::kPair},
        {"the before name of a renamed file", "C:\\old\\old.cpp", false, 3, Row::kPair},
        {"the after name of a renamed file", ".\\new\\new.cpp", false, 3, Row::kPair},
        {"a file only the after tree has", ".\\new\\added.cpp", false, 2, Row::kPair},
        {"a file that is gone, named as the after tree would", ".\\new\\gone.cpp", false, 0, Row::kDeleted},
        {"a file of neither tree", "C:\\lib\\x.cpp", false, 0, Row::kUnchanged},
        {"a name below a tree that no file has", ".\\new\\none.cpp", false, 0, Row::kUnchanged},
        {"a bound entry", ".\\new\\a.cpp", true, 0, Row::kNowhere},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FollowPlan plan = MakeFollowPlan(Pairs(), kFolders, {Input(row.file, 1, row.bound)}, Same,
                                         [](std::string_view text) { return std::string(text); });
        ASSERT_EQ(plan.inputsOfPair.size(), 4u);
        for (std::size_t p = 0; p < 4; ++p) {
            bool expected = row.where == Row::kPair && p == row.pair;
            EXPECT_EQ(plan.inputsOfPair[p], expected ? std::vector<std::size_t>{0} : std::vector<std::size_t>{}) << p;
        }
        EXPECT_EQ(plan.unchanged,
                  row.where == Row::kUnchanged ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
        EXPECT_EQ(plan.ofDeletedFiles,
                  row.where == Row::kDeleted ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
    }
}

TEST(MergeFollowed, JoinsTheFollowedOnesInLineOrderNewOnesFirstOnASharedLine) {
    std::vector<BreakpointXMLData> added = {Input("new", 3), Input("new", 5)};
    FollowedBreakpoints followed;
    followed.moved = {Input("user-a", 5), Input("user-b", 1), Input("user-c", 5), Input("user-d", 9)};
    followed.outcomes = {FollowOutcome::kUnchanged, FollowOutcome::kMatched, FollowOutcome::kGone,
                         FollowOutcome::kGone};
    MergedBreakpoints merged = MergeFollowed(added, followed);
    EXPECT_EQ(Files(merged.breakpoints),
              (std::vector<std::string>{"user-b", "new", "new", "user-a", "user-c", "user-d"}));
    EXPECT_EQ(merged.newFlags, (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 0}));
    EXPECT_EQ(merged.moved, 4);
    EXPECT_EQ(merged.gone, 2);
}

TEST(KeepInputsNotTaken, KeepsThoseNotTakenButOfFilesThatAreGone) {
    std::vector<BreakpointXMLData> inputs = {Input("taken", 1), Input("of a gone file", 2), Input("kept", 3),
                                             Input("bound", 4, true), Input("kept too", 5)};
    FollowPlan follow;
    follow.ofDeletedFiles = {1};
    KeptInputs kept = KeepInputsNotTaken(inputs, follow, {1, 0, 0, 0, 0});
    EXPECT_EQ(Files(kept.kept), (std::vector<std::string>{"kept", "kept too"}));
    EXPECT_EQ(kept.droppedFileDeleted, 1);
}

TEST(CountInputsNotTaken, NamesWhyEachInputNoPairTookWasDropped) {
    struct Row {
        const char* name;
        std::string file;
        bool taken;
        bool bound;
        NotTakenCounts expected;
    } rows[] = {
        {"a file of both trees, not compared", ".\\new\\a.cpp", false, false, {0, 1, 0}},
        {"a file only the after tree has, not compared", ".\\new\\added.cpp", false, false, {0, 1, 0}},
        {"a file gone from the after tree", ".\\new\\gone.cpp", false, false, {1, 0, 0}},
        {"a name no file has", ".\\new\\other.cpp", false, false, {0, 0, 1}},
        {"the before tree's name of a file is no name of the run", "C:\\old\\a.cpp", false, false, {0, 0, 1}},
        {"taken by a pair", ".\\new\\a.cpp", true, false, {0, 0, 0}},
        {"a bound entry", ".\\new\\other.cpp", false, true, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotTakenCounts counts = CountInputsNotTaken(Pairs(), kFolders, {Input(row.file, 1, row.bound)},
                                                    {static_cast<std::uint8_t>(row.taken ? 1 : 0)}, Same);
        EXPECT_EQ(counts.fileDeleted, row.expected.fileDeleted);
        EXPECT_EQ(counts.notCompared, row.expected.notCompared);
        EXPECT_EQ(counts.notMatched, row.expected.notMatched);
    }
}
