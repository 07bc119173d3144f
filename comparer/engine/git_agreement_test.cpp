// Differential test against the installed git: the same blocks as `git diff --no-index -U0` on
// generated file pairs. Native build only (it runs git and writes temporary files).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "comparer/engine/diff.h"

namespace comparer {
namespace {

// The output of a git diff command.
std::string RunGit(const std::string& arguments) {
    std::string command =
        "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git diff --no-index --no-color -U0 " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

// The block of a hunk header "@@ -s[,c] +s[,c] @@": 1-based starts; a count of 0 names the line after
// which the block stands.
Block HunkBlock(const std::string& line) {
    long s1 = 0, c1 = 1, s2 = 0, c2 = 1;
    const char* p = line.c_str() + 4;
    char* end;
    s1 = std::strtol(p, &end, 10);
    if (*end == ',') c1 = std::strtol(end + 1, &end, 10);
    s2 = std::strtol(end + 2, &end, 10);
    if (*end == ',') c2 = std::strtol(end + 1, &end, 10);
    std::int32_t bf = static_cast<std::int32_t>(c1 == 0 ? s1 : s1 - 1);
    std::int32_t af = static_cast<std::int32_t>(c2 == 0 ? s2 : s2 - 1);
    return {bf, bf + static_cast<std::int32_t>(c1) - 1, af, af + static_cast<std::int32_t>(c2) - 1};
}

std::vector<Block> GitBlocks(const std::string& before, const std::string& after, const std::string& flags) {
    static int counter = 0;
    std::string folder = ::testing::TempDir();
    std::string a = folder + "hm_git_a_" + std::to_string(getpid()) + "_" + std::to_string(counter);
    std::string b = folder + "hm_git_b_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    std::ofstream(a, std::ios::binary) << before;
    std::ofstream(b, std::ios::binary) << after;
    std::string output = RunGit(flags + " '" + a + "' '" + b + "'");
    std::remove(a.c_str());
    std::remove(b.c_str());

    std::vector<Block> blocks;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("@@ ", 0) == 0) blocks.push_back(HunkBlock(line));
    }
    return blocks;
}

struct Pair {
    std::string before, after;
};

// The blocks of many pairs from one git run over two folders for each set of flags, pair i being
// the files named i: result[f][i] for flags[f].
std::vector<std::vector<std::vector<Block>>> GitBlocksOfPairs(const std::vector<Pair>& pairs,
                                                              const std::vector<std::string>& flags) {
    static int counter = 0;
    const std::string folder =
        ::testing::TempDir() + "hm_git_pairs_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/b");
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::ofstream(folder + "/a/" + std::to_string(i), std::ios::binary) << pairs[i].before;
        std::ofstream(folder + "/b/" + std::to_string(i), std::ios::binary) << pairs[i].after;
    }
    std::vector<std::vector<std::vector<Block>>> result;
    for (const std::string& set : flags) {
        std::string output = RunGit(set + " '" + folder + "/a' '" + folder + "/b'");
        // Each file's hunks follow its "diff --git a/<folder>/a/<i> b/<folder>/b/<i>" line; equal files
        // have none.
        std::vector<std::vector<Block>>& blocks = result.emplace_back(pairs.size());
        std::vector<Block>* current = nullptr;
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("diff --git ", 0) == 0) {
                std::string first = line.substr(0, line.find(' ', 11));
                current = &blocks.at(std::stoul(first.substr(first.rfind('/') + 1)));
            } else if (line.rfind("@@ ", 0) == 0 && current != nullptr) {
                current->push_back(HunkBlock(line));
            }
        }
    }
    std::filesystem::remove_all(folder);
    return result;
}

bool Same(const std::vector<Block>& a, const std::vector<Block>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].beforeFirst != b[i].beforeFirst || a[i].beforeLast != b[i].beforeLast ||
            a[i].afterFirst != b[i].afterFirst || a[i].afterLast != b[i].afterLast) {
            return false;
        }
    }
    return true;
}

