/*
 * Checks how breakpoints read from an input file are sorted onto pairs of compared files, merged
 * with new ones, kept or counted as dropped. The folder trees exist as strings alone: shared
 * helpers build the pairs and the breakpoints, and each test hands them to one function. Inputs
 * are tracked by their index in the list passed in, so the expected results are mostly lists of
 * indexes, file names or counts. Table-driven tests pass one input per row, which makes its index
 * 0 throughout.
 */
#include "analysis/follow_accounting.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/line_shifts.h"

namespace {

// In order: the before tree, the after tree, the solution folder and the path that stands in a
// pair for a missing side. The after tree lies below the solution folder, so ".\new\a.cpp" means
// C:\sln\new\a.cpp.
const TreeFolders kFolders{"C:\\old\\", "C:\\sln\\new\\", "C:\\sln\\", "C:\\NoneFile.dat"};

// The trees: a.cpp in both, gone.cpp only before, added.cpp only after, renamed old.cpp -> New.cpp.
FilePairs Pairs() {
    // Two parallel lists: position p in both is one pair. Tests refer to pairs by position (2 is
    // added.cpp, 3 the renamed file), so a reordering here must be carried into their rows.
    return {{"C:\\old\\a.cpp", "C:\\old\\gone.cpp", "C:\\NoneFile.dat", "C:\\old\\old.cpp"},
            {"C:\\sln\\new\\a.cpp", "C:\\NoneFile.dat", "C:\\sln\\new\\added.cpp", "C:\\sln\\new\\New.cpp"}};
}

std::string Same(const std::string& text) {
    return text;
}

// Sets just the name, the start line and the type. The line is stored as decimal text, the form
// the field has in the breakpoint data.
BreakpointXMLData Input(const std::string& file, std::int32_t line, bool bound = false) {
    BreakpointXMLData data;
    data.TextPosition.FileName = file;
    data.TextPosition.startLine = std::to_string(line);
    data.BreakpointType = bound ? kBoundBreakpoint : "PendingBreakpoint";
    return data;
}

// Reduces a list to its file names in order, so one comparison checks which entries are there, how
// many and in what sequence.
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
        // Read only when where is kPair; the 0 in the other rows plays no part.
        std::size_t pair;  // kNone, or one of the lists below
        // kNowhere means the input's index must turn up in none of the plan's lists.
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
        // Has to stop the test on failure, since the loop below indexes four entries and a shorter
        // list would be read past its end.
        ASSERT_EQ(plan.inputsOfPair.size(), 4u);
        for (std::size_t p = 0; p < 4; ++p) {
            // All four pairs are compared, so an input given to a second pair as well fails too.
            bool expected = row.where == Row::kPair && p == row.pair;
            EXPECT_EQ(plan.inputsOfPair[p], expected ? std::vector<std::size_t>{0} : std::vector<std::size_t>{}) << p;
        }
        EXPECT_EQ(plan.unchanged,
                  row.where == Row::kUnchanged ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
        EXPECT_EQ(plan.ofDeletedFiles,
                  row.where == Row::kDeleted ? std::vector<std::size_t>{0} : std::vector<std::size_t>{});
    }
}

namespace {

// Code page 932 to UTF-8 for 表 (95 5C: its second byte is a backslash) and ソ (83 5C); any other
// byte past ASCII becomes '?', so that a name handed over unconverted, or converted twice, shows.
std::string Cp932ToUtf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "\x95\x5C") == 0) {
            out += "\xE8\xA1\xA8";
            i += 2;
        } else if (text.compare(i, 2, "\x83\x5C") == 0) {
            out += "\xE3\x82\xBD";
            i += 2;
        } else {
            // The cast matters where char is signed: a byte such as E8 would be negative there and
            // pass as ASCII.
            out += static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?';
            ++i;
        }
    }
    return out;
}

}  // namespace

