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

TEST(SplitPatterns, PiecesWithoutBlanksOrEmptyOnes) {
    EXPECT_EQ(SplitPatterns("*.cpp; *.h ;;\t*.cs\t;"), (Paths{"*.cpp", "*.h", "*.cs"}));
    EXPECT_EQ(SplitPatterns(""), Paths{});
    EXPECT_EQ(SplitPatterns(" ; "), Paths{});
    EXPECT_EQ(SplitPatterns("a b.txt"), (Paths{"a b.txt"}));
}

TEST(MatchesPattern, WildcardsOnWholeRelativePaths) {
    struct Row {
        const char* path;
        const char* pattern;
        bool matches;
    } rows[] = {
        {"a.cpp", "*.cpp", true},
        {"src\\deep\\a.cpp", "*.cpp", true},  // '*' crosses folders
        {"a.cpp.bak", "*.cpp", false},        // the whole path must match
        {"A.CPP", "*.cpp", true},             // letter case does not count
        {"src\\a.cpp", "src\\*", true},
        {"test\\a.cpp", "src\\*", false},
        {"a.c", "?.c", true},
        {"ab.c", "?.c", false},
        {"", "*", true},
        {"x", "", false},
        {"a.h", "*.h*", true},
        {"aXbXc", "*X*X*", true},
        {"aXb", "*X*X*", false},
        // Code page 932: 表 (95 5C) is one character for '?', and its second byte is no backslash.
        {"\x95\x5C.cpp", "?.cpp", true},
        {"\x95\x5C.cpp", "*\\*", false},
        // ア (83 41) and 舛 (83 61) differ only in a second byte that looks like A and a.
        {"\x83\x41.h", "\x83\x61.h", false},
        {"\x83\x41.h", "\x83\x41.H", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " ~ " + row.pattern);
        EXPECT_EQ(MatchesPattern(row.path, row.pattern), row.matches);
    }
}

// Every printable ASCII character against every other: equal characters match, and so do a letter
// A-Z and its lower-case twin; no other pair does (not '@' and '`', '[' and '{', '\' and '|').
TEST(MatchesPattern, EveryLetterInEitherCaseAndNoOtherCharacter) {
    auto sameLetter = [](char a, char b) {
        const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        const char* lower = "abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 26; ++i) {
            if ((a == upper[i] || a == lower[i]) && (b == upper[i] || b == lower[i])) return true;
        }
        return false;
    };
    for (char p = '!'; p <= '~'; ++p) {
        if (p == '*' || p == '?') continue;
        for (char t = '!'; t <= '~'; ++t) {
            std::string pattern = std::string("src\\") + p + ".cpp";
            std::string path = std::string("src\\") + t + ".cpp";
            SCOPED_TRACE(path + " ~ " + pattern);
            EXPECT_EQ(MatchesPattern(path, pattern), p == t || sameLetter(p, t));
        }
    }
}

// Patterns that start with a folder match below the tree's top only: the relative path of a file
// that is gone comes from the before folder, of any other from the after folder.
TEST(SelectPairs, PatternsAnchoredAtAFolder) {
    const std::string before = "C:\\work\\before\\", after = "D:\\after\\", none = "C:\\tool\\NoneFile.dat";
    FilePairs pairs;
    auto add = [&](const std::string& relative, bool inBefore, bool inAfter) {
        pairs.beforeFiles.push_back(inBefore ? before + relative : none);
        pairs.afterFiles.push_back(inAfter ? after + relative : none);
    };
    add("src\\a.cpp", true, true);
    add("src\\gone.cpp", true, false);
    add("src\\new.cpp", false, true);
    add("src\\deep\\b.cpp", true, true);
    add("SRC\\c.cpp", true, true);
    add("lib\\src\\d.cpp", true, true);
    add("lib\\src\\gone.cpp", true, false);
    add("srcx\\e.cpp", true, true);
    add("src.cpp", true, true);

    FilePairs selected = SelectPairs(pairs, before, after, none, {"src\\*"}, {});
    EXPECT_EQ(selected.beforeFiles, (Paths{before + "src\\a.cpp", before + "src\\gone.cpp", none,
                                           before + "src\\deep\\b.cpp", before + "SRC\\c.cpp"}));
    EXPECT_EQ(selected.afterFiles, (Paths{after + "src\\a.cpp", none, after + "src\\new.cpp",
                                          after + "src\\deep\\b.cpp", after + "SRC\\c.cpp"}));

    // Anchored exclusions: everything but what lies below src\deep and lib.
    selected = SelectPairs(pairs, before, after, none, {}, {"src\\deep\\*", "lib\\*"});
    EXPECT_EQ(selected.afterFiles, (Paths{after + "src\\a.cpp", none, after + "src\\new.cpp", after + "SRC\\c.cpp",
                                          after + "srcx\\e.cpp", after + "src.cpp"}));
    EXPECT_EQ(selected.beforeFiles[1], before + "src\\gone.cpp");
}

