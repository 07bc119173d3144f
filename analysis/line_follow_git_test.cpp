// The follow mode against the installed git: on generated rewrites compared by the comparer's engine,
// every before line that `git diff --no-index` keeps unchanged is found on a line of its text, however
// the engine's blocks differ from git's. Native build only (it runs git and writes temporary files).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/line_follow.h"
#include "comparer/engine/diff.h"

namespace {

// Lines are held without their ends. A pair's position in the vector is also the name of its file
// in both folders, which is how git's output is led back to the pair.
struct Pair {
    std::vector<std::string> before, after;
};

// The last line gets its LF too, so an empty last line still counts as a line, and git has no
// missing line end to report in its hunks.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Where git puts each before line of each pair: the after line of a line it keeps, -1 for one it
// deletes. One git run over two folders, with git's default options; each file's hunks follow its
// "diff --git" line, and the lines outside the hunks are kept.
std::vector<std::vector<std::int32_t>> GitReadings(const std::vector<Pair>& pairs) {
    static int counter = 0;
    const std::string folder =
        ::testing::TempDir() + "hm_follow_git_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/b");
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before git reads it.
        std::ofstream(folder + "/a/" + std::to_string(i), std::ios::binary) << Joined(pairs[i].before);
        std::ofstream(folder + "/b/" + std::to_string(i), std::ios::binary) << Joined(pairs[i].after);
    }
    // The two variables keep the system's and the user's git configuration out, since a setting
    // such as diff.algorithm or diff.context would change the hunks. The paths stand in single
    // quotes for the shell, so the folder's name must hold none.
    std::string command = "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git diff --no-index --no-color '" +
                          folder + "/a' '" + folder + "/b'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // The pipe has been read to its end by now. With --no-index git exits with 1 when the folders
    // differ, so a status other than 0 is the normal case here.
    pclose(pipe);
    std::filesystem::remove_all(folder);

    std::vector<std::vector<std::int32_t>> readings(pairs.size());
    std::vector<std::int32_t>* current = nullptr;
    std::int32_t nextBefore = 0, nextAfter = 0;
    auto keepUpTo = [&](std::int32_t end) {
        for (; nextBefore < end; ++nextBefore) (*current)[static_cast<std::size_t>(nextBefore)] = nextAfter++;
    };
    // The lines below a file's last hunk show up nowhere in the output. They are filled in here,
    // which must happen before current moves to the next file.
    auto finish = [&] {
        if (current != nullptr) keepUpTo(static_cast<std::int32_t>(current->size()));
    };
    bool inHunk = false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("diff --git ", 0) == 0) {
            finish();
            // The prefix is 11 characters long, so the search finds the space behind the first
            // path, and what follows that path's last slash is the pair's number: "a/tmp/f/a/17"
            // gives 17. This needs a folder path without spaces.
            std::string first = line.substr(0, line.find(' ', 11));
            std::size_t pair = std::stoul(first.substr(first.rfind('/') + 1));
            current = &readings.at(pair);
            // -2 marks a line that the output has not accounted for; the test fails on one that is
            // left over.
            current->assign(pairs[pair].before.size(), -2);
            nextBefore = nextAfter = 0;
            // The header's --- and +++ lines come before the first hunk and would otherwise count
            // as a deleted and an inserted line.
            inHunk = false;
        } else if (line.rfind("@@ ", 0) == 0 && current != nullptr) {
            // "@@ -s[,c] +s[,c] @@": 1-based starts; a count of 0 names the line after which it stands.
            const char* p = line.c_str() + 4;
            char* end;
            // For "@@ -12,7 +15,9 @@" the four reads give 12, 7, 15 and 9; end + 2 steps over the
            // space and the plus. A side without a comma covers one line, hence the starting
            // values of 1.
            long s1 = std::strtol(p, &end, 10), c1 = 1;
            if (*end == ',') c1 = std::strtol(end + 1, &end, 10);
            long s2 = std::strtol(end + 2, &end, 10), c2 = 1;
            if (*end == ',') c2 = std::strtol(end + 1, &end, 10);
            keepUpTo(static_cast<std::int32_t>(c1 == 0 ? s1 : s1 - 1));
            nextAfter = static_cast<std::int32_t>(c2 == 0 ? s2 : s2 - 1);
            inHunk = true;
        } else if (inHunk && !line.empty()) {
            if (line[0] == ' ') {
                (*current)[static_cast<std::size_t>(nextBefore++)] = nextAfter++;
            } else if (line[0] == '-') {
                (*current)[static_cast<std::size_t>(nextBefore++)] = -1;
            } else if (line[0] == '+') {
                ++nextAfter;
            }
        }
    }
    finish();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // A pair with the same bytes has no "diff --git" line.
        if (readings[i].empty()) {
            for (std::size_t n = 0; n < pairs[i].before.size(); ++n)
                readings[i].push_back(static_cast<std::int32_t>(n));
        }
    }
    return readings;
}

