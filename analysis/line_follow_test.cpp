/*
 * Checks where LineFollower puts before lines, and how FollowInputBreakpoints and AddLabel rewrite
 * breakpoint records from its answers. Texts become line views, the views and the block ranges
 * build a follower, and the follower is then asked line by line or handed to
 * FollowInputBreakpoints. The table tests write small texts and their ranges by hand, while the
 * random ones either take the ranges from comparer::CompareTexts or hold the follower against
 * ReferenceFollow, a slow plain reading of the same rule. The views point into strings or literals
 * that must live until the follower is built and the texts are compared. Fixed seeds make a
 * failing round come back on the next run.
 */
#include "analysis/line_follow.h"

#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "analysis/line_shifts.h"
#include "analysis/ui_texts.h"
#include "comparer/engine/diff.h"

namespace {

using Lines = std::vector<std::string_view>;

// The checks compare these names and not the enumerators, so that a failure prints words. The
// switch has no default, which lets the compiler warn about an enumerator without a case; the "?"
// is reached only by a value outside the enumeration.
const char* OutcomeName(FollowOutcome outcome) {
    switch (outcome) {
        case FollowOutcome::kUnchanged:
            return "unchanged";
        case FollowOutcome::kMatched:
            return "matched";
        case FollowOutcome::kShared:
            return "shared";
        case FollowOutcome::kGone:
            return "gone";
        case FollowOutcome::kNoSuchLine:
            return "no such line";
    }
    return "?";
}

// An enabled, pending record with a path that the move has to replace. The numbers are written as
// given, so a test can ask for a negative line or an end above its start.
BreakpointXMLData At(std::int32_t start, std::int32_t end) {
    BreakpointXMLData data;
    data.IsEnabled = "1";
    data.TextPosition.FileName = "C:\\old\\a.cpp";
    data.TextPosition.startLine = std::to_string(start);
    data.TextPosition.EndLine = std::to_string(end);
    data.BreakpointType = "PendingBreakpoint";
    return data;
}

// The text has exactly as many lines as the vector, with or without lastEnd. {"a", ""} without
// lastEnd still gives "a\n\n", two lines; leaving the last LF out would give "a\n", which is only
// one.
std::string Joined(const std::vector<std::string>& lines, bool lastEnd) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // An empty last line exists only with its line end.
        if (i + 1 < lines.size() || lastEnd || lines[i].empty()) text += '\n';
    }
    return text;
}

}  // namespace

// A line end closes a line and does not open another, so "a\n" is one line and the empty text has
// none. In "a\r\r\nb" the first CR ends "a" by itself and the second belongs to the CR LF, which
// leaves one empty line between "a" and "b".
TEST(SplitLineTexts, SplitsAsTheComparerCountsLines) {
    struct Row {
        const char* name;
        std::string_view text;
        Lines lines;
    } rows[] = {
        {"empty", "", {}},
        {"one line without an end", "a", {"a"}},
        {"one line with an end", "a\n", {"a"}},
        {"every line end", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"empty lines", "\n\r\n\r", {"", "", ""}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitLineTexts(row.text), row.lines);
    }
}

