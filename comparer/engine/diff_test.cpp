/*
 * Tests CompareTexts in two ways: properties that must hold on random files, and tables of small
 * inputs with the exact blocks expected. The random tests make lines with RandomFile, vary them
 * with Edit or Disguise, and judge the blocks by references kept here: Apply replays them,
 * PlainMeanings reads each line in its own way, and ShortestEdit gives the smallest possible
 * change. Each random test passes one fixed-seed generator through all its helpers, so an added or
 * moved random() call changes every later input of that test. The table tests hand their rows to
 * RunRows, which sets one option per row and compares block by block.
 */
#include "comparer/engine/diff.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace comparer {
namespace {

// Every line gets an LF, the last one too, so line numbers in the vector are line numbers in the
// text. An empty vector gives an empty text, while one empty string gives "\n", a file of one
// blank line.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Keeps the line end with each line, so that two lines differing only in CR LF against LF stay
// unequal. It splits with SplitLines so that the indexes match the line numbers in the blocks.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> result;
    for (const Line& line : SplitLines(text)) result.push_back(text.substr(line.offset, line.length + line.endLength));
    return result;
}

// Code-like random files: mostly distinct lines, some repeated ones, indentation and blank lines.
std::vector<std::string> RandomFile(std::mt19937& random, int count) {
    // The index below is drawn modulo 8, the number of entries here; change both together.
    static const char* kCommon[] = {"", "}", "{", "\treturn 0;", "\tbreak;", "    }", "#include <x>", "\t\ti++;"};
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        // One line in four is a common one. The rest come from 3 indentations times 60 statements,
        // 180 texts, so a file of a few dozen lines holds mostly distinct lines with some chance
        // repeats.
        if (random() % 4 == 0) {
            lines.push_back(kCommon[random() % 8]);
        } else {
            lines.push_back(std::string(random() % 3, '\t') + "stmt" + std::to_string(random() % 60) + ";");
        }
    }
    return lines;
}

// Takes the lines by value, so the caller keeps the unedited file to compare with. The result can
// equal the input, since a delete or change that falls on the end does nothing.
std::vector<std::string> Edit(std::mt19937& random, std::vector<std::string> lines) {
    int edits = 1 + random() % 6;
    for (int e = 0; e < edits; ++e) {
        // May be lines.size(), the place after the last line: an insert there appends, and the
        // loops for delete and change stop at once.
        std::size_t at = lines.empty() ? 0 : random() % (lines.size() + 1);
        int count = 1 + random() % 4;
        switch (random() % 3) {
            case 0:  // insert
                for (int k = 0; k < count; ++k) {
                    std::vector<std::string> fresh = RandomFile(random, 1);
                    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), fresh[0]);
                }
                break;
            case 1:  // delete
                // Erasing moves the next line to the same index, so the position stays put while
                // up to count lines go.
                for (int k = 0; k < count && at < lines.size(); ++k)
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            default:  // change
                // No line from RandomFile ends in x, so a changed line differs from every line of
                // an unedited file.
                for (int k = 0; k < count && at + k < lines.size(); ++k) lines[at + k] = RandomFile(random, 1)[0] + "x";
        }
    }
    return lines;
}

// Applies the blocks to the before lines.
std::vector<std::string> Apply(const std::vector<std::string>& before, const std::vector<std::string>& after,
                               const std::vector<Block>& blocks) {
    // Works only for blocks made with options that ignore nothing. A block such as {1, -2, 1, 0},
    // for two ignored lines inserted, would set next back to -1 and index before the start of the
    // vector.
    std::vector<std::string> result;
    std::int64_t next = 0;
    for (const Block& block : blocks) {
        // Lines between blocks are taken from the before file, which is what makes a wrongly
        // placed block show up in the result.
        for (; next < block.beforeFirst; ++next) result.push_back(before[static_cast<std::size_t>(next)]);
        for (std::int64_t j = block.afterFirst; j <= block.afterLast; ++j)
            result.push_back(after[static_cast<std::size_t>(j)]);
        next = block.beforeLast + 1;
    }
    for (; next < static_cast<std::int64_t>(before.size()); ++next)
        result.push_back(before[static_cast<std::size_t>(next)]);
    return result;
}