// Source-like lines where many repeat (braces, blank lines, a few statements), so that an edit can
// be read several ways as short.
std::string Line(std::mt19937& random, int vocabulary) {
    switch (random() % 10) {
        case 0:
        case 1:
            return "";
        case 2:
            return "{";
        case 3:
            return "}";
        case 4:
            return "    return;";
        default:
            return "x" + std::to_string(random() % static_cast<unsigned>(vocabulary)) + " = f();";
    }
}

// A heavy rewrite: many insertions, deletions, rewritten runs, moved runs and copied lines.
std::vector<std::string> Rewritten(std::mt19937& random, std::vector<std::string> lines, int vocabulary) {
    // Plain remainders of the generator's numbers give the same edits with any standard library,
    // which the library's distributions do not promise. count must be above 0.
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    for (int edits = 3 + pick(30); edits > 0; --edits) {
        int size = static_cast<int>(lines.size());
        // at may equal size, the place behind the last line. length is then 0, so a deletion, a
        // rewrite or a move there changes nothing.
        int at = pick(size + 1);
        int length = std::min(pick(8) + 1, size - at);
        switch (pick(5)) {
            case 0:
                for (int k = pick(8) + 1; k > 0; --k) lines.insert(lines.begin() + at, Line(random, vocabulary));
                break;
            case 1:
                lines.erase(lines.begin() + at, lines.begin() + at + length);
                break;
            case 2:
                for (int k = 0; k < length; ++k) lines[static_cast<std::size_t>(at + k)] = Line(random, vocabulary);
                break;
            case 3: {
                std::vector<std::string> run(lines.begin() + at, lines.begin() + at + length);
                lines.erase(lines.begin() + at, lines.begin() + at + length);
                int to = pick(static_cast<int>(lines.size()) + 1);
                lines.insert(lines.begin() + to, run.begin(), run.end());
                break;
            }
            default:
                if (at < size) lines.insert(lines.begin() + at, lines[static_cast<std::size_t>(at)]);
        }
    }
    return lines;
}

}  // namespace

