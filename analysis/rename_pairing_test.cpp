/*
 * Checks line hashing and rename pairing with small files built in memory; nothing is read from
 * disk. Helpers make lists of lines, edit or join them and hash the result into candidates, so a
 * test can tell beforehand how many lines two files share. Most pairing tests are tables of rows
 * that run through PairRenamedFiles and compare the pairs in removed-file order. The frequent-line
 * test builds its input in a loop instead, because it has to exceed kFrequentLineFiles. The tests
 * share no state and can run in any order.
 */
#include "analysis/rename_pairing.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// count distinct code lines named after the file they were first written in.
Texts CodeLines(const std::string& name, int count) {
    // The name and the index make each line unique, so lists made from different names have no
    // line in common and every shared line in a test is there on purpose.
    Texts lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("int " + name + "_" + std::to_string(i) + " = " + std::to_string(i) + ";");
    return lines;
}

// The lines with the given ones rewritten.
Texts Edited(Texts lines, std::initializer_list<int> rewritten) {
    // Indexes count from 0 and must lie within the list. The new text depends on the index alone,
    // so two lists edited at the same index get the same line there.
    for (int line : rewritten) lines[static_cast<std::size_t>(line)] = "// rewritten " + std::to_string(line);
    return lines;
}

Texts Concat(Texts a, const Texts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every line gets an end, the last one too, so the candidate has one hash per entry, blank entries
// included. An empty list gives an empty text and no hashes.
RenameCandidate File(const std::string& path, const Texts& lines, const char* lineEnd = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + lineEnd;
    return {path, LineHashes(text)};
}

struct Expected {
    std::size_t before;
    std::size_t after;
    std::int32_t commonLines;
    std::int32_t lineCount;
    bool identical;
};

void ExpectPairs(const std::vector<RenamePair>& pairs, const std::vector<Expected>& expected) {
    // A wrong size returns from this helper before the loop can index past the shorter list; the
    // calling test still goes on to its next row.
    ASSERT_EQ(pairs.size(), expected.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pairs[i].before, expected[i].before);
        EXPECT_EQ(pairs[i].after, expected[i].after);
        EXPECT_EQ(pairs[i].commonLines, expected[i].commonLines);
        EXPECT_EQ(pairs[i].lineCount, expected[i].lineCount);
        EXPECT_EQ(pairs[i].identical, expected[i].identical);
    }
}

}  // namespace

TEST(LineHashes, OneHashPerLineWithoutItsEnd) {
    // CRLF, a lone CR and LF each end one line, and a last line hashes the same with or without
    // its end.
    EXPECT_EQ(LineHashes("a\r\nb\rc"), LineHashes("a\nb\nc\n"));
    EXPECT_EQ(LineHashes("").size(), 0u);
    EXPECT_EQ(LineHashes("\n\n").size(), 2u);
    std::vector<std::uint64_t> hashes = LineHashes("a\nb\na\n");
    ASSERT_EQ(hashes.size(), 3u);
    EXPECT_EQ(hashes[0], hashes[2]);
    EXPECT_NE(hashes[0], hashes[1]);
    // Trailing spaces belong to the content, so an edit that only strips them changes the hash.
    EXPECT_NE(LineHashes("a ")[0], LineHashes("a")[0]);
}