// What each line of a generated file means under the options, worked out the plain way, apart
// from the product's line keys and comment scanner (the generated files hold no strings, so a
// comment is whatever stands between its markers): comments, white space, letter case and the line
// end. Empty for a line the options ignore.
std::vector<std::optional<std::string>> PlainMeanings(const std::string& text, const DiffOptions& options) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    // True for an empty string as well, so a line without characters is blank.
    auto blank = [&](const std::string& t) { return std::all_of(t.begin(), t.end(), space); };
    std::vector<std::optional<std::string>> meanings;
    // Lives outside the loop because a block comment left open at the end of one line goes on in
    // the next.
    bool inBlock = false;
    for (std::size_t start = 0; start < text.size();) {
        // Only LF separates lines here. The text must not hold a lone CR, which CompareTexts takes
        // as a line end, or the line numbers of the two readings would drift apart; Disguise
        // writes only LF and CR LF.
        std::size_t lf = text.find('\n', start);
        std::size_t next = lf == std::string::npos ? text.size() : lf + 1;
        std::string line = text.substr(start, next - start), end;
        start = next;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            // Characters come off the back, so inserting at the front restores their order: CR LF
            // stays "\r\n".
            end.insert(end.begin(), line.back());
            line.pop_back();
        }
        std::string code = line;
        bool hadComment = false;
        if (options.ignoreComments) {
            // Code before and after the comments; a comment between code is one space.
            std::string left, right;
            std::size_t i = 0;
            // A line that begins inside a comment has no code on the left; whatever follows the
            // closing marker goes to the right part.
            bool leftDone = inBlock;
            if (inBlock) hadComment = true;
            for (; i < line.size(); ++i) {
                if (inBlock) {
                    if (line.compare(i, 2, "*/") == 0) inBlock = false, ++i;
                    continue;
                }
                if (line.compare(i, 2, "//") == 0) {
                    // The rest of the line is dropped and inBlock stays false, so the next line
                    // starts as code.
                    hadComment = leftDone = true;
                    break;
                }
                if (line.compare(i, 2, "/*") == 0) {
                    hadComment = leftDone = true;
                    inBlock = true;
                    ++i;
                    continue;
                }
                (leftDone ? right : left) += line[i];
            }
            if (hadComment) {
                if (blank(left)) {
                    code = left + right.substr(std::min(right.size(), right.find_first_not_of(" \t\v\f")));
                } else {
                    while (!left.empty() && space(left.back())) left.pop_back();
                    std::size_t first = right.find_first_not_of(" \t\v\f");
                    code = first == std::string::npos ? left : left + " " + right.substr(first);
                }
            }
        }
        // A line left blank by removing comments is ignored even without ignoreBlankLines, and so
        // is an empty line inside a block comment. A blank line outside comments needs
        // ignoreBlankLines.
        if ((options.ignoreBlankLines && blank(line)) || (hadComment && blank(code))) {
            // Not the same as an empty string, which is the meaning of a blank line that does
            // count when line ends are ignored.
            meanings.push_back(std::nullopt);
            continue;
        }
        std::string meaning;
        for (std::size_t i = 0; i < code.size(); ++i) {
            char c = code[i];
            if (space(c)) {
                if (options.whitespace == Whitespace::kIgnoreAll) continue;
                if (options.whitespace == Whitespace::kIgnoreChange) {
                    while (i + 1 < code.size() && space(code[i + 1])) ++i;
                    // A run of white space becomes one space, or nothing at the line end: "a  b "
                    // reads as "a b". A leading run also leaves a space, so " a" and "a" stay
                    // different.
                    if (i + 1 < code.size()) meaning += ' ';
                    continue;
                }
            }
            // Folds only A to Z, without regard to the locale.
            if (options.ignoreCase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            meaning += c;
        }
        // The line end is part of the meaning unless ignored, so "a\r\n", "a\n" and a final "a"
        // without an end are three different lines.
        meanings.push_back(options.ignoreEol ? meaning : meaning + end);
    }
    return meanings;
}