// The examples of what went wrong before: where the line shift takes a breakpoint, and where it
// follows its text instead.
TEST(LineFollower, LinesGoWhereTheirTextIs) {
    struct Row {
        const char* name;
        Lines before;
        Lines after;
        std::vector<DiffInfo> beforeRanges;
        std::vector<DiffInfo> afterRanges;
        std::int32_t line;
        std::int32_t shifted;  // where the line shift puts it
        std::int32_t followed;
        FollowOutcome outcome;
    } rows[] = {
        {"a deleted line: where the deleted lines stood",
         {"a", "b", "c", "d"},
         {"a", "d"},
         {{1, 2}},
         {{1, 0}},
         2,
         0,
         1,
         FollowOutcome::kGone},
        {"below a deletion: the same text",
         {"a", "b", "c", "d"},
         {"a", "d"},
         {{1, 2}},
         {{1, 0}},
         3,
         1,
         1,
         FollowOutcome::kUnchanged},
        {"inside a rewritten block: the line of the same text",
         {"a", "x", "y", "z", "e"},
         {"a", "p", "q", "y", "e"},
         {{1, 3}},
         {{1, 3}},
         2,
         2,
         3,
         FollowOutcome::kMatched},
        {"inside a rewritten block without its text: the block's start",
         {"a", "x", "y", "z", "e"},
         {"a", "p", "q", "y", "e"},
         {{1, 3}},
         {{1, 3}},
         3,
         3,
         1,
         FollowOutcome::kGone},
        {"a shift that would give line -1",
         {"a", "b", "c"},
         {"c"},
         {{0, 1}},
         {{0, -1}},
         1,
         -1,
         0,
         FollowOutcome::kGone},
        {"lines deleted at the end: the last line",
         {"a", "b", "c"},
         {"a"},
         {{1, 2}},
         {{1, 0}},
         2,
         0,
         0,
         FollowOutcome::kGone},
        {"every line deleted: line 0", {"a", "b"}, {}, {{0, 1}}, {{0, -1}}, 1, -1, 0, FollowOutcome::kGone},
        {"inserted ignored lines shift what follows",
         {"a", "b"},
         {"a", "", "", "b"},
         {{1, -2}},
         {{1, 0}},
         1,
         3,
         3,
         FollowOutcome::kUnchanged},
        {"removed ignored lines are gone",
         {"a", "", "b"},
         {"a", "b"},
         {{1, 1}},
         {{1, 0}},
         1,
         0,
         1,
         FollowOutcome::kGone},
        {"a block's code parts around ignored lines",
         {"a", "x", "b"},
         {"a", "p", "", "x", "b"},
         {{1, 1}, {2, 0}, {2, 1}},
         {{1, 1}, {2, 1}, {3, 3}},
         2,
         4,
         4,
         FollowOutcome::kUnchanged},
        {"past the before file's end: the shift below the last block",
         {"a"},
         {"n", "a", "b", "c"},
         {{0, -1}},
         {{0, 0}},
         2,
         3,
         3,
         FollowOutcome::kNoSuchLine},
        {"far past both ends: the last line",
         {"a"},
         {"n", "a"},
         {{0, -1}},
         {{0, 0}},
         9,
         10,
         1,
         FollowOutcome::kNoSuchLine},
        {"below line 0", {"a"}, {"a"}, {}, {}, -3, -3, 0, FollowOutcome::kNoSuchLine},
        {"a range past the after file is cut",
         {"a", "b"},
         {"a", "x"},
         {{1, 1}},
         {{1, 5}},
         1,
         5,
         1,
         FollowOutcome::kGone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The shift knows nothing of the after file's length: rows expect -1 from it, or 10 in a
        // file of two lines. The follower's answer for the same rows is held within the file.
        EXPECT_EQ(WrapAdd(row.line, GetLineShift(MakeChangeInfoList(row.beforeRanges, row.afterRanges), row.line)),
                  row.shifted);
        // No asked lines are given, so the follower reads the changed blocks in full.
        LineFollower follower(row.beforeRanges, row.afterRanges, row.before, row.after);
        FollowedLine followed = follower.Follow(row.line);
        EXPECT_EQ(followed.line, row.followed);
        EXPECT_STREQ(OutcomeName(followed.outcome), OutcomeName(row.outcome));
    }
}

TEST(LineFollower, LinesOfOneTextKeepTheirOrderInABlock) {
    // Before 1..4 became after 1..5; "x" twice and "y" once moved within the block.
    Lines before = {"a", "x", "y", "x", "q", "b"};
    Lines after = {"a", "n", "x", "x", "y", "m", "b"};
    LineFollower follower({{1, 4}}, {{1, 5}}, before, after);
    struct Row {
        std::int32_t line;
        std::int32_t followed;
        FollowOutcome outcome;
    } rows[] = {
        {1, 2, FollowOutcome::kMatched}, {2, 4, FollowOutcome::kMatched},   {3, 3, FollowOutcome::kMatched},
        {4, 1, FollowOutcome::kGone},    {5, 6, FollowOutcome::kUnchanged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(follower.Follow(row.line).line, row.followed);
        EXPECT_STREQ(OutcomeName(follower.Follow(row.line).outcome), OutcomeName(row.outcome));
    }
}

// Where the edit can be read another way as short, a block's line that the other reading keeps is
// found, though the comparer's blocks put it among the deleted lines.
TEST(LineFollower, ALineThatAnotherReadingKeepsIsFound) {
    struct Row {
        const char* name;
        Lines before;
        Lines after;
        std::vector<DiffInfo> beforeRanges;
        std::vector<DiffInfo> afterRanges;
        std::int32_t line;
        std::int32_t followed;
        FollowOutcome outcome;
    } rows[] = {
        {"a twin kept above the block: the line it would have kept",
         {"x", "p", "x"},
         {"x"},
         {{1, 2}},
         {{1, 0}},
         2,
         0,
         FollowOutcome::kShared},
        {"the twin itself stays unchanged",
         {"x", "p", "x"},
         {"x"},
         {{1, 2}},
         {{1, 0}},
         0,
         0,
         FollowOutcome::kUnchanged},
        {"a twin kept below the block", {"x", "p", "x"}, {"x"}, {{0, 1}}, {{0, -1}}, 0, 0, FollowOutcome::kShared},
        {"a line inserted in another block: free, so matched",
         {"a", "x", "b", "c"},
         {"a", "b", "x", "c"},
         {{1, 1}, {3, 2}},
         {{1, 0}, {2, 2}},
         1,
         2,
         FollowOutcome::kMatched},
        {"inside a block: the copy that keeps the order, not the first",
         {"a", "x", "y", "x", "b"},
         {"a", "y", "x", "b"},
         {{1, 3}},
         {{1, 2}},
         3,
         2,
         FollowOutcome::kMatched},
        {"inside a block: the first copy then has no line left",
         {"a", "x", "y", "x", "b"},
         {"a", "y", "x", "b"},
         {{1, 3}},
         {{1, 2}},
         1,
         1,
         FollowOutcome::kGone},
        // Keeping the braces is the longer reading; one that sets aside lines occurring many times keeps
        // the rarer line instead.
        {"a rarer line that a reading of the rarer lines alone keeps",
         {"}", "}", "}", "x"},
         {"x", "}", "}", "}"},
         {{0, -1}, {3, 3}},
         {{0, 0}, {4, 3}},
         3,
         0,
         FollowOutcome::kMatched},
        {"a twin that no reading as short keeps is gone",
         {"x", "a", "b"},
         {"a", "b", "x"},
         {{0, 0}, {3, 2}},
         {{0, -1}, {2, 2}},
         0,
         0,
         FollowOutcome::kGone},
        {"beyond a long unchanged stretch the other reading is not sought",
         {"x",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16", "17",
          "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33", "x"},
         {"x",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
          "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32", "33"},
         {{34, 34}},
         {{34, 33}},
         34,
         33,
         FollowOutcome::kGone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LineFollower follower(row.beforeRanges, row.afterRanges, row.before, row.after);
        FollowedLine followed = follower.Follow(row.line);
        EXPECT_EQ(followed.line, row.followed);
        EXPECT_STREQ(OutcomeName(followed.outcome), OutcomeName(row.outcome));
    }
}

// A field that already holds the label comes back as it was, so marking a breakpoint twice does
// not pile labels up. The comparison is by whole label: "x" directly before the text makes it
// another label, and the new one is still added.
TEST(AddLabel, AddsInTheFormTheFieldHas) {
    const std::string label = kGoneLineLabel;
    // The children stand one tab deeper than the white space that ends the field, four tabs
    // against three, because that last stretch indents the closing tag of the field itself.
    const std::string child = "<String>" + label + "</String>";
    struct Row {
        const char* name;
        std::string labels;
        std::string expected;
    } rows[] = {
        {"empty: a child line at the writer's indentation", "", "\n\t\t\t\t" + child + "\n\t\t\t"},
        {"white space only", "\n\t\t\t", "\n\t\t\t\t" + child + "\n\t\t\t"},
        {"children: after the last, indented like it",
         "\n\t\t\t\t<String>a</String>\n\t\t\t\t<String>b</String>\n\t\t\t",
         "\n\t\t\t\t<String>a</String>\n\t\t\t\t<String>b</String>\n\t\t\t\t" + child + "\n\t\t\t"},
        {"children with CR LF", "\r\n    <String>a</String>\r\n  ",
         "\r\n    <String>a</String>\r\n    " + child + "\r\n  "},
        {"children on one line", "<String>a</String>", "<String>a</String>" + child},
        {"children that already hold it", "\n\t\t\t\t" + child + "\n\t\t\t", "\n\t\t\t\t" + child + "\n\t\t\t"},
        {"plain text", "Run1", "Run1, " + label},
        {"plain text that already holds it", "Run1, " + label, "Run1, " + label},
        {"plain text that is it", label, label},
        {"plain text holding it inside a longer label", "x" + label, "x" + label + ", " + label},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AddLabel(row.labels, label), row.expected);
    }
}

TEST(FollowInputBreakpoints, MovesRewritesAndMarks) {
    Lines before = {"a", "b", "c", "d", "e"};
    Lines after = {"a", "c", "X", "e"};
    // b deleted; d rewritten to X.
    LineFollower follower({{1, 1}, {3, 3}}, {{1, 0}, {2, 2}}, before, after);

    // At(2, 4) becomes 1 to 3, each end by its own mapping. At(4, 2) becomes start 3 and end 1,
    // and the end is then raised to 3.
    std::vector<BreakpointXMLData> input = {At(0, 0), At(1, 1), At(2, 4), At(4, 2), At(3, 3), At(4, 4)};
    input[0].TextPosition.startLine = "000";  // rewritten as a plain number
    input[1].Labels = "\n\t\t\t\t<String>mine</String>\n\t\t\t";
    input[1].Kept.push_back({KeptElement::Group::kBreakpoint, 3, "<ConditionText>x &gt; 1</ConditionText>"});
    input[4].IsEnabled = "0";
    // The bound record is the last one, so the moved records 0 to 4 still stand at the positions
    // of their inputs and the rows below can be matched by index.
    input[5].BreakpointType = kBoundBreakpoint;
    // The pointers lead into input, so it must not grow or be reordered from here on.
    std::vector<const BreakpointXMLData*> records;
    for (const BreakpointXMLData& data : input) records.push_back(&data);

    FollowedBreakpoints result = FollowInputBreakpoints(records, follower, ".\\src\\A.cpp");
    // The loop below indexes five records, so a wrong count has to end the test here.
    ASSERT_EQ(result.moved.size(), 5u);
    EXPECT_EQ(result.boundLeftOut, 1);
    struct Row {
        const char* name;
        const char* start;
        const char* end;
        const char* enabled;
        FollowOutcome outcome;
    } rows[] = {
        {"unchanged", "0", "0", "1", FollowOutcome::kUnchanged},
        {"deleted: disabled where the lines stood", "1", "1", "0", FollowOutcome::kGone},
        {"start and end mapped separately", "1", "3", "1", FollowOutcome::kUnchanged},
        {"an end above its start becomes the start", "3", "3", "1", FollowOutcome::kUnchanged},
        {"rewritten, already disabled", "2", "2", "0", FollowOutcome::kGone},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].name);
        const BreakpointXMLData& moved = result.moved[i];
        EXPECT_EQ(moved.TextPosition.startLine, rows[i].start);
        EXPECT_EQ(moved.TextPosition.EndLine, rows[i].end);
        EXPECT_EQ(moved.IsEnabled, rows[i].enabled);
        EXPECT_EQ(moved.TextPosition.FileName, ".\\src\\A.cpp");
        EXPECT_STREQ(OutcomeName(result.outcomes[i]), OutcomeName(rows[i].outcome));
    }
    const std::string child = std::string("<String>") + kGoneLineLabel + "</String>";
    // The new child goes between the last one and the white space before the closing tag, so the
    // user's own label stays first and the field keeps its layout.
    EXPECT_EQ(result.moved[1].Labels, "\n\t\t\t\t<String>mine</String>\n\t\t\t\t" + child + "\n\t\t\t");
    EXPECT_EQ(result.moved[1].Kept, input[1].Kept);  // everything else moves with it
    // This record was disabled before the move, so IsEnabled alone could not tell that its line is
    // gone; the label is added all the same.
    EXPECT_EQ(result.moved[4].Labels, "\n\t\t\t\t" + child + "\n\t\t\t");
    // A record whose start line is kept gets no label, even when its end was raised to its start.
    EXPECT_EQ(result.moved[0].Labels, "");
    EXPECT_EQ(result.moved[2].Labels, "");
}

