#include "collect/line_index.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace collect {
namespace {

TEST(ComparablePath, ComparesNamesAsWindowsDoes) {
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        bool same;
    };
    const Row rows[] = {
        {"separators either way", "C:/p/src/a.cpp", "C:\\p\\src\\a.cpp", true},
        {"doubled separators", "C:\\p\\\\src//a.cpp", "C:\\p\\src\\a.cpp", true},
        {"a \".\" folder", "/home/b/./src/./a.cpp", "/home/b/src/a.cpp", true},
        {"a \"..\" folder, as an include of ../x.h records it", "/b/src/detail/../common.h", "/b/src/common.h", true},
        {"two \"..\"", "/b/src/a/b/../../c.h", "/b/src/c.h", true},
        {"no \"..\" above the root", "/../b/c.h", "/b/c.h", true},
        {"a relative \"..\" that climbs stays", "../c.h", "c.h", false},
        {"a leading \".\\\"", ".\\src\\a.cpp", "src\\a.cpp", true},
        {"Latin-1 letters in either case", "\xC3\x84rger.cpp", "\xC3\xA4rger.cpp", true},  // Ä, ä
        {"Greek", "\xCE\xA3.cpp", "\xCF\x83.cpp", true},                                   // Σ, σ
        {"Cyrillic", "\xD0\x96.cpp", "\xD0\xB6.cpp", true},                                // Ж, ж
        {"full-width Latin", "\xEF\xBC\xA1.cpp", "\xEF\xBD\x81.cpp", true},                // Ａ, ａ
        {"Japanese is no letter pair", "\xE8\xA1\xA8.cpp", "\xE8\xA1\xA8.cpp", true},      // 表
        {"two different Japanese names", "\xE8\xA1\xA8.cpp", "\xE3\x82\xBD.cpp", false},   // 表, ソ
        {"a name that only ends alike", "/b/xa.cpp", "/b/a.cpp", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ComparablePath(row.a) == ComparablePath(row.b), row.same);
    }
}

TEST(ComparablePath, EveryLetterFoldsToTheOtherCase) {
    // The whole alphabet, against a plain rule: upper and lower case of each letter are one name,
    // two different letters are never.
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string upper(1, c), lower(1, static_cast<char>(c - 'A' + 'a'));
        SCOPED_TRACE(upper);
        EXPECT_EQ(ComparablePath("\\X" + upper + ".H"), ComparablePath("\\x" + lower + ".h"));
        if (c != 'Z') {
            EXPECT_NE(ComparablePath(upper), ComparablePath(std::string(1, static_cast<char>(c + 1))));
        }
    }
    EXPECT_NE(ComparablePath("@"), ComparablePath("`"));  // the characters next to the letters
    EXPECT_NE(ComparablePath("["), ComparablePath("{"));
}

// The solution folder's files as a test names them: each and every folder above them exist.
ExistsBelowSolution Tree(std::vector<std::string> files) {
    std::set<std::string> paths;
    for (const std::string& file : files) {
        std::string path = ComparablePath(file);
        paths.insert(path);
        for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
            paths.insert(path.substr(0, at));
    }
    return [paths](const std::string& relative) { return paths.count(relative) != 0; };
}