using Variant = std::tuple<Algorithm, bool>;

class EveryAlgorithm : public ::testing::TestWithParam<Variant> {
  protected:
    // Sets only what the variant fixes. The other options keep their defaults, under which every
    // byte counts, until a test changes them on its copy.
    DiffOptions Options() const {
        DiffOptions options;
        options.algorithm = std::get<0>(GetParam());
        options.indentHeuristic = std::get<1>(GetParam());
        return options;
    }
};

// Replaying the blocks proves them complete, but blocks that replace the whole file would pass
// too; the shortest-edit tests further down guard the size of the result.
TEST_P(EveryAlgorithm, BlocksTurnBeforeIntoAfter) {
    std::mt19937 random(1);
    for (int round = 0; round < 300; ++round) {
        // 0 to 39 lines, so empty files come up as well.
        std::vector<std::string> before = RandomFile(random, random() % 40);
        std::vector<std::string> after = Edit(random, before);
        std::string a = Join(before), b = Join(after);
        std::vector<Block> blocks = CompareTexts(a, b, Options());
        std::int64_t lastBefore = -1, lastAfter = -1;
        for (const Block& block : blocks) {
            // Inclusive ranges in file order; an empty side is (n, n - 1).
            ASSERT_GE(block.beforeLast, block.beforeFirst - 1);
            ASSERT_GE(block.afterLast, block.afterFirst - 1);
            // A block may be empty on one side but never on both, as it would then report nothing.
            ASSERT_TRUE(block.beforeLast >= block.beforeFirst || block.afterLast >= block.afterFirst);
            ASSERT_GT(block.beforeFirst, lastBefore);
            ASSERT_GT(block.afterFirst, lastAfter);
            lastBefore = block.beforeLast;
            lastAfter = block.afterLast;
        }
        ASSERT_EQ(Apply(LinesOf(a), LinesOf(b), blocks), LinesOf(b)) << a << "----\n" << b;
        // Edit sometimes leaves the file as it was, and equal texts must give no blocks at all.
        if (a == b) ASSERT_TRUE(blocks.empty());
    }
}

// Inputs where the default algorithm's search stops at its cost limit and splits where it got
// furthest: few distinct lines, and unique lines in another order. The blocks still turn one file
// into the other.
TEST_P(EveryAlgorithm, BlocksTurnBeforeIntoAfterWhereTheSearchIsCutShort) {
    std::mt19937 random(2);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> before, after;
        int count = 1500 + static_cast<int>(random() % 1500);
        // Even rounds draw from four texts, so matches are everywhere and mostly by chance. Odd
        // rounds use each text once and shuffle all but the first quarter, so the files share a
        // beginning and then the same lines out of order.
        if (round % 2 == 0) {
            for (int i = 0; i < count; ++i) before.push_back("v" + std::to_string(random() % 4));
            for (int i = 0; i < count; ++i) after.push_back("v" + std::to_string(random() % 4));
        } else {
            for (int i = 0; i < count; ++i) before.push_back("line" + std::to_string(i));
            after = before;
            std::shuffle(after.begin() + count / 4, after.end(), random);
        }
        std::string a = Join(before), b = Join(after);
        std::vector<Block> blocks = CompareTexts(a, b, Options());
        std::int64_t lastBefore = -1, lastAfter = -1;
        for (const Block& block : blocks) {
            ASSERT_GT(block.beforeFirst, lastBefore);
            ASSERT_GT(block.afterFirst, lastAfter);
            lastBefore = block.beforeLast;
            lastAfter = block.afterLast;
        }
        // The vectors can be compared without line ends because Join gives every line the same
        // one.
        ASSERT_EQ(Apply(before, after, blocks), after) << "round " << round;
    }
}