// Random edit scripts compared by the real engine under every algorithm and the ignore options, with
// a breakpoint on every before line: each is accounted for, stays in the after file, and one that
// did not move through a change lands on the very same text.
TEST(FollowInputBreakpoints, EveryBreakpointLandsOnItsTextOrIsMarked) {
    struct OptionSet {
        const char* name;
        bool ignoreBlankLines;
        bool ignoreComments;
    } optionSets[] = {
        {"no ignore options", false, false},
        {"ignore blank lines", true, false},
        {"ignore comments", false, true},
        {"ignore blank lines and comments", true, true},
    };
    const comparer::Algorithm algorithms[] = {comparer::Algorithm::kDefault, comparer::Algorithm::kMinimal,
                                              comparer::Algorithm::kPatience, comparer::Algorithm::kHistogram};
    std::mt19937 random(2025);
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    long checked = 0, unchanged = 0, matched = 0, shared = 0, gone = 0;
    // Four option sets, four algorithms and the indent heuristic off and on, with 60 rounds each,
    // make 1920 comparisons. One generator runs through them all, so a change to an earlier
    // round's draws changes the later texts too.
    for (const OptionSet& optionSet : optionSets) {
        for (comparer::Algorithm algorithm : algorithms) {
            for (bool indentHeuristic : {false, true}) {
                comparer::DiffOptions options;
                options.ignoreBlankLines = optionSet.ignoreBlankLines;
                options.ignoreComments = optionSet.ignoreComments;
                options.algorithm = algorithm;
                options.indentHeuristic = indentHeuristic;
                for (int round = 0; round < 60; ++round) {
                    SCOPED_TRACE(std::string(optionSet.name) + ", algorithm " +
                                 std::to_string(static_cast<int>(algorithm)) + (indentHeuristic ? ", indent" : "") +
                                 ", round " + std::to_string(round));
                    // Lines that the options ignore take one form only when both options are on, so
                    // that two lines the comparison takes for equal always have the same bytes.
                    std::vector<std::string> fillers = {"", "// note"};
                    // The braces copy the chosen string before the vector is replaced, so it may
                    // come from the vector itself.
                    if (optionSet.ignoreBlankLines && optionSet.ignoreComments) fillers = {fillers[pick(2)]};
                    auto line = [&]() -> std::string {
                        // A fifth of the lines are fillers, a fifth braces, and the rest
                        // statements drawn from 25 times 3 = 75 texts. The few repeated texts are
                        // what makes shared and ambiguous lines turn up.
                        int kind = pick(10);
                        if (kind < 2) return fillers[pick(static_cast<int>(fillers.size()))];
                        if (kind < 4) return kind == 2 ? "{" : "}";
                        return "x" + std::to_string(pick(25)) + " = f(" + std::to_string(pick(3)) + ");";
                    };
                    std::vector<std::string> beforeText;
                    // Up to 49 lines, and possibly none. With up to four edits, and possibly none,
                    // empty files and pairs without a change are drawn as well.
                    for (int n = pick(50); n > 0; --n) beforeText.push_back(line());
                    std::vector<std::string> afterText = beforeText;
                    for (int edits = pick(5); edits > 0; --edits) {
                        int size = static_cast<int>(afterText.size());
                        int at = pick(size + 1);
                        // At the end of the text size - at is 0, so length is 0 and a deletion, a
                        // rewrite or a move has nothing to work on.
                        int length = std::min(pick(6) + 1, size - at);
                        switch (pick(4)) {
                            case 0:  // insertion
                                for (int k = pick(6) + 1; k > 0; --k) afterText.insert(afterText.begin() + at, line());
                                break;
                            case 1:  // deletion
                                afterText.erase(afterText.begin() + at, afterText.begin() + at + length);
                                break;
                            case 2:  // rewrite
                                for (int k = 0; k < length; ++k) afterText[static_cast<std::size_t>(at + k)] = line();
                                break;
                            default: {  // move of a block
                                std::vector<std::string> block(afterText.begin() + at, afterText.begin() + at + length);
                                afterText.erase(afterText.begin() + at, afterText.begin() + at + length);
                                // The target is drawn after the block is taken out, so it is a
                                // position in the shortened text, its end included.
                                int to = pick(static_cast<int>(afterText.size()) + 1);
                                afterText.insert(afterText.begin() + to, block.begin(), block.end());
                            }
                        }
                    }
                    // Each side goes without its last line end in one round of four, independently
                    // of the other. Joined keeps the number of lines the same either way, which
                    // the size check below relies on.
                    std::string beforeBytes = Joined(beforeText, pick(4) != 0);
                    std::string afterBytes = Joined(afterText, pick(4) != 0);
                    std::vector<comparer::Block> blocks = comparer::CompareTexts(
                        beforeBytes, afterBytes, options, comparer::CommentSyntax::kCpp, comparer::CommentSyntax::kCpp);
                    // The blocks are turned into two lists with the same index for the two sides
                    // of a block, in the order the comparer gives them. The follower pairs the
                    // ranges by that index.
                    std::vector<DiffInfo> beforeRanges, afterRanges;
                    for (const comparer::Block& block : blocks) {
                        beforeRanges.push_back({block.beforeFirst, block.beforeLast});
                        afterRanges.push_back({block.afterFirst, block.afterLast});
                    }
                    // The views point into beforeBytes and afterBytes, which live until the round
                    // ends, as the checks below still read through them.
                    Lines beforeLines = SplitLineTexts(beforeBytes);
                    Lines afterLines = SplitLineTexts(afterBytes);
                    ASSERT_EQ(beforeLines.size(), beforeText.size());
                    LineFollower follower(beforeRanges, afterRanges, beforeLines, afterLines);

                    std::vector<BreakpointXMLData> input;
                    for (std::size_t n = 0; n < beforeLines.size(); ++n) {
                        // Start and end are the same line, so the two must also come out the same,
                        // although they are mapped separately.
                        input.push_back(At(static_cast<std::int32_t>(n), static_cast<std::int32_t>(n)));
                    }
                    std::vector<const BreakpointXMLData*> records;
                    for (const BreakpointXMLData& data : input) records.push_back(&data);
                    FollowedBreakpoints result = FollowInputBreakpoints(records, follower, ".\\a.cpp");
                    ASSERT_EQ(result.moved.size(), input.size());
                    ASSERT_EQ(result.outcomes.size(), input.size());

                    std::set<std::int32_t> landedOn;  // after lines that a line with its text landed on
                    for (std::size_t n = 0; n < input.size(); ++n) {
                        const BreakpointXMLData& moved = result.moved[n];
                        std::int32_t at = LenientInt(moved.TextPosition.startLine);
                        // Turning the number back into text must give the same characters, which
                        // rules out leading zeros, signs without need and white space around it.
                        ASSERT_EQ(std::to_string(at), std::string(moved.TextPosition.startLine));
                        ASSERT_EQ(moved.TextPosition.EndLine, moved.TextPosition.startLine);
                        // An empty after file has no line to stand on; 0 is then the agreed
                        // answer, and the range check below could not hold.
                        if (afterLines.empty()) {
                            ASSERT_EQ(at, 0);
                        } else {
                            ASSERT_GE(at, 0);
                            ASSERT_LT(at, static_cast<std::int32_t>(afterLines.size()));
                        }
                        // The outcomes are indexed like the input because no record here is bound,
                        // so nothing was left out.
                        switch (result.outcomes[n]) {
                            case FollowOutcome::kUnchanged:
                            case FollowOutcome::kMatched:
                                ++(result.outcomes[n] == FollowOutcome::kUnchanged ? unchanged : matched);
                                ASSERT_EQ(afterLines[static_cast<std::size_t>(at)], beforeLines[n]) << "line " << n;
                                // insert reports false for a line already in the set, so two
                                // unchanged or matched lines on one after line fail. Shared lines
                                // are not put in, as they stand where another before line does.
                                ASSERT_TRUE(landedOn.insert(at).second) << "line " << n << " shares after line " << at;
                                ASSERT_EQ(moved.IsEnabled, "1");
                                ASSERT_EQ(moved.Labels, "");
                                break;
                            case FollowOutcome::kShared:
                                // Another reading of the edit keeps it where an unchanged or matched
                                // line of its text stands.
                                ++shared;
                                // A shared line is still a kept one: it has its text, stays
                                // enabled and gets no label. Only the claim to have the after line
                                // for itself is dropped.
                                ASSERT_EQ(afterLines[static_cast<std::size_t>(at)], beforeLines[n]) << "line " << n;
                                ASSERT_EQ(moved.IsEnabled, "1");
                                ASSERT_EQ(moved.Labels, "");
                                break;
                            case FollowOutcome::kGone:
                                ++gone;
                                // The position of a gone line was checked against the file's ends
                                // above; its text is not compared, as the line there usually holds
                                // another one.
                                ASSERT_EQ(moved.IsEnabled, "0");
                                ASSERT_NE(std::string(moved.Labels).find(kGoneLineLabel), std::string::npos);
                                break;
                            case FollowOutcome::kNoSuchLine:
                                // Breakpoints were set only on lines the before file has, so this
                                // outcome would mean that the follower counts its lines
                                // differently.
                                FAIL() << "line " << n << " of the before file was not found in it";
                        }
                        ++checked;
                    }
                }
            }
        }
    }
    // The scripts reach every case.
    EXPECT_GT(unchanged, checked / 2);
    // The bounds are shares of the lines checked: more than one in 200 matched and more than one
    // in 50 gone. They fail when the generator drifts to texts that leave the branches above
    // unused.
    EXPECT_GT(matched, checked / 200);
    EXPECT_GT(gone, checked / 50);
    EXPECT_GT(shared, 0);
}