TEST(LineFollowerAgainstGit, EveryLineGitKeepsIsFoundOnItsText) {
    std::mt19937 random(28);
    std::vector<Pair> pairs;
    for (int i = 0; i < 400; ++i) {
        // Between 5 and 64 distinct statements: a small number makes them repeat within the 20 to
        // 269 lines as well, not only the braces and blank lines.
        int vocabulary = 5 + static_cast<int>(random() % 60);
        Pair pair;
        for (int n = 20 + static_cast<int>(random() % 250); n > 0; --n) pair.before.push_back(Line(random, vocabulary));
        pair.after = Rewritten(random, pair.before, vocabulary);
        pairs.push_back(std::move(pair));
    }
    const std::vector<std::vector<std::int32_t>> git = GitReadings(pairs);

    struct Comparison {
        const char* name;
        comparer::Algorithm algorithm;
        bool indentHeuristic;
    } comparisons[] = {
        {"default", comparer::Algorithm::kDefault, false},
        {"default, indent heuristic", comparer::Algorithm::kDefault, true},
        {"minimal", comparer::Algorithm::kMinimal, false},
        {"patience", comparer::Algorithm::kPatience, false},
        {"histogram", comparer::Algorithm::kHistogram, true},
    };
    for (const Comparison& comparison : comparisons) {
        SCOPED_TRACE(comparison.name);
        comparer::DiffOptions options;
        options.algorithm = comparison.algorithm;
        options.indentHeuristic = comparison.indentHeuristic;
        long kept = 0, keptInBlocks = 0, onGitsLine = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            SCOPED_TRACE("pair " + std::to_string(i));
            const std::string beforeBytes = Joined(pairs[i].before), afterBytes = Joined(pairs[i].after);
            std::vector<DiffInfo> beforeRanges, afterRanges;
            std::set<std::int32_t> inBlocks;
            for (const comparer::Block& block : comparer::CompareTexts(beforeBytes, afterBytes, options)) {
                beforeRanges.push_back({block.beforeFirst, block.beforeLast});
                afterRanges.push_back({block.afterFirst, block.afterLast});
                for (std::int32_t n = block.beforeFirst; n <= block.beforeLast; ++n) inBlocks.insert(n);
            }
            std::vector<std::string_view> beforeLines = SplitLineTexts(beforeBytes);
            std::vector<std::string_view> afterLines = SplitLineTexts(afterBytes);
            ASSERT_EQ(beforeLines.size(), pairs[i].before.size());
            LineFollower follower(beforeRanges, afterRanges, beforeLines, afterLines);
            ASSERT_EQ(git[i].size(), beforeLines.size());
            // A follower told which lines will be asked about puts each of them where the one that
            // reads every block does.
            std::vector<std::int32_t> asked;
            for (std::int32_t n = static_cast<std::int32_t>(i % 7); n < static_cast<std::int32_t>(beforeLines.size());
                 n += 7) {
                asked.push_back(n);
            }
            LineFollower askedFollower(beforeRanges, afterRanges, beforeLines, afterLines, asked);
            for (std::int32_t n : asked) {
                ASSERT_EQ(askedFollower.Follow(n).line, follower.Follow(n).line) << "line " << n;
                ASSERT_EQ(askedFollower.Follow(n).outcome, follower.Follow(n).outcome) << "line " << n;
            }
            for (std::size_t n = 0; n < beforeLines.size(); ++n) {
                ASSERT_NE(git[i][n], -2) << "git's output was not read for line " << n;
                // Nothing is demanded for a line git deletes: the follower may still find a moved
                // copy of its text, so gone is not the only right answer.
                if (git[i][n] < 0) continue;
                // This checks the parsing of git's output and not the follower: a miscounted hunk
                // would put a line on another text.
                ASSERT_EQ(afterLines[static_cast<std::size_t>(git[i][n])], beforeLines[n])
                    << "git's reading, line " << n;
                ++kept;
                keptInBlocks += inBlocks.count(static_cast<std::int32_t>(n));
                FollowedLine followed = follower.Follow(static_cast<std::int32_t>(n));
                ASSERT_NE(followed.outcome, FollowOutcome::kGone)
                    << "line " << n << " \"" << beforeLines[n] << "\", which git keeps as line " << git[i][n];
                ASSERT_NE(followed.outcome, FollowOutcome::kNoSuchLine) << "line " << n;
                // Only the text has to agree, since another copy of the line is as good;
                // onGitsLine counts how often the line number agrees too.
                ASSERT_EQ(afterLines[static_cast<std::size_t>(followed.line)], beforeLines[n]) << "line " << n;
                onGitsLine += followed.line == git[i][n];
            }
        }
        // The rewrites reach lines that git keeps and the engine's blocks hold.
        EXPECT_GT(keptInBlocks, kept / 200);
        RecordProperty(std::string(comparison.name) + ": kept, in blocks, on git's line",
                       std::to_string(kept) + ", " + std::to_string(keptInBlocks) + ", " + std::to_string(onGitsLine));
    }
}