// Random edits of the kinds the options are about: white space, letter case, line ends, blank
// lines and comments, mixed with real changes.
std::string Disguise(std::mt19937& random, const std::vector<std::string>& lines) {
    // Cases 3, 4 and 6 put ignorable lines in front of the line, while 0, 1, 2 and 5 alter the
    // line itself; five draws in twelve leave it alone. Each change matters only when its option
    // is off, so one pair of texts can test any mix of options.
    std::string text;
    for (std::string line : lines) {
        switch (random() % 12) {
            case 0:
                line += "  ";
                break;
            case 1:
                line = " " + line;
                break;
            case 2:
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values other than EOF.
                for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                break;
            case 3:
                text += "\n";
                break;
            case 4:
                text += "  // note\n";
                break;
            case 5:
                line += " /* why */";
                break;
            case 6:
                text += "/* a\n   b */\n";
                break;
            default:
                break;
        }
        // About one line in five ends in CR LF. Every line gets an end, so there is no unfinished
        // last line here.
        text += line + (random() % 5 == 0 ? "\r\n" : "\n");
    }
    return text;
}

// Follows each before line outside the blocks to the after line it should stand beside, and
// demands the same meaning there. This covers the shifts of ignored lines, which Apply cannot
// replay.
TEST_P(EveryAlgorithm, EveryLineOutsideTheBlocksLandsOnAnEqualLine) {
    std::mt19937 random(2);
    for (int round = 0; round < 200; ++round) {
        DiffOptions options = Options();
        // The cast relies on Whitespace having exactly the values 0, 1 and 2.
        options.whitespace = static_cast<Whitespace>(random() % 3);
        options.ignoreCase = random() % 2;
        options.ignoreBlankLines = random() % 2;
        options.ignoreEol = random() % 2;
        options.ignoreComments = random() % 2;
        std::vector<std::string> base = RandomFile(random, random() % 30);
        std::string before = Disguise(random, base);
        std::string after = Disguise(random, Edit(random, base));

        std::vector<Block> blocks = CompareTexts(before, after, options, CommentSyntax::kCpp, CommentSyntax::kCpp);
        // From the keys the test takes only the line counts and the ignorable flags; whether two
        // lines are equal is decided by PlainMeanings.
        KeyTable table;
        LineKeys a = MakeLineKeys(before, SplitLines(before), options, CommentSyntax::kCpp, table);
        LineKeys b = MakeLineKeys(after, SplitLines(after), options, CommentSyntax::kCpp, table);
        std::vector<std::optional<std::string>> plainA = PlainMeanings(before, options);
        std::vector<std::optional<std::string>> plainB = PlainMeanings(after, options);
        // A line the options ignore never gets a breakpoint: it is in no after range.
        for (const Block& block : blocks) {
            for (std::int64_t line = block.afterFirst; line <= block.afterLast; ++line) {
                ASSERT_FALSE(b.ignorable[static_cast<std::size_t>(line)]) << "line " << line << "\n"
                                                                          << before << "=====\n"
                                                                          << after;
            }
        }
        for (std::int64_t line = 0; line < static_cast<std::int64_t>(a.ids.size()); ++line) {
            std::int64_t shift = 0;
            bool inside = false;
            for (const Block& block : blocks) {
                if (block.beforeFirst <= line && line <= block.beforeLast) inside = true;
                if (block.beforeFirst <= line) {
                    shift += (block.afterLast - block.afterFirst) - (block.beforeLast - block.beforeFirst);
                }
            }
            if (inside) continue;
            // A negative sum turns into a huge size_t and fails the range check below. Two ignored
            // lines also count as equal, both being empty optionals, but an ignored line landing
            // on one that counts is a failure.
            std::size_t from = static_cast<std::size_t>(line), to = static_cast<std::size_t>(line + shift);
            ASSERT_LT(to, b.ids.size()) << "line " << line << "\n" << before << "=====\n" << after;
            // Equal means what the plain reading says, not what the product's keys say.
            ASSERT_TRUE(plainA[from] == plainB[to]) << "line " << line << " lands on " << to << "\n"
                                                    << before << "=====\n"
                                                    << after;
        }
    }
}