TEST(LineFollower, ALineBelowZeroStaysAtTheTopWhateverTheEndShift) {
    // Three lines put in at the top and one at the end: below the last block lines move by 3 or 4.
    const Lines before = {"a", "b"};
    const Lines after = {"x", "y", "z", "a", "b", "w"};
    const LineFollower follower({{0, -1}, {2, 1}}, {{0, 2}, {5, 5}}, before, after);
    for (std::int32_t line : {-1, -2, -100, std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(line);
        FollowedLine followed = follower.Follow(line);
        EXPECT_EQ(followed.line, 0);
        EXPECT_STREQ(OutcomeName(followed.outcome), OutcomeName(FollowOutcome::kNoSuchLine));
    }
    EXPECT_EQ(follower.Follow(1).line, 4);  // the file's lines do move
}

TEST(FollowInputBreakpoints, ABreakpointOverSeveralLinesIsGoneOnlyWhenItsStartLineIs) {
    const Lines before = {"a", "b", "c", "d", "e"};
    const Lines after = {"a", "b", "X", "e"};
    // c and d rewritten to X.
    const LineFollower follower({{2, 3}}, {{2, 2}}, before, after);
    // Disabling and labelling hang on the start line alone, and only on kGone: a start at -1 comes
    // out as 0 with kNoSuchLine, and the breakpoint stays enabled without a label.
    struct Row {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        const char* movedStart;
        const char* movedEnd;
        const char* enabled;
        bool label;
        FollowOutcome outcome;
    } rows[] = {
        {"start kept, end gone", 1, 3, "1", "2", "1", false, FollowOutcome::kUnchanged},
        {"start gone, end kept", 2, 4, "2", "3", "0", true, FollowOutcome::kGone},
        {"start above the file, end gone", -1, 2, "0", "2", "1", false, FollowOutcome::kNoSuchLine},
        {"start gone, end past the file", 3, 9, "2", "3", "0", true, FollowOutcome::kGone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BreakpointXMLData input = At(row.start, row.end);
        FollowedBreakpoints result = FollowInputBreakpoints({&input}, follower, "a.cpp");
        ASSERT_EQ(result.moved.size(), 1u);
        EXPECT_EQ(result.moved[0].TextPosition.startLine, row.movedStart);
        EXPECT_EQ(result.moved[0].TextPosition.EndLine, row.movedEnd);
        EXPECT_EQ(result.moved[0].IsEnabled, row.enabled);
        EXPECT_EQ(result.moved[0].Labels.View().find(kGoneLineLabel) != std::string_view::npos, row.label);
        EXPECT_STREQ(OutcomeName(result.outcomes[0]), OutcomeName(row.outcome));
    }
}

namespace {

// What the follower gives for the lines of one block that spans both files, read plainly: the lines
// some longest common subsequence of the two files keeps (tables of every prefix and suffix), then,
// for the lines not kept, those a longest common subsequence of the rarer lines alone keeps (a line
// whose text the after file holds more than about the square root of its length times is set
// aside); a kept line takes the first line of its reading that is free, then a line with its text
// that no line took, the first first; failing both, it shares the first line of its reading; a line
// of no reading and no free copy is gone, where the block starts.
std::vector<FollowedLine> ReferenceFollow(const Lines& before, const Lines& after) {
    const std::size_t n = before.size(), m = after.size();
    // Pairs of a before line and an after line that some longest common subsequence joins. One
    // before line may have several, and pairs of different readings may cross each other.
    std::vector<std::pair<std::size_t, std::size_t>> readings;
    // counts names the before lines that may take part in the subsequence, and sought those whose
    // pairs are wanted. The two differ in the second call, where a line already found still shapes
    // the reading but is not recorded again. The result tells which lines got a pair.
    auto read = [&](const std::vector<bool>& counts, const std::vector<bool>& sought) {
        auto equal = [&](std::size_t i, std::size_t j) { return counts[i] && before[i] == after[j]; };
        // prefix[i][j] is the length for the first i before lines and the first j after lines,
        // suffix[i][j] the length for what follows from i and j to the ends. The extra row and
        // column stay 0 and stand for an empty side.
        std::vector<std::vector<int>> prefix(n + 1, std::vector<int>(m + 1, 0)), suffix = prefix;
        for (std::size_t i = 1; i <= n; ++i) {
            for (std::size_t j = 1; j <= m; ++j) {
                prefix[i][j] =
                    equal(i - 1, j - 1) ? prefix[i - 1][j - 1] + 1 : std::max(prefix[i - 1][j], prefix[i][j - 1]);
            }
        }
        // Filled from the ends backwards, since an entry needs those one further on in either
        // file.
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                suffix[i][j] = equal(i, j) ? suffix[i + 1][j + 1] + 1 : std::max(suffix[i + 1][j], suffix[i][j + 1]);
            }
        }
        std::vector<bool> found(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < m && sought[i]; ++j) {
                // A pair lies on a longest subsequence exactly when the best before it, the pair
                // itself and the best after it add up to the full length. For a b against b a that
                // length is 1, and both a (0 + 1 + 0) and b (0 + 1 + 0) pass, though no single
                // subsequence has both.
                if (equal(i, j) && prefix[i][j] + 1 + suffix[i + 1][j + 1] == prefix[n][m]) {
                    readings.push_back({i, j});
                    found[i] = true;
                }
            }
        }
        return found;
    };
    std::vector<bool> found = read(std::vector<bool>(n, true), std::vector<bool>(n, true));
    // The smallest number whose square reaches m: 3 for six after lines, as 4 is below 6 and 9 is
    // not. With no after line or one it stays 1.
    std::size_t limit = 1;
    while (limit * limit < m) ++limit;
    std::vector<bool> rare(n), notFound(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The count is taken in the after file only, so a text that is frequent in the before file
        // but not there still counts as rare. A text the after file lacks has count 0 and is rare
        // too, but it can match nothing.
        rare[i] = static_cast<std::size_t>(std::count(after.begin(), after.end(), before[i])) <= limit;
        notFound[i] = !found[i];
    }
    // Only lines that the full reading did not keep may add pairs here, so the pairs of one line
    // all come from the same pass.
    read(rare, notFound);
    // The second pass appended its pairs behind those of the first. The loops below depend on
    // before lines in file order, each with its lowest after line first.
    std::sort(readings.begin(), readings.end());

    // A line starts as gone at 0, because the one block starts there. kGone also serves below as
    // the mark of a line that has no place yet.
    std::vector<FollowedLine> lines(n, FollowedLine{0, FollowOutcome::kGone});
    std::vector<bool> taken(m, false);
    // Earlier before lines choose first, and a line that has a place skips its remaining pairs.
    // For b b against b a both lines can be read on 0: the first takes it, the second finds it
    // taken and goes on to the next loop.
    for (const auto& [i, j] : readings) {
        if (lines[i].outcome == FollowOutcome::kGone && !taken[j]) {
            lines[i] = {static_cast<std::int32_t>(j), FollowOutcome::kMatched};
            taken[j] = true;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].outcome != FollowOutcome::kGone) continue;
        for (std::size_t j = 0; j < m; ++j) {
            if (!taken[j] && after[j] == before[i]) {
                lines[i] = {static_cast<std::int32_t>(j), FollowOutcome::kMatched};
                taken[j] = true;
                break;
            }
        }
        if (lines[i].outcome != FollowOutcome::kGone) continue;
        // Reached when no copy is free. The second b of b b against b a ends here and shares 0; a
        // line without a pair leaves the loop unchanged and stays gone.
        for (const auto& [line, j] : readings) {
            if (line == i) {
                lines[i] = {static_cast<std::int32_t>(j), FollowOutcome::kShared};
                break;
            }
        }
    }
    return lines;
}

