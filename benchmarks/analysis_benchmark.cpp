// Pairing and the file update at the sizes a large solution reaches, and the search for renamed
// files beside a plain all-against-all comparison of the same files (run both and divide).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/line_follow.h"
#include "analysis/line_shifts.h"
#include "analysis/rename_pairing.h"
#include "analysis/source_tree_pairing.h"

namespace {

// The number n alone decides the path, so two calls whose ranges of n overlap give equal strings
// there. Fifty files share a sub folder and twenty sub folders a module: n = 12345 gives
// module12\sub6\file12345.cpp, as 12345 / 50 = 246 and 246 % 20 = 6.
std::vector<std::string> RelativePaths(int count, int offset) {
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int n = i + offset;
        paths.push_back("module" + std::to_string(n / 1000) + "\\sub" + std::to_string(n / 50 % 20) + "\\file" +
                        std::to_string(n) + ".cpp");
    }
    return paths;
}

// 100,000 paths per tree, 90% shared: the union and the pair lists.
void BM_PairFiles100k(benchmark::State& state) {
    std::vector<std::string> before = RelativePaths(100000, 0);
    // The offset makes the overlap: numbers 10000 to 99999 are in both trees, the first 10000 only
    // in the old one and the last 10000 only in the new one, 110,000 different paths in all.
    std::vector<std::string> after = RelativePaths(100000, 10000);
    std::unordered_set<std::string> existing;
    for (const std::string& path : before) existing.insert("C:\\old\\" + path);
    for (const std::string& path : after) existing.insert("C:\\new\\" + path);
    // Existence is answered from the set, so no disk access enters the time. The keys carry the
    // same folder prefixes as the PairFiles call below; a different prefix would make every file
    // look absent.
    auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    for (auto _ : state) {
        // MergeFileLists is called inside the loop, so its cost is part of the result.
        FilePairs pairs =
            PairFiles("C:\\old\\", "C:\\new\\", MergeFileLists(before, after), "C:\\NoneFile.dat", exists);
        benchmark::DoNotOptimize(pairs.beforeFiles.data());
    }
}
BENCHMARK(BM_PairFiles100k)->Unit(benchmark::kMillisecond);

// One file update: 1,000 blocks giving 100,000 new breakpoints, and 10,000 input breakpoints of the
// file moved through them (plus 10,000 of other files passed over).
void BM_UpdateFileBreakpoints100k(benchmark::State& state) {
    std::vector<DiffInfo> before;
    std::vector<DiffInfo> after;
    for (int block = 0; block < 1000; ++block) {
        before.push_back({block * 200, block * 200 + 49});
        after.push_back({block * 200, block * 200 + 99});
    }
    std::vector<BreakpointXMLData> input;
    for (int i = 0; i < 20000; ++i) {
        BreakpointXMLData data;
        data.TextPosition.FileName = i % 2 ? ".\\src\\big.cpp" : ".\\src\\other.cpp";
        data.TextPosition.startLine = std::to_string(i * 10);
        data.TextPosition.EndLine = std::to_string(i * 10);
        // Every third record is disabled, so both states occur in the input.
        data.IsEnabled = i % 3 ? "1" : "0";
        input.push_back(data);
    }
    std::string afterFile = "C:\\src\\big.cpp";
    std::string relPath = ".\\src\\big.cpp";
    std::string none = "C:\\NoneFile.dat";
    NewBreakpointTexts texts = {"15", "1", "4", "0", "Run1"};
    // The paths here are plain ASCII, so returning the text unchanged is a correct conversion and
    // keeps the cost of a real one out of the time.
    text::Cp932ToUtf8 toUtf8 = [](const std::string& text) { return text; };
    for (auto _ : state) {
        std::vector<BreakpointXMLData> output;
        UpdateFileBreakpoints({before, after, afterFile, relPath, none, input, texts, toUtf8}, output);
        benchmark::DoNotOptimize(output.data());
        state.counters["breakpoints"] = static_cast<double>(output.size());
    }
}
BENCHMARK(BM_UpdateFileBreakpoints100k)->Unit(benchmark::kMillisecond);