std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
    // Indexed by the value of Algorithm, so the order must follow the enum. GoogleTest wants
    // unique names of letters and digits, hence forms such as "PatienceIndent".
    static const char* kNames[] = {"Default", "Minimal", "Patience", "Histogram"};
    return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) ? "Indent" : "Plain");
}

INSTANTIATE_TEST_SUITE_P(Diff, EveryAlgorithm,
                         ::testing::Combine(::testing::Values(Algorithm::kDefault, Algorithm::kMinimal,
                                                              Algorithm::kPatience, Algorithm::kHistogram),
                                            ::testing::Bool()),
                         VariantName);

// The number of lines a shortest edit changes, from the textbook table of longest common
// subsequences: a reference that shares nothing with the product's algorithms.
std::int64_t ShortestEdit(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Two rows replace the full table: row[j] is the longest common subsequence of a after line i
    // and b from line j on. The extra last column stays 0 and stands for the end of b.
    std::vector<std::int32_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            // Equal lines extend the best result of both remainders; otherwise one line of either
            // side is dropped and the better result kept.
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        }
        // The old row is reused without clearing, as the next pass overwrites each entry from the
        // right before reading it.
        std::swap(row, next);
    }
    // Every line outside the common subsequence is one removal or one insertion. For a b c against
    // a x c the common length is 2, so 3 + 3 - 4 = 2.
    return static_cast<std::int64_t>(a.size() + b.size()) - 2 * row[0];
}

// Counts as ShortestEdit does: a replaced line is two changes, one on each side, so {1, 1, 1, 1}
// gives 2. Use it only where no lines are ignored, since {1, -2, 1, 0} would count as -2.
std::int64_t ChangedLines(const std::vector<Block>& blocks) {
    std::int64_t count = 0;
    for (const Block& block : blocks) {
        count += (block.beforeLast - block.beforeFirst + 1) + (block.afterLast - block.afterFirst + 1);
    }
    return count;
}

std::int64_t ChangedLines(const std::vector<std::string>& before, const std::vector<std::string>& after,
                          Algorithm algorithm) {
    DiffOptions options;
    options.algorithm = algorithm;
    // The joined texts are temporaries that last until the end of this statement, long enough for
    // the views CompareTexts takes; the blocks hold only numbers.
    return ChangedLines(CompareTexts(Join(before), Join(after), options));
}