std::string Described(const Lines& lines) {
    std::string text;
    for (std::string_view line : lines) text += std::string(text.empty() ? "" : " ") + std::string(line);
    return text;
}

// Compares every line of a block that spans both files with the plain reading, asked about every
// line and about none.
void ExpectReferenceFollow(const Lines& before, const Lines& after) {
    // The texts go into the trace, so a failing random round can be copied into a table row. Blank
    // lines show only as extra spaces, and those at the start not at all.
    SCOPED_TRACE("before: " + Described(before) + " / after: " + Described(after));
    const std::vector<DiffInfo> beforeRanges = {{0, static_cast<std::int32_t>(before.size()) - 1}};
    const std::vector<DiffInfo> afterRanges = {{0, static_cast<std::int32_t>(after.size()) - 1}};
    std::vector<std::int32_t> every;
    for (std::size_t i = 0; i < before.size(); ++i) every.push_back(static_cast<std::int32_t>(i));
    const std::vector<FollowedLine> expected = ReferenceFollow(before, after);
    // An empty list means that the blocks are read without a choice of lines, and the full list
    // must lead to the same answers.
    for (const std::vector<std::int32_t>& asked : {std::vector<std::int32_t>(), every}) {
        LineFollower follower(beforeRanges, afterRanges, before, after, asked);
        for (std::size_t i = 0; i < before.size(); ++i) {
            FollowedLine followed = follower.Follow(static_cast<std::int32_t>(i));
            // A fatal failure ends this helper only, so a caller with a loop has to look for it
            // itself.
            ASSERT_EQ(followed.line, expected[i].line) << "line " << i;
            ASSERT_STREQ(OutcomeName(followed.outcome), OutcomeName(expected[i].outcome)) << "line " << i;
        }
    }
}

}  // namespace