// A breakpoint file that an older tool wrote holds its file names in code page 932: they are read
// through the conversion (never as bytes, whose 0x5C would split a name) and find their pair like
// names in UTF-8. The pairs' paths are in the ANSI code page as the file system gave them.
TEST(MakeFollowPlan, NamesInCodePage932FindTheirPair) {
    const TreeFolders folders{"C:\\old\\", "C:\\sln\\new\\", "C:\\sln\\", "C:\\NoneFile.dat"};
    // In pair 1 the bytes run 83 5C 5C: the first 5C belongs to the folder's name and the second
    // is the real separator. Pair 2 is a file gone from the after tree.
    const FilePairs pairs = {{"C:\\old\\\x95\x5C.cpp", "C:\\old\\\x83\x5C\\a.cpp", "C:\\old\\b.cpp"},
                             {"C:\\sln\\new\\\x95\x5C.cpp", "C:\\sln\\new\\\x83\x5C\\a.cpp", "C:\\NoneFile.dat"}};
    struct Row {
        const char* name;
        std::string file;
        std::vector<std::size_t> pair0, pair1;
        std::vector<std::size_t> unchanged, deleted;
    } rows[] = {
        {"relative, in code page 932", ".\\new\\\x95\x5C.cpp", {0}, {}, {}, {}},
        {"absolute in the before tree, in code page 932", "C:\\old\\\x95\x5C.cpp", {0}, {}, {}, {}},
        {"the same name in UTF-8", ".\\new\\\xE8\xA1\xA8.cpp", {0}, {}, {}, {}},
        {"a folder in code page 932", "C:\\sln\\new\\\x83\x5C\\a.cpp", {}, {0}, {}, {}},
        {"a folder in code page 932, named as the before tree has it", "c:\\OLD\\\x83\x5C\\A.cpp", {}, {0}, {}, {}},
        {"a name of no file, in code page 932", ".\\new\\\x83\x5C.cpp", {}, {}, {0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FollowPlan plan = MakeFollowPlan(pairs, folders, {Input(row.file, 1)}, Cp932ToUtf8, Cp932ToUtf8);
        ASSERT_EQ(plan.inputsOfPair.size(), 3u);
        EXPECT_EQ(plan.inputsOfPair[0], row.pair0);
        EXPECT_EQ(plan.inputsOfPair[1], row.pair1);
        EXPECT_EQ(plan.inputsOfPair[2], std::vector<std::size_t>{});
        EXPECT_EQ(plan.unchanged, row.unchanged);
        EXPECT_EQ(plan.ofDeletedFiles, row.deleted);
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
    // Counts all four followed entries, the unchanged and the gone ones included; the two gone
    // ones stay in the merged list as well.
    EXPECT_EQ(merged.moved, 4);
    EXPECT_EQ(merged.gone, 2);
}

TEST(KeepInputsNotTaken, KeepsThoseNotTakenButOfFilesThatAreGone) {
    std::vector<BreakpointXMLData> inputs = {Input("taken", 1), Input("of a gone file", 2), Input("kept", 3),
                                             Input("bound", 4, true), Input("kept too", 5)};
    FollowPlan follow;
    // Holds indexes into inputs, so it is this 1, not the entry's name, that marks the second
    // input as belonging to a deleted file.
    follow.ofDeletedFiles = {1};
    // One taken flag per input. Index 0 falls out as taken, 1 as deleted and 3 as bound, leaving 2
    // and 4 in order; the bound one is not counted as dropped for a deleted file.
    KeptInputs kept = KeepInputsNotTaken(inputs, follow, {1, 0, 0, 0, 0});
    EXPECT_EQ(Files(kept.kept), (std::vector<std::string>{"kept", "kept too"}));
    EXPECT_EQ(kept.droppedFileDeleted, 1);
}

// Unlike MakeFollowPlan, which finds a pair by a before-tree path too, the count treats such a
// path as matching no file. Each input adds to at most one count, and taken or bound inputs add to
// none.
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