// Below the default's cost limit both algorithms find a shortest edit: every pair of files of up to
// four lines of three kinds, and random pairs of a few hundred lines of a few kinds, up to all changed.
TEST(CompareTexts, ShortestEditsBelowTheCostLimit) {
    std::vector<std::vector<std::string>> files = {{}};
    // The list grows while it is walked, each file adding its three extensions, so it goes by
    // index and reads the size anew. It ends with 1 + 3 + 9 + 27 + 81 = 121 files, or 14641 pairs.
    for (std::size_t at = 0; at < files.size(); ++at) {
        if (files[at].size() == 4) continue;
        for (const char* kind : {"a", "b", "c"}) {
            files.push_back(files[at]);
            files.back().push_back(kind);
        }
    }
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs;
    for (const auto& before : files) {
        for (const auto& after : files) pairs.push_back({before, after});
    }
    // Up to 250 lines a side, so that a shortest edit never changes more than 500 and the search
    // needs no more than half of that: below the limit, however different the files.
    std::mt19937 random(3);
    for (int round = 0; round < 100; ++round) {
        int kinds = 2 + static_cast<int>(random() % 30);
        // With 8, every line is drawn again, though it may by chance get the same text.
        int changed = 1 + static_cast<int>(random() % 8);  // of 8 lines
        std::vector<std::string> before, after;
        for (int i = static_cast<int>(random() % 250); i > 0; --i) {
            before.push_back("v" + std::to_string(random() % kinds));
        }
        for (const std::string& line : before) {
            after.push_back(static_cast<int>(random() % 8) < changed ? "v" + std::to_string(random() % kinds) : line);
        }
        pairs.push_back({before, after});
    }
    for (const auto& [before, after] : pairs) {
        std::int64_t shortest = ShortestEdit(before, after);
        ASSERT_EQ(ChangedLines(before, after, Algorithm::kMinimal), shortest) << Join(before) << "=====\n"
                                                                              << Join(after);
        ASSERT_EQ(ChangedLines(before, after, Algorithm::kDefault), shortest) << Join(before) << "=====\n"
                                                                              << Join(after);
    }
}

// Past the cost limit the default settles for a good split instead of the best, and minimal does
// not. A pair of benchmark size: twelve stretches of a thousand lines, each about half changed and
// made of twenty kinds of line of its own, between lines found once in each file. No line matches
// across stretches, so the shortest edit is the sum of the stretches' own.
TEST(CompareTexts, OnlyTheDefaultSettlesPastItsCostLimit) {
    std::mt19937 random(5);
    std::vector<std::string> before, after;
    std::int64_t shortest = 0;
    for (int stretch = 0; stretch < 12; ++stretch) {
        std::vector<std::string> a, b;
        // The stretch number stands between s and v, so names of different stretches never meet:
        // "s1v1" is not "s11v".
        std::string name = "s" + std::to_string(stretch) + "v";
        for (int i = 0; i < 1000; ++i) a.push_back(name + std::to_string(random() % 20));
        b = a;
        for (std::string& line : b) {
            if (random() % 2 == 0) line = name + std::to_string(random() % 20);
        }
        // Adding up works because the sync lines match at no cost and keep the stretches apart,
        // and it spares a table of 12000 by 12000 lines.
        shortest += ShortestEdit(a, b);
        before.insert(before.end(), a.begin(), a.end());
        after.insert(after.end(), b.begin(), b.end());
        before.push_back("sync" + std::to_string(stretch));
        after.push_back("sync" + std::to_string(stretch));
    }
    std::int64_t settled = ChangedLines(before, after, Algorithm::kDefault);
    // Proves that the input really reaches the cost limit. If the default gets better or its limit
    // is raised, this can fail without any wrong blocks, and the input then needs to be harder.
    EXPECT_GT(settled, shortest);
    EXPECT_LE(settled, shortest + shortest / 100);  // near-minimal
    EXPECT_EQ(ChangedLines(before, after, Algorithm::kMinimal), shortest);
}

// The texts are C strings and end at the first zero byte, so a row cannot hold one, as UTF-16 text
// would need.
struct OptionRow {
    const char* name;
    const char* before;
    const char* after;
    void (*set)(DiffOptions&);
    std::vector<Block> blocks;
};

void RunRows(const OptionRow* rows, std::size_t count, CommentSyntax syntax = CommentSyntax::kCpp) {
    for (std::size_t i = 0; i < count; ++i) {
        const OptionRow& row = rows[i];
        SCOPED_TRACE(row.name);
        DiffOptions options;
        row.set(options);
        std::vector<Block> blocks = CompareTexts(row.before, row.after, options, syntax, syntax);
        EXPECT_EQ(blocks.size(), row.blocks.size());
        // The loop below indexes both lists alike, so a row with the wrong number of blocks is
        // reported and skipped; the remaining rows still run.
        if (blocks.size() != row.blocks.size()) continue;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k].beforeFirst, row.blocks[k].beforeFirst) << k;
            EXPECT_EQ(blocks[k].beforeLast, row.blocks[k].beforeLast) << k;
            EXPECT_EQ(blocks[k].afterFirst, row.blocks[k].afterFirst) << k;
            EXPECT_EQ(blocks[k].afterLast, row.blocks[k].afterLast) << k;
        }
    }
}