// A 200,000-line file with 1,000 rewritten blocks (50 lines become 100, half of them the old ones
// moved), and 10,000 input breakpoints on every 20th line: following their text beside moving them
// by the line shift.
struct FollowCase {
    // The range lists go together by index: beforeRanges[k] became afterRanges[k]. Line numbers
    // count from 0 and index straight into the text lists.
    std::vector<std::string> beforeText, afterText;
    std::vector<DiffInfo> beforeRanges, afterRanges;
    std::vector<BreakpointXMLData> input;
};

const FollowCase& Follow200k() {
    // Built once, at the first call. The benchmarks call this ahead of their timed loops, so
    // building is not measured and both work on the same data.
    static const FollowCase made = [] {
        FollowCase c;
        for (int i = 0; i < 200000; ++i) c.beforeText.push_back("    value" + std::to_string(i) + " = Compute();");
        for (int block = 0; block < 1000; ++block) {
            int first = block * 200;
            for (int i = first; i < first + 50; ++i) c.afterText.push_back(c.beforeText[static_cast<std::size_t>(i)]);
            // Read after the 50 unchanged lines are copied and before the rewritten ones are
            // added, so it is the first changed line of the after file. Each block grows the file
            // by 50 lines: block 1 has before range 250 to 299 and after range 300 to 399.
            int afterFirst = static_cast<int>(c.afterText.size());
            for (int i = first + 99; i >= first + 50; --i) {
                c.afterText.push_back("    rewritten" + std::to_string(i) + "();");
                c.afterText.push_back(c.beforeText[static_cast<std::size_t>(i)]);
            }
            c.beforeRanges.push_back({first + 50, first + 99});
            c.afterRanges.push_back({afterFirst, afterFirst + 99});
            for (int i = first + 100; i < first + 200; ++i)
                c.afterText.push_back(c.beforeText[static_cast<std::size_t>(i)]);
        }
        for (int i = 0; i < 200000; i += 20) {
            BreakpointXMLData data;
            data.IsEnabled = "1";
            data.TextPosition.FileName = ".\\src\\big.cpp";
            data.TextPosition.startLine = std::to_string(i);
            data.TextPosition.EndLine = std::to_string(i);
            c.input.push_back(data);
        }
        return c;
    }();
    return made;
}

void BM_FollowInputBreakpoints200k(benchmark::State& state) {
    const FollowCase& c = Follow200k();
    // The pointers refer to the records inside the static case, which is neither changed nor
    // destroyed while the benchmark runs.
    std::vector<const BreakpointXMLData*> records;
    for (const BreakpointXMLData& data : c.input) records.push_back(&data);
    for (auto _ : state) {
        // The lines as the file update gets them: views into each file's text.
        std::vector<std::string_view> beforeLines(c.beforeText.begin(), c.beforeText.end());
        std::vector<std::string_view> afterLines(c.afterText.begin(), c.afterText.end());
        // Made anew in each pass, so whatever the follower prepares from ranges and texts counts
        // towards the time, as do the views above.
        LineFollower follower(c.beforeRanges, c.afterRanges, beforeLines, afterLines);
        FollowedBreakpoints moved = FollowInputBreakpoints(records, follower, ".\\src\\big.cpp");
        benchmark::DoNotOptimize(moved.moved.data());
    }
}
BENCHMARK(BM_FollowInputBreakpoints200k)->Unit(benchmark::kMillisecond);

void BM_ShiftInputBreakpoints200k(benchmark::State& state) {
    const FollowCase& c = Follow200k();
    for (auto _ : state) {
        // Uses the ranges alone, without the texts. Building the change list is timed too, as the
        // counterpart of making the follower.
        std::vector<BreakpointXMLData> moved =
            ShiftInputBreakpoints(".\\src\\big.cpp", MakeChangeInfoList(c.beforeRanges, c.afterRanges), c.input);
        benchmark::DoNotOptimize(moved.data());
    }
}
BENCHMARK(BM_ShiftInputBreakpoints200k)->Unit(benchmark::kMillisecond);