// Small blocks where the readings and their order decide: each line where the plain reading puts it.
TEST(LineFollower, ABlocksLinesGoWhereAPlainReadingOfTheRulePutsThem) {
    // In the row with the two b lines and one copy, the plain reading gives 0 for both, matched
    // for the first and shared for the second. In the row before it, six after lines set the limit
    // at 3, so a with its four copies is set aside and b with two is not.
    struct Row {
        const char* name;
        Lines before;
        Lines after;
    } rows[] = {
        // No common subsequence as long keeps C: its one free copy is the block's first after line.
        {"a moved line whose only copy is the block's first after line", {"A", "B", "C"}, {"C", "A", "B"}},
        {"two moved lines, copies first and last", {"B", "C", "A", "D"}, {"D", "A", "B", "C"}},
        // The full reading keeps a and b at after lines 1 and 2; the rarer lines alone (a, four
        // times, set aside) would keep b at after line 0, before a: b is not read again.
        {"a line the full reading keeps is not sought by the rarer lines", {"a", "b"}, {"b", "a", "b", "a", "a", "a"}},
        // What the first line matches must not count for the second.
        {"two lines of one text, one copy after", {"b", "b"}, {"b", "a"}},
        {"lines of one text in turn", {"a", "b", "a", "b"}, {"b", "a", "b", "a"}},
        {"nothing in common", {"a", "b"}, {"c", "d", "e"}},
        {"an empty after file", {"a", "b"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectReferenceFollow(row.before, row.after);
    }
}

// Random blocks of code-like lines (braces and blank lines many times over, statements rarer),
// narrow and wider than one 64-bit word of the bit-parallel search: each line where the plain
// reading puts it.
TEST(LineFollower, RandomBlocksOfAnyWidthFollowThePlainReading) {
    // The bounds are inclusive. An after side of 60 to 70 lines falls on both sides of a 64-bit
    // word's edge, and one of 120 to 300 lines needs two to five words. A block has at least one
    // before line, while the after side may be empty in the narrow size.
    struct Size {
        const char* name;
        int rounds;
        std::size_t beforeMin, beforeMax, afterMin, afterMax;
        int statements;  // distinct statement lines
    } sizes[] = {
        {"narrow", 3000, 1, 12, 0, 12, 4},
        {"one word and a few lines", 300, 1, 40, 60, 70, 12},
        {"several words", 150, 20, 150, 120, 300, 60},
    };
    std::mt19937 random(4242);
    // The views in the rounds point into these strings, so the list must be complete before the
    // first round. Positions 0 to 2 are the lines that repeat often, and the statements start at
    // 3.
    std::vector<std::string> texts = {"{", "}", ""};
    for (int k = 0; k < 60; ++k) texts.push_back("x" + std::to_string(k) + " = f();");
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        // Both ends can be drawn, so high must not be below low.
        auto pick = [&](std::size_t low, std::size_t high) {
            return low + static_cast<std::size_t>(random() % static_cast<unsigned>(high - low + 1));
        };
        for (int round = 0; round < size.rounds; ++round) {
            SCOPED_TRACE(round);
            auto line = [&]() -> std::string_view {
                if (random() % 10 < 4) return texts[pick(0, 2)];
                // The last position is 2 + statements; with 60 statements that is 62, the end of
                // the list. A size with more of them would need more texts.
                return texts[pick(3, 2 + static_cast<std::size_t>(size.statements))];
            };
            Lines before(pick(size.beforeMin, size.beforeMax)), after(pick(size.afterMin, size.afterMax));
            // The before lines must be filled first, as the after lines are copied from them.
            for (std::string_view& text : before) text = line();
            // The after lines mostly from the before lines, in a shuffled order of runs.
            for (std::size_t j = 0; j < after.size(); ++j) {
                // One line in three is drawn anew; the others come from up to five lines further
                // on in the before text, starting over at its end. Neighbours therefore swap,
                // repeat or go missing while the rough order stays.
                after[j] = random() % 3 == 0 ? line() : before[(j + pick(0, 5)) % before.size()];
            }
            ExpectReferenceFollow(before, after);
            // The helper's fatal failure does not stop this loop, and without the return the later
            // rounds would repeat the noise.
            if (HasFatalFailure()) return;
        }
    }
}

// The run asks the follower about its breakpoints' start and end lines only: a breakpoint on the
// first line of a block, on its last, or on the first line of the second block of a region, lands
// where it lands when every line is read, kept by the same reading.
TEST(FollowInputBreakpoints, OnlyTheLinesOfTheBreakpointsAskedAboutComeOutTheSame) {
    // Line positions of the first set, traced: y goes from 1 to 3, x at 2 is gone and stands at 1,
    // z goes from 3 to 2, and w from 5 to 6. A breakpoint from 1 to 2 thus gets start 3 and end 1,
    // and the end is raised to 3.
    struct Files {
        Lines before, after;
        std::vector<DiffInfo> beforeRanges, afterRanges;
    };
    // Block 1-3 rewritten (y moved to its end, z kept, x gone), block 5 rewritten, in one region.
    const Files rewritten = {{"a", "y", "x", "z", "b", "w", "c"},
                             {"a", "p", "z", "y", "b", "W", "w", "c"},
                             {{1, 3}, {5, 5}},
                             {{1, 3}, {5, 6}}};
    // x and p deleted: the first x is kept above them, and another reading keeps the second one.
    const Files twin = {{"x", "x", "p", "e"}, {"x", "e"}, {{1, 2}}, {{1, 0}}};
    // q deleted, then x and p: the x kept below them, and another reading keeps the first one.
    const Files twinInSecondBlock = {
        {"a", "q", "b", "x", "p", "x"}, {"a", "b", "x"}, {{1, 1}, {3, 4}}, {{1, 0}, {2, 1}}};
    struct Row {
        const char* name;
        // A reference, so the sets above have to outlive the rows.
        const Files& files;
        std::int32_t start, end;
        const char* movedStart;
        const char* movedEnd;
        FollowOutcome outcome;
    } rows[] = {
        {"on the block's first line", rewritten, 1, 1, "3", "3", FollowOutcome::kMatched},
        {"from the block's first line on", rewritten, 1, 2, "3", "3", FollowOutcome::kMatched},
        {"on the block's last line", rewritten, 3, 3, "2", "2", FollowOutcome::kMatched},
        {"from above the block to its first line", rewritten, 0, 1, "0", "3", FollowOutcome::kUnchanged},
        {"on the first line of the second block of the region", rewritten, 5, 5, "6", "6", FollowOutcome::kMatched},
        {"on the block's first line, kept by another reading only", twin, 1, 1, "0", "0", FollowOutcome::kShared},
        {"from the block's first line, kept by another reading only", twin, 1, 2, "0", "1", FollowOutcome::kShared},
        {"on the block's last line, gone", twin, 2, 2, "1", "1", FollowOutcome::kGone},
        {"on the second block's first line, kept by another reading only", twinInSecondBlock, 3, 3, "2", "2",
         FollowOutcome::kShared},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Files& files = row.files;
        const BreakpointXMLData input = At(row.start, row.end);
        const std::vector<const BreakpointXMLData*> records = {&input};
        const LineFollower everyLine(files.beforeRanges, files.afterRanges, files.before, files.after);
        // This follower is given the record's start and end lines and nothing else, so a block may
        // be passed over only if both lines lie far from it.
        const LineFollower asked(files.beforeRanges, files.afterRanges, files.before, files.after,
                                 BreakpointLines(records));
        // Both followers are held to the same written-down result and not just to each other, so
        // an error they have in common shows as well.
        for (const LineFollower* follower : {&everyLine, &asked}) {
            SCOPED_TRACE(follower == &asked ? "asked about its lines" : "every line read");
            FollowedBreakpoints result = FollowInputBreakpoints(records, *follower, "a.cpp");
            ASSERT_EQ(result.moved.size(), 1u);
            EXPECT_EQ(result.moved[0].TextPosition.startLine, row.movedStart);
            EXPECT_EQ(result.moved[0].TextPosition.EndLine, row.movedEnd);
            EXPECT_STREQ(OutcomeName(result.outcomes[0]), OutcomeName(row.outcome));
            // Only a gone start line disables the breakpoint; matched, shared and unchanged ones
            // leave it at the "1" it came with.
            EXPECT_EQ(result.moved[0].IsEnabled, row.outcome == FollowOutcome::kGone ? "0" : "1");
        }
    }
}