// Leaves the defaults, under which every byte counts. These setters are plain functions so that a
// row can hold a pointer to one.
void None(DiffOptions&) {}
void Blank(DiffOptions& o) {
    o.ignoreBlankLines = true;
}
void Comments(DiffOptions& o) {
    o.ignoreComments = true;
}
void Case(DiffOptions& o) {
    o.ignoreCase = true;
}
void Eol(DiffOptions& o) {
    o.ignoreEol = true;
}
void Amount(DiffOptions& o) {
    o.whitespace = Whitespace::kIgnoreChange;
}
void AllSpace(DiffOptions& o) {
    o.whitespace = Whitespace::kIgnoreAll;
}

TEST(CompareTexts, LineNumbersAndEmptySides) {
    const OptionRow rows[] = {
        {"equal", "a\nb\n", "a\nb\n", None, {}},
        {"changed line", "a\nb\nc\n", "a\nx\nc\n", None, {{1, 1, 1, 1}}},
        {"inserted lines stand before line 1", "a\nb\n", "a\nx\ny\nb\n", None, {{1, 0, 1, 2}}},
        {"removed lines", "a\nx\ny\nb\n", "a\nb\n", None, {{1, 2, 1, 0}}},
        {"empty before file", "", "a\nb\n", None, {{0, -1, 0, 1}}},
        {"empty after file", "a\n", "", None, {{0, 0, 0, -1}}},
        {"line end counts", "a\r\nb\n", "a\nb\n", None, {{0, 0, 0, 0}}},
        {"missing final line end counts", "a\nb", "a\nb\n", None, {{1, 1, 1, 1}}},
        {"lone CR ends a line", "a\rb\r", "a\rc\r", None, {{1, 1, 1, 1}}},
    };
    RunRows(rows, std::size(rows));
}

TEST(CompareTexts, IgnoreOptions) {
    const OptionRow rows[] = {
        {"blank lines inserted shift without naming a line", "a\nb\n", "a\n\n  \nb\n", Blank, {{1, -2, 1, 0}}},
        {"blank line removed", "a\n\nb\n", "a\nb\n", Blank, {{1, 1, 1, 0}}},
        {"blank lines changed are no change", "a\n\t\nb\n", "a\n\nb\n", Blank, {}},
        {"blank line next to a change stays out of it",
         "a\nx\nb\n",
         "a\n\ny\nb\n",
         Blank,
         {{1, -1, 1, 0}, {1, 1, 2, 2}}},
        {"without the option a blank line is a line", "a\nb\n", "a\n\nb\n", None, {{1, 0, 1, 1}}},
        // The ignored line shifts what follows, but gets no after range of its own.
        {"a comment line inside a change stays out of it",
         "a;\nb;\nc;\n",
         "a;\nB;\n// note\nC;\n",
         Comments,
         {{1, 2, 1, 1}, {3, 1, 2, 1}, {3, 2, 3, 3}}},
        {"blank lines inside a change stay out of it",
         "a\nb\nc\nd\n",
         "a\nB\n\n\nC\nD\nd\n",
         Blank,
         {{1, 2, 1, 1}, {3, 0, 2, 1}, {3, 2, 4, 5}}},
        {"comment text changed", "x = 1; // a\n", "x = 1; // b\n", Comments, {}},
        {"comment added at line end", "x = 1;\n", "x = 1;   /* why */\n", Comments, {}},
        {"comment-only line removed", "a\n// c\nb\n", "a\nb\n", Comments, {{1, 1, 1, 0}}},
        {"comment-only lines inserted", "a\nb\n", "a\n/* one\n two */\nb\n", Comments, {{1, -2, 1, 0}}},
        {"code next to a comment still counts", "x = 1; // a\n", "x = 2; // a\n", Comments, {{0, 0, 0, 0}}},
        {"comment markers inside strings are code", "s = \"//a\";\n", "s = \"//b\";\n", Comments, {{0, 0, 0, 0}}},
        {"letter case", "Hello World\n", "hello world\n", Case, {}},
        {"letter case from A to Z", "AZ Zone;\n", "az zone;\n", Case, {}},
        {"letter case counts without the option", "Hello\n", "hello\n", None, {{0, 0, 0, 0}}},
        {"CR LF, LF, CR and none compare equal", "a\r\nb\rc\n", "a\nb\nc", Eol, {}},
        {"amount of white space", "a  b \n", "a\tb\n", Amount, {}},
        {"white space against none still counts", "ab\n", "a b\n", Amount, {{0, 0, 0, 0}}},
        {"all white space", "a b\n", "ab  \n", AllSpace, {}},
    };
    RunRows(rows, std::size(rows));
}

