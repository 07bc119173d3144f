#include "analysis/source_tree_pairing.h"

#include <set>

#include <gtest/gtest.h>

using Paths = std::vector<std::string>;

TEST(EndsWithBackslash, LooksAtCharactersNotBytes) {
    struct Row {
        const char* name;
        const char* text;
        bool ends;
    } rows[] = {
        {"backslash", "C:\\src\\", true},
        {"letter", "C:\\src", false},
        {"empty", "", false},
        {"trail byte 0x5C of a two-byte character", "C:\\\x95\x5c", false},
        {"two-byte character then backslash", "C:\\\x83\x5c\\", true},
        {"lone lead byte at the end", "C:\\\x95", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EndsWithBackslash(row.text), row.ends);
    }
    EXPECT_EQ(WithTrailingBackslash("C:\\\x95\x5c"), "C:\\\x95\x5c\\");
    EXPECT_EQ(WithTrailingBackslash("C:\\a\\"), "C:\\a\\");
}

TEST(MergeFileLists, BeforeOrderThenAfterOnlyPaths) {
    EXPECT_EQ(MergeFileLists({"a.cpp", "sub\\b.cpp"}, {"sub\\c.cpp", "a.cpp"}),
              (Paths{"a.cpp", "sub\\b.cpp", "sub\\c.cpp"}));
    EXPECT_EQ(MergeFileLists({"Foo.cpp"}, {"foo.cpp"}), (Paths{"Foo.cpp", "foo.cpp"}));  // case counts
    EXPECT_EQ(MergeFileLists({}, {"x", "y"}), (Paths{"x", "y"}));
    EXPECT_EQ(MergeFileLists({"x"}, {}), (Paths{"x"}));
}

TEST(PairFiles, MissingSidesBecomeNoneFile) {
    std::set<std::string> existing = {"B\\a.cpp", "A\\a.cpp", "B\\sub\\b.cpp", "A\\sub\\c.cpp"};
    auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    FilePairs pairs = PairFiles("B\\", "A\\", {"a.cpp", "sub\\b.cpp", "sub\\c.cpp"}, "N", exists);
    EXPECT_EQ(pairs.beforeFiles, (Paths{"B\\a.cpp", "B\\sub\\b.cpp", "N"}));
    EXPECT_EQ(pairs.afterFiles, (Paths{"A\\a.cpp", "N", "A\\sub\\c.cpp"}));
}

TEST(PairFiles, EmptyBeforeFolderMeansNoBeforeTree) {
    // A relative path that happens to exist in the working folder must not be taken for a before file.
    auto exists = [](const std::string&) { return true; };
    FilePairs pairs = PairFiles("", "A\\", {"a.cpp"}, "N", exists);
    EXPECT_EQ(pairs.beforeFiles, (Paths{"N"}));
    EXPECT_EQ(pairs.afterFiles, (Paths{"A\\a.cpp"}));
}