std::int64_t ChangedLines(const std::vector<Block>& blocks) {
    std::int64_t count = 0;
    for (const Block& block : blocks)
        count += (block.beforeLast - block.beforeFirst + 1) + (block.afterLast - block.afterFirst + 1);
    return count;
}

// A source-like file: mostly distinct statements at several indentation levels, with braces,
// blank lines and a few lines that repeat, so that blocks have room to slide.
std::vector<std::string> SourceLines(std::mt19937& random, int count) {
    static const char* kRepeated[] = {"", "", "}", "{", "\treturn;", "\t}", "\t\tbreak;", "// ---"};
    std::vector<std::string> lines;
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % 10);
        if (pick < 2) {
            lines.push_back(kRepeated[random() % 8]);
        } else if (pick == 2 && depth < 3) {
            lines.push_back(std::string(depth, '\t') + "if (c" + std::to_string(random() % 500) + ") {");
            ++depth;
        } else if (pick == 3 && depth > 0) {
            --depth;
            lines.push_back(std::string(depth, '\t') + "}");
        } else {
            lines.push_back(std::string(depth, '\t') + "call" + std::to_string(random() % 400) + "();");
        }
    }
    return lines;
}

std::vector<std::string> Edited(std::mt19937& random, std::vector<std::string> lines) {
    int edits = 1 + static_cast<int>(random() % 5);
    for (int e = 0; e < edits; ++e) {
        std::size_t at = lines.empty() ? 0 : random() % (lines.size() + 1);
        int count = 1 + static_cast<int>(random() % 6);
        int kind = static_cast<int>(random() % 4);
        if (kind == 0) {
            std::vector<std::string> fresh = SourceLines(random, count);
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
        } else if (kind == 1) {
            for (int k = 0; k < count && at < lines.size(); ++k)
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (kind == 2) {
            for (int k = 0; k < count && at + k < lines.size(); ++k) lines[at + k] += " /*x*/";
        } else if (at < lines.size()) {
            // A copy of a nearby line: the usual source of equally good placements.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
        }
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

std::vector<Pair> GeneratedPairs(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Pair> pairs;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> before = SourceLines(random, 20 + static_cast<int>(random() % 150));
        pairs.push_back({Join(before), Join(Edited(random, before))});
    }
    return pairs;
}

constexpr int kPairs = 250;

struct AlgorithmCase {
    const char* name;
    Algorithm algorithm;
    const char* gitName;
};
const AlgorithmCase kAlgorithms[] = {
    {"default", Algorithm::kDefault, "myers"},
    {"patience", Algorithm::kPatience, "patience"},
    {"histogram", Algorithm::kHistogram, "histogram"},
};

TEST(GitAgreement, MinimalChangesAsFewLinesAsGitMinimal) {
    std::vector<Pair> pairs = GeneratedPairs(101, kPairs);
    DiffOptions options;
    options.algorithm = Algorithm::kMinimal;
    for (const Pair& pair : pairs) {
        for (bool indent : {false, true}) {
            options.indentHeuristic = indent;
            std::vector<Block> ours = CompareTexts(pair.before, pair.after, options);
            std::vector<Block> git = GitBlocks(
                pair.before, pair.after, indent ? "--minimal --indent-heuristic" : "--minimal --no-indent-heuristic");
            ASSERT_EQ(ChangedLines(ours), ChangedLines(git)) << pair.before << "=====\n" << pair.after;
        }
    }
}

TEST(GitAgreement, SameBlocksAsGitOnAtLeast95PercentOfPairs) {
    std::vector<Pair> pairs = GeneratedPairs(202, kPairs);
    for (const AlgorithmCase& algorithm : kAlgorithms) {
        for (bool indent : {false, true}) {
            DiffOptions options;
            options.algorithm = algorithm.algorithm;
            options.indentHeuristic = indent;
            std::string flags = std::string("--diff-algorithm=") + algorithm.gitName +
                                (indent ? " --indent-heuristic" : " --no-indent-heuristic");
            int same = 0;
            for (const Pair& pair : pairs) {
                same += Same(CompareTexts(pair.before, pair.after, options), GitBlocks(pair.before, pair.after, flags));
            }
            double share = 100.0 * same / kPairs;
            RecordProperty(std::string(algorithm.name) + (indent ? "_indent" : "_plain"), std::to_string(share));
            std::printf("%-10s %-6s %5.1f%% of %d pairs as git\n", algorithm.name, indent ? "indent" : "plain", share,
                        kPairs);
            EXPECT_GE(share, 95.0) << algorithm.name << (indent ? " with" : " without") << " the indent heuristic";
        }
    }
}

// Every file of up to `longest` lines made of the given lines.
std::vector<std::vector<std::string>> AllFiles(const std::vector<std::string>& kinds, std::size_t longest) {
    std::vector<std::vector<std::string>> files = {{}};
    for (std::size_t at = 0; at < files.size(); ++at) {
        if (files[at].size() == longest) continue;
        for (const std::string& kind : kinds) {
            files.push_back(files[at]);
            files.back().push_back(kind);
        }
    }
    return files;
}

// Files of up to three of a few repeated lines (a line, an indented line and a blank one), and the
// same file with a run of up to two lines inserted where it can slide (its last line is the one
// after it, or its first the one before): the shortest edits are that run at each place it slides
// to. Both ways round, so that removed runs slide too.
std::vector<Pair> OneRunThatSlides() {
    const std::vector<std::string> kinds = {"a", "\tb", ""};
    std::set<std::pair<std::vector<std::string>, std::vector<std::string>>> unique;
    for (const std::vector<std::string>& base : AllFiles(kinds, 3)) {
        for (const std::vector<std::string>& run : AllFiles(kinds, 2)) {
            if (run.empty()) continue;
            for (std::size_t at = 0; at <= base.size(); ++at) {
                bool slides = (at < base.size() && run.back() == base[at]) || (at > 0 && run.front() == base[at - 1]);
                if (!slides) continue;
                std::vector<std::string> longer = base;
                longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                unique.insert({base, longer});
                unique.insert({longer, base});
                // With a line of the shorter file next to the run changed into one found nowhere
                // else: the run goes where it faces that change.
                for (std::size_t changed : {at - 1, at}) {
                    if (changed >= base.size()) continue;
                    std::vector<std::string> other = base;
                    other[changed] = "x";
                    unique.insert({other, longer});
                    unique.insert({longer, other});
                }
            }
        }
    }
    std::vector<Pair> pairs;
    for (const auto& pair : unique) pairs.push_back({Join(pair.first), Join(pair.second)});
    return pairs;
}

// Where several placements of one block are equally short, the block goes exactly where git puts
// it, for the default and the minimal algorithm, with and without the indent heuristic.
TEST(GitAgreement, OneRunAmongRepeatedLinesGoesWhereGitPutsIt) {
    const std::vector<Pair> pairs = OneRunThatSlides();
    struct Case {
        const char* name;
        Algorithm algorithm;
        bool indent;
        const char* flags;
    } cases[] = {
        {"default", Algorithm::kDefault, false, "--diff-algorithm=myers --no-indent-heuristic"},
        {"default, indent heuristic", Algorithm::kDefault, true, "--diff-algorithm=myers --indent-heuristic"},
        {"minimal", Algorithm::kMinimal, false, "--minimal --no-indent-heuristic"},
        {"minimal, indent heuristic", Algorithm::kMinimal, true, "--minimal --indent-heuristic"},
    };
    std::vector<std::string> flags;
    for (const Case& c : cases) flags.push_back(c.flags);
    std::vector<std::vector<std::vector<Block>>> git = GitBlocksOfPairs(pairs, flags);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        DiffOptions options;
        options.algorithm = c.algorithm;
        options.indentHeuristic = c.indent;
        int differ = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (Same(CompareTexts(pairs[i].before, pairs[i].after, options), git[k][i])) continue;
            if (++differ <= 3) ADD_FAILURE() << "not as git:\n" << pairs[i].before << "=====\n" << pairs[i].after;
        }
        EXPECT_EQ(differ, 0) << "of " << pairs.size() << " pairs";
    }
}