// The option alone is not enough: with kNone no comment is recognised, so the changed text after
// the slashes is an ordinary difference.
TEST(CompareTexts, CommentsOnlyForTheirLanguages) {
    const OptionRow rows[] = {
        {"no comment syntax for a text file", "x // a\n", "x // b\n", Comments, {{0, 0, 0, 0}}},
    };
    RunRows(rows, std::size(rows), CommentSyntax::kNone);
}

// In the first rows the change stands on the line below the comment. Were the trail byte 5C read
// as a backslash, the comment would run on over that line and the change would vanish, as it
// rightly does in the row with a real backslash. The literals before ABC are split because a hex
// escape takes in every hex digit that follows.
TEST(CompareTexts, ShiftJisTrailBytes) {
    // 表 is 95 5C and ソ is 83 5C: the second byte is the backslash's.
    const OptionRow rows[] = {
        {"a line comment ending in 表 does not take the next line",
         "// \x95\x5c\nx = 1;\n",
         "// \x95\x5c\nx = 2;\n",
         Comments,
         {{1, 1, 1, 1}}},
        {"a line comment ending in ソ does not take the next line",
         "y; // \x83\x5c\nx = 1;\n",
         "y; // \x83\x5c\nx = 2;\n",
         Comments,
         {{1, 1, 1, 1}}},
        {"a string ending in ソ ends at its quote",
         "s = \"\x83\x5c\"; // a\n",
         "s = \"\x83\x5c\"; // b\n",
         Comments,
         {}},
        {"a char literal ending in 表", "c = '\x95\x5c'; /* a */\n", "c = '\x95\x5c'; /* b */\n", Comments, {}},
        {"a real backslash continues a line comment", "// a\\\nx = 1;\n", "// a\\\nx = 2;\n", Comments, {}},
        {"ignore case leaves trail bytes alone", "\x83\x41\n", "\x83\x61\n", Case, {{0, 0, 0, 0}}},
        {"ignore case folds ASCII next to them",
         "\x83\x41"
         "ABC\n",
         "\x83\x41"
         "abc\n",
         Case,
         {}},
        // あ in UTF-8 is E3 81 82, and 82 would be a lead byte in code page 932.
        {"UTF-8 files are scanned as UTF-8",
         "\xEF\xBB\xBF// \xE3\x81\x82\\\nx = 1;\n",
         "\xEF\xBB\xBF// \xE3\x81\x82\\\nx = 2;\n",
         Comments,
         {}},
    };
    RunRows(rows, std::size(rows));
}

}  // namespace
}  // namespace comparer