TEST(PairRenamedFiles, PairsFilesWhoseLinesAreAlike) {
    // With 20 lines the limit is easy to see: 10 rewritten lines leave 10 in common and 2 * 10 >=
    // 20 pairs the files, while 11 leave 9 and 18 < 20 does not.
    const Texts calc = CodeLines("calc", 20);
    const std::string japaneseOld = "\xE6\x97\xA7\\\xE8\xA8\x88\xE7\xAE\x97.cpp";              // 旧\計算.cpp
    const std::string japaneseNew = "\xE6\x96\xB0\\\xE8\xA8\x88\xE7\xAE\x97\xE6\xA9\x9F.cpp";  // 新\計算機.cpp
    // One comment and nine code lines make 10, so a single rewritten line leaves 9 of 10.
    const Texts japanese = Concat({"// \xE8\xA1\xA8\xE3\x81\xAE\xE5\x90\x88\xE8\xA8\x88"}, CodeLines("sum", 9));
    struct Row {
        const char* name;
        std::vector<RenameCandidate> removed;
        std::vector<RenameCandidate> added;
        std::vector<Expected> pairs;
    } rows[] = {
        {"pure move", {File("bench\\main.cpp", calc)}, {File("tools\\bench\\main.cpp", calc)}, {{0, 0, 20, 20, true}}},
        {"move with 3 edited lines",
         {File("a.cpp", calc)},
         {File("lib\\b.cpp", Edited(calc, {2, 7, 19}))},
         {{0, 0, 17, 20, false}}},
        {"line ends changed", {File("a.cpp", calc, "\r\n")}, {File("b.cpp", calc)}, {{0, 0, 20, 20, true}}},
        {"across folders with Japanese names",
         {File(japaneseOld, japanese)},
         {File(japaneseNew, Edited(japanese, {4}))},
         {{0, 0, 9, 10, false}}},
        {"exactly half the lines",
         {File("a.cpp", calc)},
         {File("b.cpp", Edited(calc, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))},
         {{0, 0, 10, 20, false}}},
        {"below half", {File("a.cpp", calc)}, {File("b.cpp", Edited(calc, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))}, {}},
        {"half of the larger file",
         {File("a.cpp", CodeLines("a", 10))},
         {File("b.cpp", Concat(CodeLines("a", 10), CodeLines("b", 10)))},
         {{0, 0, 10, 20, false}}},
        {"less than half of the larger file",
         {File("a.cpp", Concat(CodeLines("a", 10), CodeLines("b", 11)))},
         {File("b.cpp", CodeLines("a", 10))},
         {}},
        {"a repeated line counts as often as both hold it",
         {File("a.cpp", {"x", "x", "x", "x", "y"})},
         {File("b.cpp", {"x", "x", "x", "x", "z"})},
         {{0, 0, 4, 5, false}}},
        // "x" four times against once is one line in common, not four.
        {"a repeated line counts no more often than both hold it",
         {File("a.cpp", Concat({"x", "x", "x", "x"}, CodeLines("a", 4)))},
         {File("b.cpp", Concat({"x"}, CodeLines("b", 7)))},
         {}},
        {"empty files are never paired", {File("a.cpp", {})}, {File("b.cpp", {})}, {}},
        {"no added file", {File("a.cpp", calc)}, {}, {}},
    };
    // Where sizes differ, the larger file sets the limit: a 10-line file wholly contained in one
    // of 21 lines stays unpaired, since 2 * 10 < 21.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPairs(PairRenamedFiles(row.removed, row.added), row.pairs);
    }
}

TEST(PairRenamedFiles, BestMatchFirstEachFileOnce) {
    const Texts a = CodeLines("a", 20);
    const Texts b = CodeLines("b", 20);
    const Texts c = CodeLines("c", 5);
    // The same multiset of lines in another order: 20 of 20 in common, but not identical.
    Texts reordered = a;
    std::swap(reordered[0], reordered[1]);
    struct Row {
        const char* name;
        std::vector<RenameCandidate> removed;
        std::vector<RenameCandidate> added;
        std::vector<Expected> pairs;
    } rows[] = {
        {"two similar candidates: the better one",
         {File("a.cpp", a)},
         {File("x.cpp", Edited(a, {0, 1, 2, 3, 4})), File("y.cpp", Edited(a, {0, 1}))},
         {{0, 1, 18, 20, false}}},
        {"identical before reordered",
         {File("a.cpp", a)},
         {File("x.cpp", reordered), File("y.cpp", a)},
         {{0, 1, 20, 20, true}}},
        {"the same file name on a tie, letter case aside",
         {File("old\\Util.cpp", a)},
         {File("new\\other.cpp", a), File("new\\util.CPP", a)},
         {{0, 1, 20, 20, true}}},
        {"list order on a full tie", {File("a.cpp", a), File("b.cpp", a)}, {File("c.cpp", a)}, {{0, 0, 20, 20, true}}},
        // Taken in list order, the first removed file would take the second one's better match (19 of 25
        // lines) and leave the second without one.
        {"the best pair over all files first",
         {File("r1.cpp", Concat(b, c)), File("r2.cpp", b)},
         {File("x.cpp", Concat(Edited(b, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), c)), File("y.cpp", Edited(b, {0}))},
         {{0, 0, 15, 25, false}, {1, 1, 19, 20, false}}},
    };
    // In the last row r2 and y share 19 of 20 and are taken first. That rules out r1 with y at 19
    // of 25, which leaves r1 with x at 15 of 25; r2 with x has only 10 of 25 and is no candidate.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPairs(PairRenamedFiles(row.removed, row.added), row.pairs);
    }
}