// A release pair's unmatched files: 1,000 removed and 1,000 added source files of about 200 lines,
// of which 50 added ones are removed ones moved, with a tenth of their lines rewritten. Every file
// has a licence header, braces, blank lines and includes shared by many files, the rest its own.
struct UnmatchedFiles {
    // Texts and candidates share their index: removed[i] is made from removedTexts[i], and added
    // likewise. IsPlanted relies on these indexes.
    std::vector<std::string> removedTexts, addedTexts;
    std::vector<RenameCandidate> removed, added;
};

const UnmatchedFiles& Unmatched() {
    static const UnmatchedFiles files = [] {
        UnmatchedFiles made;
        // The fixed seed gives the same files in each run, so times and pair counts can be
        // compared. One more or one fewer draw anywhere changes all that follows it.
        std::mt19937 random(25);
        auto source = [&](int file) {
            std::string text = "// Copyright the project's authors.\n// Licensed under the project's licence.\n\n";
            for (int k = 0; k < 4; ++k) text += "#include \"module" + std::to_string(random() % 40) + ".h\"\n";
            // 180 to 219 body lines; with three header lines and four includes a file has 187 to
            // 226.
            int lines = 180 + static_cast<int>(random() % 40);
            for (int i = 0; i < lines; ++i) {
                // Three of eight draws give lines that many files share; the other five give a
                // line holding the file number and line index, which no other file repeats unless
                // it was moved from this one.
                switch (random() % 8) {
                    case 0:
                        text += "\n";
                        break;
                    case 1:
                        text += random() % 2 ? "{\n" : "}\n";
                        break;
                    case 2:
                        text += "    return result;\n";
                        break;
                    default:
                        text += "    value" + std::to_string(file) + "_" + std::to_string(i) + " = Compute(" +
                                std::to_string(random() % 1000) + ");\n";
                }
            }
            return text;
        };
        for (int i = 0; i < 1000; ++i) made.removedTexts.push_back(source(i));
        for (int i = 0; i < 1000; ++i) {
            // Keeps i = 7, 27, up to 987 for the moved files. The others get numbers from 1000 up,
            // so their own lines match no removed file.
            if (i % 20 != 7) {
                made.addedTexts.push_back(source(1000 + i));
                continue;
            }
            // A moved file: every tenth line rewritten.
            std::string moved;
            // 13 and 1000 have no common factor, so no two moved files come from the same removed
            // one; i = 7 takes file 91.
            std::string_view text = made.removedTexts[static_cast<std::size_t>(i * 13 % 1000)];
            int line = 0;
            for (std::size_t start = 0; start < text.size(); ++line) {
                // Each generated line ends in a line feed, so the search succeeds. A text without
                // the last one would set start back to 0 and the loop would not end.
                std::size_t end = text.find('\n', start);
                moved += line % 10 == 5 ? "    edited" + std::to_string(line) + "();"
                                        : std::string(text.substr(start, end - start));
                moved += '\n';
                start = end + 1;
            }
            made.addedTexts.push_back(moved);
        }
        for (std::size_t i = 0; i < 1000; ++i) {
            // Hashed here, ahead of the timed loops, so the pairing benchmarks measure pairing
            // alone. The names give no hint: new\file7.cpp comes from old\file91.cpp, not from
            // old\file7.cpp.
            made.removed.push_back({"old\\file" + std::to_string(i) + ".cpp", LineHashes(made.removedTexts[i])});
            made.added.push_back({"new\\file" + std::to_string(i) + ".cpp", LineHashes(made.addedTexts[i])});
        }
        return made;
    }();
    return files;
}

// True for the 50 renames the generator made.
bool IsPlanted(std::size_t before, std::size_t after) {
    // Repeats the generator's 7, 20 and 13, and has to change with them. For after = 27 it accepts
    // before = 351 only.
    return after % 20 == 7 && before == after * 13 % 1000;
}