// Source-like lines indented with tabs and spaces (tab stops every 8 columns): each level is written
// in one of several ways, among them ones whose width depends on where the tab stops are.
std::vector<std::string> MixedIndentLines(std::mt19937& random, int count) {
    static const char* const kLevel1[] = {"\t", "        ", "  \t", "    \t", "       \t", "    ", "\t  ", " "};
    auto indent = [&](int depth) {
        std::string text;
        for (int d = 0; d < depth; ++d) text += kLevel1[random() % std::size(kLevel1)];
        return text;
    };
    std::vector<std::string> lines;
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % 10);
        if (pick == 0) {
            lines.push_back("");
        } else if (pick == 1 && depth < 3) {
            lines.push_back(indent(depth) + "if (c" + std::to_string(random() % 4) + ") {");
            ++depth;
        } else if (pick == 2 && depth > 0) {
            --depth;
            lines.push_back(indent(depth) + "}");
        } else {
            lines.push_back(indent(depth) + "f" + std::to_string(random() % 3) + "();");
        }
    }
    return lines;
}

// With the indent heuristic on, a block that can slide goes where git puts it in files indented with
// tabs and spaces: each pair is a file and the same file with a run of its lines repeated right
// after itself (or, the other way round, such a repeat taken out).
TEST(GitAgreement, IndentHeuristicWithTabsAndSpacesAsGit) {
    std::mt19937 random(606);
    std::vector<Pair> pairs;
    while (pairs.size() < 600) {
        std::vector<std::string> before = MixedIndentLines(random, 8 + static_cast<int>(random() % 30));
        std::size_t length = 1 + random() % 4;
        if (before.size() < length) continue;
        std::size_t at = random() % (before.size() - length + 1);
        std::vector<std::string> after = before;
        after.insert(after.begin() + static_cast<std::ptrdiff_t>(at + length),
                     before.begin() + static_cast<std::ptrdiff_t>(at),
                     before.begin() + static_cast<std::ptrdiff_t>(at + length));
        pairs.push_back({Join(before), Join(after)});
        pairs.push_back({Join(after), Join(before)});
    }
    std::vector<std::vector<std::vector<Block>>> git =
        GitBlocksOfPairs(pairs, {"--diff-algorithm=myers --indent-heuristic", "--minimal --indent-heuristic"});
    for (int k = 0; k < 2; ++k) {
        DiffOptions options;
        options.algorithm = k == 0 ? Algorithm::kDefault : Algorithm::kMinimal;
        options.indentHeuristic = true;
        int differ = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (Same(CompareTexts(pairs[i].before, pairs[i].after, options), git[k][i])) continue;
            if (++differ <= 3) ADD_FAILURE() << "not as git:\n" << pairs[i].before << "=====\n" << pairs[i].after;
        }
        EXPECT_EQ(differ, 0) << (k == 0 ? "default" : "minimal") << ", of " << pairs.size() << " pairs";
    }
}