TEST(FileMatcher, MatchesAModuleFileByItsPathBelowTheBuildFolder) {
    const FileMatcher matcher({"a.cpp", ".\\src\\a.cpp", ".\\lib\\b.h"});
    struct Row {
        const char* name;
        std::vector<std::string> moduleFiles;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"the build machine's Linux paths", {"/home/build/project/src/a.cpp", "/home/build/project/lib/b.h"}, {1, 2}},
        {"a Windows path in other letter case", {"C:\\Project\\SRC\\A.CPP", "C:\\Project\\lib\\b.h"}, {1, 2}},
        {"a file at the top of the build folder", {"/b/p/a.cpp", "/b/p/src/a.cpp"}, {0, 1}},
        {"a name that only ends alike is another file", {"/b/p/lib/bb.h", "/b/p/src/a.cpp"}, {-1, 1}},
        {"a folder that only ends alike is another folder", {"/b/p/xlib/b.h", "/b/p/src/a.cpp"}, {-1, 1}},
        {"doubled and mixed separators", {"D:\\x\\\\lib//b.h"}, {2}},
        {"an include through \"..\"", {"/b/p/src/detail/../../lib/b.h", "/b/p/src/a.cpp"}, {2, 1}},
        {"relative names (no compilation folder)", {"lib/b.h", "src/a.cpp"}, {2, 1}},
        {"the system's headers are no measured files", {"/usr/include/a.cpp", "/b/p/src/a.cpp"}, {-1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(matcher.MatchModule(row.moduleFiles, Tree({"a.cpp", "src/a.cpp", "lib/b.h"})).measured, row.expected);
    }
}

TEST(FileMatcher, AFileAtTheTopMatchesOnlyAFileAtTheTopOfTheBuildFolder) {
    // A program built only from tests\main.cpp: the solution's main.cpp is not in it, however the
    // names end.
    const FileMatcher matcher({"main.cpp"});
    const ExistsBelowSolution tree = Tree({"main.cpp", "tests/main.cpp", "src/lib.cpp", "include/lib.h"});
    const ModuleFileMatch match =
        matcher.MatchModule({"/b/p/tests/main.cpp", "/b/p/src/lib.cpp", "/b/p/include/lib.h"}, tree);
    EXPECT_EQ(match.measured, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(match.root, "\\b\\p\\");
    // Built from both: the top one is found.
    const FileMatcher both({"main.cpp", "tests/main.cpp"});
    EXPECT_EQ(both.MatchModule({"/b/p/tests/main.cpp", "/b/p/main.cpp", "/b/p/src/lib.cpp"}, tree).measured,
              (std::vector<int>{1, 0, -1}));
}

TEST(FileMatcher, AMatchWithItsFoldersSaysMoreThanABareName) {
    // The module names one file that is src\x.cpp if it was built in /b/, x.cpp if in /b/src/.
    const FileMatcher matcher({"x.cpp", "src\\x.cpp"});
    const ModuleFileMatch match = matcher.MatchModule({"/b/src/x.cpp"}, Tree({"x.cpp", "src/x.cpp"}));
    EXPECT_EQ(match.measured, (std::vector<int>{1}));
    EXPECT_TRUE(match.ambiguous.empty());
}

TEST(FileMatcher, ANameThatCouldBeEitherOfTwoFilesIsNeither) {
    // util.cpp at the top of the solution folder; the module holds two files of that name, and
    // nothing tells which of their folders stands for the solution folder.
    const FileMatcher matcher({"util.cpp"});
    const ModuleFileMatch match = matcher.MatchModule({"/b/x/util.cpp", "/b/y/util.cpp"}, Tree({"util.cpp"}));
    EXPECT_EQ(match.measured, (std::vector<int>{-1, -1}));
    ASSERT_EQ(match.ambiguous.size(), 1u);
    EXPECT_EQ(match.ambiguous[0].measured, "util.cpp");
    EXPECT_EQ(match.ambiguous[0].moduleFiles, (std::vector<std::string>{"/b/x/util.cpp", "/b/y/util.cpp"}));
    EXPECT_EQ(match.root, "");
    // Another of the module's files that exists below the solution folder settles it.
    const ModuleFileMatch settled =
        matcher.MatchModule({"/b/x/util.cpp", "/b/y/util.cpp", "/b/y/util.h"}, Tree({"util.cpp", "util.h"}));
    EXPECT_EQ(settled.measured, (std::vector<int>{-1, 0, -1}));
    EXPECT_TRUE(settled.ambiguous.empty());
}

TEST(FileMatcher, TwoFilesOfOneNameInTwoFolders) {
    const FileMatcher matcher({"a\\util.cpp", "b\\util.cpp"});
    const ModuleFileMatch match = matcher.MatchModule(
        {"C:\\w\\b\\util.cpp", "C:\\w\\a\\util.cpp", "C:\\elsewhere\\util.cpp"}, Tree({"a/util.cpp", "b/util.cpp"}));
    EXPECT_EQ(match.measured, (std::vector<int>{1, 0, -1}));
}

TEST(FileMatcher, AFileOutsideTheSolutionFolderMatchesByItsWholePath) {
    const FileMatcher matcher({"D:\\lib\\x.cpp", "src\\a.cpp"});
    EXPECT_EQ(matcher.MatchModule({"d:/LIB/x.cpp", "/b/src/a.cpp", "/b/lib/x.cpp"}, Tree({"src/a.cpp"})).measured,
              (std::vector<int>{0, 1, -1}));
}

TEST(FileMatcher, JapaneseNamesMatchInUtf8) {
    // 表示.cpp in UTF-8, as gcc and clang record it.
    const std::string name = "\xE8\xA1\xA8\xE7\xA4\xBA.cpp";
    const FileMatcher matcher({".\\src\\" + name});
    EXPECT_EQ(matcher.MatchModule({"/b/SRC/" + name}, Tree({"src/" + name})).measured, (std::vector<int>{0}));
}

std::vector<std::uint64_t> Starts(const std::vector<BreakSite>& sites, int file, std::uint32_t line) {
    std::vector<std::uint64_t> starts;
    for (const BreakSite& site : sites) {
        if (site.file == file && site.line == line) starts.push_back(site.address);
    }
    return starts;
}

TEST(BreakSites, OneBreakpointAtTheStartOfEachRunOfALine) {
    struct Row {
        const char* name;
        std::vector<CodeRange> ranges;
        std::uint32_t line;
        std::vector<std::uint64_t> expected;
    };
    const std::vector<Row> rows = {
        {"one range", {{0, 10, 0x100, 0x108}, {0, 11, 0x108, 0x110}}, 10, {0x100}},
        {"ranges that adjoin are one run, listed out of order",
         {{0, 11, 0x110, 0x118}, {0, 10, 0x108, 0x110}, {0, 10, 0x100, 0x104}, {0, 10, 0x104, 0x108}},
         10,
         {0x100}},
        {"a loop head: two runs apart", {{0, 5, 0x10, 0x20}, {0, 6, 0x20, 0x30}, {0, 5, 0x30, 0x40}}, 5, {0x10, 0x30}},
        // Code between the two of no line at all (a gap) still parts them: the second run is the
        // path the tests may take.
        {"code of no line between", {{0, 5, 0x10, 0x14}, {0, 5, 0x18, 0x20}}, 5, {0x10, 0x18}},
        {"an inlined header line between",
         {{0, 5, 0x10, 0x14}, {1, 5, 0x14, 0x18}, {0, 5, 0x18, 0x20}},
         5,
         {0x10, 0x18}},
        {"overlapping ranges of one line are one run", {{0, 7, 0x10, 0x20}, {0, 7, 0x18, 0x28}}, 7, {0x10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Starts(BreakSites(row.ranges), 0, row.line), row.expected);
    }
}

TEST(RangesOfRecords, AnAddressTwoLinesNameGoesToTheLineWhoseCodeBeginsThere) {
    struct Row {
        const char* name;
        std::vector<LineRecord> records;
        std::vector<std::pair<std::uint32_t, std::uint64_t>> expected;  // line, start
    };
    const std::vector<Row> rows = {
        // The function placed before ends with line 12 (its closing brace); the listing also
        // names 12 at the next function's first address, before or after that function's line.
        {"the end of the function before, listed after",
         {{0, 10, 0x100, 0}, {0, 12, 0x118, 0}, {0, 20, 0x120, 0}, {0, 12, 0x120, 0}, {0, 21, 0x128, 0}},
         {{10, 0x100}, {12, 0x118}, {20, 0x120}, {21, 0x128}}},
        {"the end of the function before, listed first",
         {{0, 10, 0x100, 0}, {0, 12, 0x118, 0}, {0, 12, 0x120, 0}, {0, 20, 0x120, 0}, {0, 21, 0x128, 0}},
         {{10, 0x100}, {12, 0x118}, {20, 0x120}, {21, 0x128}}},
        {"two lines of which none held the address before: the last listed",
         {{0, 3, 0x10, 0}, {0, 4, 0x10, 0}, {0, 5, 0x20, 0}},
         {{4, 0x10}, {5, 0x20}}},
        // The same line number in another file is another line.
        {"the same number in another file begins there",
         {{0, 12, 0x118, 0}, {1, 12, 0x120, 1}, {0, 12, 0x120, 0}},
         {{12, 0x118}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<std::uint32_t, std::uint64_t>> got;
        for (const CodeRange& range : RangesOfRecords(row.records)) {
            if (range.file == 0) got.emplace_back(range.line, range.start);
        }
        EXPECT_EQ(got, row.expected);
    }
}

TEST(RangesOfRecords, ATableOfRealisticSizeKeepsEveryFunctionsFirstLine) {
    // Three hundred functions laid out one after another, each of a few lines, and each function's
    // last line also named at the next function's first address, before or after its first line
    // (as listings give it). Every function's first line must get its first address.
    std::mt19937 random(7);
    std::vector<LineRecord> records;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> firstLines;
    std::uint64_t address = 0x1000;
    std::uint32_t line = 1;
    for (int function = 0; function < 300; ++function) {
        const std::uint32_t first = line;
        firstLines.emplace_back(first, address);
        if (!records.empty() && random() % 2 == 0) {
            const LineRecord end = records.back();
            records.push_back({0, first, address, 0});
            records.push_back({end.file, end.line, address, end.source});
        } else if (!records.empty()) {
            records.push_back({records.back().file, records.back().line, address, records.back().source});
            records.push_back({0, first, address, 0});
        } else {
            records.push_back({0, first, address, 0});
        }
        const int lines = 2 + static_cast<int>(random() % 5);
        for (int i = 1; i < lines; ++i) {
            address += 4 + random() % 12;
            records.push_back({0, first + i, address, 0});
        }
        address += 4 + random() % 12;
        line = first + lines + 2;
    }
    std::shuffle(records.begin(), records.end(), random);
    // Where two records share an address the listing keeps their order: put each pair back.
    std::stable_sort(records.begin(), records.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.address < b.address; });
    std::map<std::uint32_t, std::uint64_t> starts;
    for (const BreakSite& site : BreakSites(RangesOfRecords(records))) {
        if (starts.count(site.line) == 0) starts[site.line] = site.address;
    }
    for (const auto& [first, at] : firstLines) {
        SCOPED_TRACE(first);
        ASSERT_EQ(starts.count(first), 1u);
        EXPECT_EQ(starts[first], at);
    }
}

}  // namespace
}  // namespace collect