TEST(SelectPairs, ByTheAfterPathOrTheBeforePathOfAFileThatIsGone) {
    FilePairs pairs;
    auto add = [&](const std::string& before, const std::string& after) {
        pairs.beforeFiles.push_back(before);
        pairs.afterFiles.push_back(after);
    };
    add("B\\src\\a.cpp", "A\\src\\a.cpp");
    add("B\\src\\gone.cpp", "N");
    add("N", "A\\src\\new.h");
    add("B\\docs\\x.md", "A\\docs\\x.md");
    add("B\\src\\gen.cpp", "A\\src\\gen.cpp");
    add("B\\a.cpp.md", "N");
    FilePairs selected = SelectPairs(pairs, "B\\", "A\\", "N", {"*.cpp", "*.h"}, {"*\\gen.*"});
    EXPECT_EQ(selected.beforeFiles, (Paths{"B\\src\\a.cpp", "B\\src\\gone.cpp", "N"}));
    EXPECT_EQ(selected.afterFiles, (Paths{"A\\src\\a.cpp", "N", "A\\src\\new.h"}));
    // No include patterns: everything but the excluded.
    EXPECT_EQ(SelectPairs(pairs, "B\\", "A\\", "N", {}, {"*.md"}).afterFiles,
              (Paths{"A\\src\\a.cpp", "N", "A\\src\\new.h", "A\\src\\gen.cpp"}));
}

// Trace mode measures code; a pattern that names a type or a file brings other files in, one that
// names neither does not, and exclude always wins.
TEST(UnmeasuredReason, CodeFilesAndFilesAPatternNamesExplicitly) {
    struct Row {
        const char* name;
        const char* path;
        std::vector<std::string> include;
        std::vector<std::string> exclude;
        Unmeasured reason;
    } rows[] = {
        {"C++ source", "src\\a.cpp", {}, {}, Unmeasured::kNone},
        {"header in upper case", "src\\A.H", {}, {}, Unmeasured::kNone},
        {"script", "web\\app.tsx", {}, {}, Unmeasured::kNone},
        {"build file", "CMakeLists.txt", {}, {}, Unmeasured::kNotCode},
        {"readme", "README.md", {}, {}, Unmeasured::kNotCode},
        {"no extension", "TODO", {}, {}, Unmeasured::kNotCode},
        {"a dot in a folder only", "doc.cpp\\notes", {}, {}, Unmeasured::kNotCode},
        {"by its type", "doc\\impl.md", {"*.cpp", "*.md"}, {}, Unmeasured::kNone},
        {"by its type in upper case", "doc\\impl.md", {"*.MD"}, {}, Unmeasured::kNone},
        {"by its name", "CMakeLists.txt", {"CMakeLists.txt"}, {}, Unmeasured::kNone},
        {"by a name without extension", "src\\port\\Makefile", {"src\\*\\Makefile"}, {}, Unmeasured::kNone},
        {"by a folder's type", "doc\\x.txt", {"doc\\*.txt"}, {}, Unmeasured::kNone},
        {"a folder pattern names no type", "src\\CMakeLists.txt", {"src\\*"}, {}, Unmeasured::kNotCode},
        {"every file names no type", "README.md", {"*"}, {}, Unmeasured::kNotCode},
        {"any extension names no type", "README.md", {"*.*"}, {}, Unmeasured::kNotCode},
        {"a wildcard in the extension", "x.cmake", {"*.c*"}, {}, Unmeasured::kNotCode},
        {"a code file a folder pattern takes", "src\\a.cpp", {"src\\*"}, {}, Unmeasured::kNone},
        {"matching no pattern", "lib\\a.cpp", {"src\\*"}, {}, Unmeasured::kByPattern},
        {"excluded code", "gen\\a.cpp", {}, {"gen\\*"}, Unmeasured::kByPattern},
        {"excluded though named", "README.md", {"*.md"}, {"README.*"}, Unmeasured::kByPattern},
        // The second byte of 表 is 0x5C: no separator, so the pattern ends in a fixed extension.
        {"an extension of a code page 932 character", "x.\x95\x5C", {"*.\x95\x5C"}, {}, Unmeasured::kNone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UnmeasuredReason(row.path, row.include, row.exclude), row.reason);
    }
}