// The length of a longest common subsequence of the two files' lines, by the textbook table: an
// exact reference that shares nothing with the product's algorithms.
std::int64_t LongestCommon(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::int64_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        }
        std::swap(row, next);
    }
    return row[0];
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GitAgreement, MinimalIsAShortestEdit) {
    std::vector<Pair> pairs = GeneratedPairs(404, kPairs);
    DiffOptions options;
    options.algorithm = Algorithm::kMinimal;
    for (const Pair& pair : pairs) {
        std::vector<std::string> a = Lines(pair.before), b = Lines(pair.after);
        std::int64_t shortest = static_cast<std::int64_t>(a.size() + b.size()) - 2 * LongestCommon(a, b);
        ASSERT_EQ(ChangedLines(CompareTexts(pair.before, pair.after, options)), shortest) << pair.before << "=====\n"
                                                                                          << pair.after;
    }
}

// Pairs large and different enough for the default algorithm's cost limit to act: where it settles
// for a good split instead of the best, it does so at least as well as git over all the pairs, and
// on no single pair by more than a few lines.
TEST(GitAgreement, DefaultDoesAsWellAsGitWhereItsCostLimitActs) {
    std::mt19937 random(505);
    DiffOptions options;
    std::int64_t oursTotal = 0, gitTotal = 0;
    for (int i = 0; i < 12; ++i) {
        std::vector<std::string> before = SourceLines(random, 3000 + static_cast<int>(random() % 2000));
        std::vector<std::string> after = before;
        // About 40% of the lines replaced by lines that occur elsewhere too, so that none is set
        // aside before the search and the search runs long.
        for (std::string& line : after) {
            if (random() % 10 < 4) line = SourceLines(random, 1)[0];
        }
        after = Edited(random, after);
        std::string a = Join(before), b = Join(after);
        std::int64_t ours = ChangedLines(CompareTexts(a, b, options));
        std::int64_t git = ChangedLines(GitBlocks(a, b, "--diff-algorithm=myers"));
        EXPECT_LE(ours, git + git / 500) << "pair " << i;
        oursTotal += ours;
        gitTotal += git;
    }
    std::printf("cost limit: %lld changed lines against git's %lld\n", static_cast<long long>(oursTotal),
                static_cast<long long>(gitTotal));
    EXPECT_LE(oursTotal, gitTotal);
}

