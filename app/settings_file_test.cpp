/*
 * Pins the settings format from both sides: how text is cut into pieces, which bytes the values
 * become, and what short or odd files read as. Tables of named rows run through a loop, and
 * SCOPED_TRACE adds the row's name to a failure. The expected contents are built from literals and
 * kDefaultFilePatterns, so a change of line order made alike in writer and reader would still fail
 * here. The two Settings tests also feed written text back through ParseSettings to see the values
 * return.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

using Pieces = std::vector<std::string>;

TEST(SplitString, PiecesBetweenDelimiters) {
    struct Row {
        const char* name;
        std::string text;
        Pieces pieces;
    } rows[] = {
        {"empty text is one empty piece", "", {""}},
        {"no delimiter", "abc", {"abc"}},
        {"ending with the delimiter gives a last empty piece", "a\n", {"a", ""}},
        {"two in a row give an empty piece", "a\n\nb", {"a", "", "b"}},
        {"only delimiters", "\n\n", {"", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list starts with an entry of its own, which shows that SplitString appends and
        // leaves earlier pieces alone.
        Pieces list = {"kept"};
        SplitString(row.text, list, "\n");
        Pieces expected = {"kept"};
        expected.insert(expected.end(), row.pieces.begin(), row.pieces.end());
        EXPECT_EQ(list, expected);
    }
}

// The 24 bytes are seven options of two bytes (14), "15\n" (3), three one-digit texts (6) and the
// line feed of the empty label (1).
TEST(FormatSettings, FirstStartDefaultsAre24Bytes) {
    std::string content = FormatSettings({0, 0, 0, 0, 0, 0, 0}, {"15", "1", "4", "0", ""});
    EXPECT_EQ(content, "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n");
    EXPECT_EQ(content.size(), 24u);
    EXPECT_EQ(FormatSettings({-1, 1, 0, 1, 0, -1, 1}, {"a", "b", "c", "d", "R&D"}),
              "-1\n1\n0\n1\n0\n-1\n1\na\nb\nc\nd\nR&D\n");
}

TEST(ParseSettings, ShortAndOddFiles) {
    using Options = std::array<int, 7>;
    // A row with hasOptions false leaves its options empty, as they are not compared. The
    // zero-byte row gives its length, since a string made from the literal alone would end at the
    // zero.
    struct Row {
        const char* name;
        std::string content;
        bool hasOptions;
        Options options;
        Pieces texts;
    } rows[] = {
        {"a saved file round-trips; the piece after the last line feed is ignored",
         "2\n1\n0\n1\n1\n3\n1\n15\n1\n4\n0\nRun1\n",
         true,
         {2, 1, 0, 1, 1, 3, 1},
         {"15", "1", "4", "0", "Run1"}},
        {"seven numbers and a line feed set the first text empty",
         "1\n1\n1\n1\n1\n1\n1\n",
         true,
         {1, 1, 1, 1, 1, 1, 1},
         {""}},
        {"seven numbers without a last line feed set no text", "1\n1\n1\n1\n1\n1\n1", true, {1, 1, 1, 1, 1, 1, 1}, {}},
        {"six numbers and a line feed give 0 for the seventh", "1\n1\n1\n1\n1\n1\n", true, {1, 1, 1, 1, 1, 1, 0}, {}},
        {"six numbers without it apply nothing", "1\n1\n1\n1\n1\n1", false, {}, {}},
        {"five numbers with a line feed apply nothing", "1\n1\n1\n1\n1\n", false, {}, {}},
        {"numbers read like atoi", "01\n1x\n  1\nx1\n-1\n2\n\n", true, {1, 1, 1, 0, -1, 2, 0}, {""}},
        {"CR LF keeps the CR in the texts",
         "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\nv\r\n",
         true,
         {0, 0, 0, 0, 0, 0, 0},
         {"v\r", ""}},
        {"lines after the twelfth are ignored",
         "0\n0\n0\n0\n0\n0\n0\na\nb\nc\nd\ne\nf\n",
         true,
         {0, 0, 0, 0, 0, 0, 0},
         {"a", "b", "c", "d", "e"}},
        {"the content ends at a zero byte",
         std::string("0\n0\n0\n0\n0\n0\n0\nab\0cd\n", 19),
         true,
         {0, 0, 0, 0, 0, 0, 0},
         {"ab"}},
        {"a file of more than 1000 bytes is read whole",
         "0\n0\n0\n0\n0\n0\n0\n" + std::string(1500, 'v') + "\nw\n",
         true,
         {0, 0, 0, 0, 0, 0, 0},
         {std::string(1500, 'v'), "w", ""}},
        {"empty file", "", false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadedSettings loaded = ParseSettings(row.content);
        // ASSERT ends the test on a mismatch, so the next line does not dereference an empty
        // optional.
        ASSERT_EQ(loaded.options.has_value(), row.hasOptions);
        if (row.hasOptions) EXPECT_EQ(*loaded.options, row.options);
        // Checked for the rows without options too: fewer than seven lines must give no texts at
        // all.
        EXPECT_EQ(loaded.texts, row.texts);
    }
}

TEST(Settings, LinesAfterTheTwelfthOnlyWhenAValueIsNotItsDefault) {
    const std::array<std::string, 5> texts = {"15", "1", "4", "0", ""};
    const std::string twelve = "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n";
    EXPECT_EQ(FormatSettings({0, 0, 0, 0, 0, 0, 0}, texts, DefaultMoreSettings()), twelve);
    MoreSettings more = DefaultMoreSettings();
    more.builtIn = true;
    more.onePerBlock = true;
    more.exclude = "gen\\*";
    std::string written = FormatSettings({0, 0, 0, 0, 0, 0, 0}, texts, more);
    EXPECT_EQ(written, twelve + "1\n0\n1\n0\n" + kDefaultFilePatterns + "\ngen\\*\n");
    LoadedSettings loaded = ParseSettings(written);
    EXPECT_TRUE(loaded.more == more);
    more.ignoreCodePage = true;
    EXPECT_EQ(FormatSettings({0, 0, 0, 0, 0, 0, 0}, texts, more), written + "1\n");
    EXPECT_TRUE(ParseSettings(written + "1\n").more.ignoreCodePage);
    // An older reader takes its five texts and nothing of the new lines.
    EXPECT_EQ(loaded.texts, (Pieces{"15", "1", "4", "0", ""}));
    struct Row {
        const char* name;
        std::string content;
        bool builtIn, codeLinesOnly, onePerBlock, filterFiles;
        std::string files, exclude;
    } rows[] = {
        {"every file written before", twelve, false, false, false, false, kDefaultFilePatterns, ""},
        {"the built-in comparison alone", twelve + "1\n", true, false, false, false, kDefaultFilePatterns, ""},
        {"numbers read like the others, without a last line feed", twelve + " 1\r\n0\n1x\n1", true, false, true,
         true, kDefaultFilePatterns, ""},
        {"a pattern text counts once its line feed is there", twelve + "0\n1\n0\n1\n*.cpp\n*.x", false, true, false,
         true, "*.cpp", ""},
        {"an empty pattern text is kept empty", twelve + "0\n0\n0\n0\n\n\n", false, false, false, false, "", ""},
        {"the code page option is line 19", twelve + "0\n0\n0\n0\n\n\n1\n", false, false, false, false, "", ""},
        {"a label of 1 is a label", "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n1\n", false, false, false, false,
         kDefaultFilePatterns, ""},
    };
    // In the pattern row "*.x" is the 18th piece, with no line feed after it: files takes *.cpp
    // from the 17th, while exclude keeps its default, the empty text. In the last row the 1 is
    // piece 12, the label, and builtIn sees the empty piece 13.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MoreSettings got = ParseSettings(row.content).more;
        EXPECT_EQ(got.builtIn, row.builtIn);
        EXPECT_EQ(got.codeLinesOnly, row.codeLinesOnly);
        EXPECT_EQ(got.onePerBlock, row.onePerBlock);
        EXPECT_EQ(got.filterFiles, row.filterFiles);
        EXPECT_EQ(got.files, row.files);
        EXPECT_EQ(got.exclude, row.exclude);
    }
}

// Line 20 holds the tracepoints switch and line 21 the follow mode; they and line 19 are written only
// when one of them (or one after them) is on, so a file without them is what it was.
TEST(Settings, TheTracepointsAndFollowSwitchesAreLinesTwentyAndTwentyOneWrittenOnlyWhenOn) {
    const std::array<std::string, 5> texts = {"15", "1", "4", "0", ""};
    const std::string eighteen =
        "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n0\n0\n0\n0\n" + std::string(kDefaultFilePatterns) + "\n\n";
    struct Row {
        const char* name;
        bool ignoreCodePage, trace, follow;
        std::string written;
    } rows[] = {
        {"none", false, false, false, "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n"},
        {"the code page option", true, false, false, eighteen + "1\n"},
        {"the tracepoints: line 19 written as 0 before it", false, true, false, eighteen + "0\n1\n"},
        {"both", true, true, false, eighteen + "1\n1\n"},
        {"the follow mode alone", false, false, true, eighteen + "0\n0\n1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MoreSettings more = DefaultMoreSettings();
        more.ignoreCodePage = row.ignoreCodePage;
        more.trace = row.trace;
        more.follow = row.follow;
        std::string written = FormatSettings({0, 0, 0, 0, 0, 0, 0}, texts, more);
        EXPECT_EQ(written, row.written);
        MoreSettings read = ParseSettings(written).more;
        EXPECT_EQ(read.ignoreCodePage, row.ignoreCodePage);
        EXPECT_EQ(read.trace, row.trace);
        EXPECT_EQ(read.follow, row.follow);
    }
}
