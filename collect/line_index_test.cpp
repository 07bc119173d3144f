#include "collect/line_index.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace collect {
namespace {

TEST(FileMatcher, MatchesATableFileByItsPathBelowTheSolutionFolder) {
    // The shorter path first: the longer must win by its length, not by its place.
    const FileMatcher matcher({"a.cpp", ".\\src\\a.cpp", ".\\lib\\b.h"});
    struct Row {
        const char* name;
        const char* tableFile;
        int expected;
    };
    const Row rows[] = {
        {"the build machine's Linux path", "/home/build/project/src/a.cpp", 1},
        {"a Windows path in other letter case", "C:\\Project\\SRC\\A.CPP", 1},
        {"the longest measured path wins over a shorter one", "D:\\x\\src\\a.cpp", 1},
        {"the shorter one where only it fits", "D:\\x\\other\\a.cpp", 0},
        {"a name that only ends alike is another file", "D:\\x\\lib\\bb.h", -1},
        {"a folder that only ends alike is another folder", "D:\\x\\xlib\\b.h", -1},
        {"doubled and mixed separators", "D:\\x\\\\lib//b.h", 2},
        {"the file alone", "b.h", -1},
        {"a relative table path", "lib/b.h", 2},
        {"a \".\" folder in the table path", "/home/build/./src/./a.cpp", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(matcher.Match(row.tableFile), row.expected);
    }
}

TEST(FileMatcher, ASecondByteOfCodePage932IsNoSeparatorAndNoLetter) {
    // 表 is 0x95 0x5C, ソ is 0x83 0x5C; "\x83\x41" (ア) must not fold to "\x83\x61" (ぃ's form).
    const FileMatcher matcher({".\\\x95\x5C\\a.cpp", ".\\\x83\x41.cpp"});
    EXPECT_EQ(matcher.Match("C:\\p\\\x95\x5C\\a.cpp"), 0);
    EXPECT_EQ(matcher.Match("C:\\p\\\x95\\a.cpp"), -1);
    EXPECT_EQ(matcher.Match("C:\\p\\\x83\x41.cpp"), 1);
    EXPECT_EQ(matcher.Match("C:\\p\\\x83\x61.cpp"), -1);
    // A trail byte 0x5C followed by "." and a separator: no "." folder to drop.
    const FileMatcher dotted({".\\\x95\x5C.\\a.cpp"});
    EXPECT_EQ(dotted.Match("C:\\p\\\x95\x5C.\\a.cpp"), 0);
    EXPECT_EQ(dotted.Match("C:\\p\\\x95\x5C\\a.cpp"), -1);
}

std::vector<std::uint64_t> Addresses(const std::vector<BreakSite>& sites, int file, std::uint32_t line) {
    std::vector<std::uint64_t> addresses;
    for (const BreakSite& site : sites) {
        if (site.file == file && site.line == line) addresses.push_back(site.address);
    }
    return addresses;
}

TEST(BreakSites, OneBreakpointAtTheStartOfEachStretchOfALine) {
    struct Row {
        const char* name;
        std::vector<LineRecord> records;
        std::uint32_t line;
        std::vector<std::uint64_t> expected;
    };
    const std::vector<Row> rows = {
        {"one record", {{0, 10, 0x100}, {0, 11, 0x108}}, 10, {0x100}},
        {"records in a row are one stretch, listed out of order",
         {{0, 11, 0x110}, {0, 10, 0x108}, {0, 10, 0x100}, {0, 10, 0x104}},
         10,
         {0x100}},
        {"a loop head: two stretches apart", {{0, 5, 0x10}, {0, 6, 0x20}, {0, 5, 0x30}, {0, 7, 0x40}}, 5, {0x10, 0x30}},
        {"another file's record between breaks the stretch",
         {{0, 5, 0x10}, {-1, 5, 0x14}, {0, 5, 0x18}},
         5,
         {0x10, 0x18}},
        {"an inlined header line between breaks it too", {{0, 5, 0x10}, {1, 5, 0x14}, {0, 5, 0x18}}, 5, {0x10, 0x18}},
        // Several records of one address: the last listed holds it (the others have no code).
        {"an address two lines name: the last listed holds it", {{0, 3, 0x10}, {0, 4, 0x10}, {0, 5, 0x20}}, 4, {0x10}},
        {"the line listed first at a shared address gets none", {{0, 3, 0x10}, {0, 4, 0x10}, {0, 5, 0x20}}, 3, {}},
        {"a line of no measured file gets none", {{-1, 3, 0x10}}, 3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Addresses(BreakSites(row.records), 0, row.line), row.expected);
    }
}

}  // namespace
}  // namespace collect