// Lines that many files hold lead to no candidate, but count once a rarer line has found one, and
// identical files are paired even when they hold nothing else.
TEST(PairRenamedFiles, FrequentLinesStillCount) {
    const Texts boilerplate = {"{", "}", "", "return 0;", "{", "}", "", "return 0;", "#pragma once", "// licence"};
    std::vector<RenameCandidate> added;
    // One file more than the limit, since a line counts as frequent only when more than
    // kFrequentLineFiles added files hold it.
    for (std::size_t i = 0; i < kFrequentLineFiles + 1; ++i) {
        added.push_back(
            File("other" + std::to_string(i) + ".cpp", Concat(boilerplate, CodeLines("o" + std::to_string(i), 3))));
    }
    // 10 frequent lines and 4 rare ones, one rare line rewritten: 13 of 14 in common, 3 of them rare.
    const Texts moved = Concat(boilerplate, CodeLines("m", 4));
    // Index 13 is the last of the 14 lines. The three rare lines left lead here; the other files
    // share 10 of 14 with the removed one, which would be enough, but no rare line leads to them.
    added.push_back(File("moved.cpp", Edited(moved, {13})));
    added.push_back(File("only_boilerplate.cpp", boilerplate));
    // Frequent lines of other texts are no lines in common: "x" once and "r" make 2 of 8, though the
    // frequent lines of both would allow 5.
    added.push_back(File("braces.cpp", {"}", "}", "}", "x", "r", "s1", "s2", "s3"}));
    // For the two braces files the quick bound is 2 rare lines + min(3, 3) frequent ones = 5, and
    // 2 * 5 >= 8 lets them through; the exact count of 2 then rejects them, as 2 * 2 < 8.
    std::vector<RenameCandidate> removed = {File("m.cpp", moved), File("b.cpp", boilerplate),
                                            File("braces.cpp", {"{", "{", "{", "x", "x", "x", "x", "r"})};
    // The generated files take indexes 0 to kFrequentLineFiles, so the three added after them
    // start at kFrequentLineFiles + 1.
    ExpectPairs(PairRenamedFiles(removed, added),
                {{0, kFrequentLineFiles + 1, 13, 14, false}, {1, kFrequentLineFiles + 2, 10, 10, true}});
}

TEST(PairRenamedFiles, ATieBetweenAddedFilesGoesToTheEarlierOne) {
    const Texts a = CodeLines("a", 20);
    struct Row {
        const char* name;
        std::vector<RenameCandidate> removed;
        std::vector<RenameCandidate> added;
        std::vector<Expected> pairs;
    } rows[] = {
        {"two identical added files", {File("a.cpp", a)}, {File("x.cpp", a), File("y.cpp", a)}, {{0, 0, 20, 20, true}}},
        {"names in the other order", {File("a.cpp", a)}, {File("y.cpp", a), File("x.cpp", a)}, {{0, 0, 20, 20, true}}},
        {"three edited alike",
         {File("a.cpp", a)},
         {File("x.cpp", Edited(a, {1})), File("y.cpp", Edited(a, {2})), File("z.cpp", Edited(a, {3}))},
         {{0, 0, 19, 20, false}}},
        {"the same name on both, in either letter case",
         {File("old\\a.cpp", a)},
         {File("p\\b.cpp", a), File("q\\A.cpp", a), File("r\\a.CPP", a)},
         {{0, 1, 20, 20, true}}},
        {"two removed files and three added ones",
         {File("a.cpp", a), File("b.cpp", a)},
         {File("x.cpp", a), File("y.cpp", a), File("z.cpp", a)},
         {{0, 0, 20, 20, true}, {1, 1, 20, 20, true}}},
    };
    // In the last row all six combinations tie. The first removed file takes x, the second finds x
    // taken and gets y, and z stays unpaired.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPairs(PairRenamedFiles(row.removed, row.added), row.pairs);
    }
}