TEST(GitAgreement, WhiteSpaceAndLineEndOptionsMeanWhatGitsFlagsMean) {
    std::mt19937 random(303);
    struct OptionCase {
        const char* name;
        Whitespace whitespace;
        bool ignoreEol;
        const char* flag;
    } cases[] = {
        {"amount of white space", Whitespace::kIgnoreChange, false, "-b"},
        {"all white space", Whitespace::kIgnoreAll, false, "-w"},
        {"CR at line end", Whitespace::kCompare, true, "--ignore-cr-at-eol"},
    };
    for (const OptionCase& option : cases) {
        int same = 0;
        for (int i = 0; i < kPairs; ++i) {
            std::vector<std::string> before = SourceLines(random, 20 + static_cast<int>(random() % 100));
            std::vector<std::string> after = Edited(random, before);
            std::string a, b;
            if (option.ignoreEol) {
                // Every line ended, with CR LF or LF at random on each side.
                for (const std::string& line : before) a += line + (random() % 3 ? "\n" : "\r\n");
                for (const std::string& line : after) b += line + (random() % 3 ? "\n" : "\r\n");
            } else {
                // White space changed at random: doubled, tabs for spaces, trailing blanks, or removed.
                for (std::string line : after) {
                    if (random() % 4 == 0) line += "  ";
                    if (random() % 4 == 0) {
                        std::size_t at = line.find("(");
                        if (at != std::string::npos)
                            line.insert(at, option.whitespace == Whitespace::kIgnoreAll ? "" : " ");
                    }
                    if (random() % 5 == 0 && !line.empty() && line[0] == '\t') line = " \t" + line;
                    if (option.whitespace == Whitespace::kIgnoreAll && random() % 5 == 0) {
                        std::size_t at = line.find(' ');
                        if (at != std::string::npos) line.erase(at, 1);
                    }
                    b += line + "\n";
                }
                a = Join(before);
            }
            DiffOptions options;
            options.whitespace = option.whitespace;
            options.ignoreEol = option.ignoreEol;
            options.indentHeuristic = true;
            same += Same(CompareTexts(a, b, options),
                         GitBlocks(a, b, std::string(option.flag) + " --diff-algorithm=myers --indent-heuristic"));
        }
        double share = 100.0 * same / kPairs;
        std::printf("%-22s %5.1f%% of %d pairs as git %s\n", option.name, share, kPairs, option.flag);
        EXPECT_GE(share, 95.0) << option.name;
    }
}

}  // namespace
}  // namespace comparer