void BM_LineHashes2000Files(benchmark::State& state) {
    const UnmatchedFiles& files = Unmatched();
    for (auto _ : state) {
        for (const std::string& text : files.removedTexts) benchmark::DoNotOptimize(LineHashes(text).data());
        for (const std::string& text : files.addedTexts) benchmark::DoNotOptimize(LineHashes(text).data());
    }
}
BENCHMARK(BM_LineHashes2000Files)->Unit(benchmark::kMillisecond);

void BM_PairRenamedFiles1000x1000(benchmark::State& state) {
    const UnmatchedFiles& files = Unmatched();
    for (auto _ : state) {
        std::vector<RenamePair> pairs = PairRenamedFiles(files.removed, files.added);
        benchmark::DoNotOptimize(pairs.data());
        state.counters["pairs"] = static_cast<double>(pairs.size());
        // At most 50 can be planted: a lower count means missed renames, and a pairs count above
        // it means pairs the generator did not plan.
        state.counters["planted"] = static_cast<double>(std::count_if(
            pairs.begin(), pairs.end(), [](const RenamePair& p) { return IsPlanted(p.before, p.after); }));
    }
}
BENCHMARK(BM_PairRenamedFiles1000x1000)->Unit(benchmark::kMillisecond);

// The reference: every removed file against every added one, lines in common counted by merging
// the sorted hashes of both, then the same choice best first.
void BM_RenamesAllAgainstAll1000x1000(benchmark::State& state) {
    const UnmatchedFiles& files = Unmatched();
    for (auto _ : state) {
        // Takes its list by value, so the shared candidates keep their order for the other
        // benchmark.
        auto sorted = [](std::vector<std::uint64_t> hashes) {
            std::sort(hashes.begin(), hashes.end());
            return hashes;
        };
        std::vector<std::vector<std::uint64_t>> removed, added;
        for (const RenameCandidate& file : files.removed) removed.push_back(sorted(file.lineHashes));
        for (const RenameCandidate& file : files.added) added.push_back(sorted(file.lineHashes));
        struct Found {
            double share;
            std::size_t before, after;
        };
        std::vector<Found> found;
        for (std::size_t a = 0; a < removed.size(); ++a) {
            for (std::size_t b = 0; b < added.size(); ++b) {
                std::size_t common = 0;
                // Needs both lists ascending. A repeated hash counts as often as both sides have
                // it: 1, 1, 2 against 1, 2, 2 gives two in common.
                for (std::size_t i = 0, j = 0; i < removed[a].size() && j < added[b].size();) {
                    if (removed[a][i] < added[b][j]) {
                        ++i;
                    } else if (added[b][j] < removed[a][i]) {
                        ++j;
                    } else {
                        ++common, ++i, ++j;
                    }
                }
                std::size_t larger = std::max(removed[a].size(), added[b].size());
                // At least half of the larger file must be shared, so a small file contained in a
                // big one does not qualify: sizes 200 and 210 need 105 in common.
                if (2 * common >= larger) found.push_back({static_cast<double>(common) / larger, a, b});
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.share > y.share; });
        std::vector<bool> beforeTaken(removed.size()), afterTaken(added.size());
        int pairs = 0, planted = 0;
        for (const Found& pair : found) {
            // Each file joins one pair at most, the best still free. With shares 0.9 for (a, x),
            // 0.8 for (a, y) and 0.6 for (b, y), the second is skipped and the third taken.
            if (beforeTaken[pair.before] || afterTaken[pair.after]) continue;
            beforeTaken[pair.before] = afterTaken[pair.after] = true;
            ++pairs;
            planted += IsPlanted(pair.before, pair.after);
        }
        state.counters["pairs"] = pairs;
        state.counters["planted"] = planted;
    }
}
BENCHMARK(BM_RenamesAllAgainstAll1000x1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
