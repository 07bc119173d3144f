// The follow mode's cost on the 5,000-file trees of benchmarks/make_trees.py --renames (made on the
// first run in the build folder), beside the follower as it was before a changed block's lines were
// read again as another reading of the edit would keep them: a breakpoint on every 10th line of every
// before file, each pair compared by the engine and its breakpoints followed. Run both and divide:
//   build-native/benchmarks/follow_benchmark --benchmark_repetitions=5 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/line_follow.h"
#include "analysis/line_shifts.h"
#include "analysis/ui_texts.h"
#include "comparer/engine/diff.h"

namespace {

namespace fs = std::filesystem;

struct TreePair {
    std::string beforePath, afterPath;
    std::string before, after;  // read once, for the follower-only measurement
    std::vector<DiffInfo> beforeRanges, afterRanges;
    std::vector<BreakpointXMLData> input;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Compare(const std::string& before, const std::string& after, TreePair& pair) {
    pair.beforeRanges.clear();
    pair.afterRanges.clear();
    for (const comparer::Block& block : comparer::CompareTexts(
             before, after, comparer::DiffOptions{}, comparer::CommentSyntax::kCpp, comparer::CommentSyntax::kCpp)) {
        pair.beforeRanges.push_back({block.beforeFirst, block.beforeLast});
        pair.afterRanges.push_back({block.afterFirst, block.afterLast});
    }
}

// The differing pairs of the trees by relative path (renamed files are left out: their pairing is
// the rename search's cost, the same either way).
const std::vector<TreePair>& Pairs() {
    static const std::vector<TreePair> pairs = [] {
        const std::string work = HITMAPPER_BENCHMARK_WORK "/follow-trees";
        if (!fs::exists(work + "/after")) {
            std::string command =
                "python3 '" HITMAPPER_SOURCE_DIR "/benchmarks/make_trees.py' '" + work + "' --renames";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        std::vector<TreePair> made;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work + "/before")) {
            if (!entry.is_regular_file()) continue;
            std::string relative = fs::relative(entry.path(), work + "/before").string();
            TreePair pair;
            pair.beforePath = entry.path().string();
            pair.afterPath = work + "/after/" + relative;
            if (!fs::exists(pair.afterPath)) continue;
            pair.before = ReadAll(pair.beforePath);
            pair.after = ReadAll(pair.afterPath);
            if (pair.before == pair.after) continue;
            Compare(pair.before, pair.after, pair);
            std::size_t lines = SplitLineTexts(pair.before).size();
            for (std::size_t line = 0; line < lines; line += 10) {
                BreakpointXMLData data;
                data.IsEnabled = "1";
                data.TextPosition.FileName = relative;
                data.TextPosition.startLine = std::to_string(line);
                data.TextPosition.EndLine = std::to_string(line);
                data.BreakpointType = "PendingBreakpoint";
                pair.input.push_back(data);
            }
            made.push_back(std::move(pair));
        }
        std::sort(made.begin(), made.end(),
                  [](const TreePair& a, const TreePair& b) { return a.beforePath < b.beforePath; });
        return made;
    }();
    return pairs;
}

// The follower as it was: inside a changed block, before lines of one text take the block's after
// lines of that text in order, each at most once; no other reading of the edit is sought.
std::vector<FollowedLine> FollowAsBefore(const std::vector<DiffInfo>& beforeRanges,
                                         const std::vector<DiffInfo>& afterRanges,
                                         const std::vector<std::string_view>& beforeLines,
                                         const std::vector<std::string_view>& afterLines) {
    std::vector<FollowedLine> lines(beforeLines.size());
    const std::int64_t beforeCount = static_cast<std::int64_t>(beforeLines.size());
    const std::int64_t afterCount = static_cast<std::int64_t>(afterLines.size());
    auto clamp = [&](std::int64_t line) { return std::max<std::int64_t>(0, std::min(line, afterCount - 1)); };
    std::int64_t next = 0, shift = 0;
    auto placeUnchanged = [&](std::int64_t end) {
        for (end = std::min(end, beforeCount); next < end; ++next) {
            lines[static_cast<std::size_t>(next)] = {static_cast<std::int32_t>(clamp(next + shift)),
                                                     FollowOutcome::kUnchanged};
        }
    };
    for (std::size_t block = 0; block < std::min(beforeRanges.size(), afterRanges.size()); ++block) {
        const std::int64_t beforeFirst = beforeRanges[block].m_First, beforeLast = beforeRanges[block].m_Last;
        const std::int64_t afterFirst = afterRanges[block].m_First, afterLast = afterRanges[block].m_Last;
        placeUnchanged(beforeFirst);
        const std::int64_t insideEnd = std::min(beforeLast + 1, beforeCount);
        if (next < insideEnd) {
            std::unordered_map<std::string_view, std::vector<std::int32_t>> afterLinesOf;
            for (std::int64_t line = std::min(afterLast, afterCount - 1); line >= std::max<std::int64_t>(afterFirst, 0);
                 --line) {
                afterLinesOf[afterLines[static_cast<std::size_t>(line)]].push_back(static_cast<std::int32_t>(line));
            }
            const std::int32_t gone = static_cast<std::int32_t>(clamp(afterFirst));
            for (; next < insideEnd; ++next) {
                FollowedLine& followed = lines[static_cast<std::size_t>(next)];
                auto found = afterLinesOf.find(beforeLines[static_cast<std::size_t>(next)]);
                if (found != afterLinesOf.end() && !found->second.empty()) {
                    followed = {found->second.back(), FollowOutcome::kMatched};
                    found->second.pop_back();
                } else {
                    followed = {gone, FollowOutcome::kGone};
                }
            }
        }
        shift = afterLast - beforeLast;
    }
    placeUnchanged(beforeCount);
    return lines;
}

// The moved records, as FollowInputBreakpoints writes them, from the lines of either follower.
template <typename FollowLine>
std::vector<BreakpointXMLData> Moved(const std::vector<BreakpointXMLData>& input, FollowLine follow) {
    std::vector<BreakpointXMLData> moved;
    moved.reserve(input.size());
    for (const BreakpointXMLData& breakpoint : input) {
        FollowedLine start = follow(LenientInt(breakpoint.TextPosition.startLine));
        FollowedLine end = follow(LenientInt(breakpoint.TextPosition.EndLine));
        BreakpointXMLData record = breakpoint;
        record.TextPosition.startLine = std::to_string(start.line);
        record.TextPosition.EndLine = std::to_string(std::max(start.line, end.line));
        if (start.outcome == FollowOutcome::kGone) {
            record.IsEnabled = "0";
            record.Labels = AddLabel(record.Labels, kGoneLineLabel);
        }
        moved.push_back(std::move(record));
    }
    return moved;
}

std::size_t FollowNow(const TreePair& pair, const std::string& before, const std::string& after) {
    std::vector<std::string_view> beforeLines = SplitLineTexts(before), afterLines = SplitLineTexts(after);
    std::vector<const BreakpointXMLData*> records;
    for (const BreakpointXMLData& data : pair.input) records.push_back(&data);
    LineFollower follower(pair.beforeRanges, pair.afterRanges, beforeLines, afterLines, BreakpointLines(records));
    return Moved(pair.input, [&](std::int32_t line) { return follower.Follow(line); }).size();
}

std::size_t FollowThen(const TreePair& pair, const std::string& before, const std::string& after) {
    std::vector<std::string_view> beforeLines = SplitLineTexts(before), afterLines = SplitLineTexts(after);
    std::vector<FollowedLine> lines = FollowAsBefore(pair.beforeRanges, pair.afterRanges, beforeLines, afterLines);
    return Moved(pair.input,
                 [&](std::int32_t line) {
                     return line >= 0 && static_cast<std::size_t>(line) < lines.size()
                                ? lines[static_cast<std::size_t>(line)]
                                : FollowedLine{0, FollowOutcome::kNoSuchLine};
                 })
        .size();
}

// The follow mode's work on every differing pair: both files read, compared and their breakpoints
// followed (arg 1: as now, 0: as before).
void BM_FollowModePairs(benchmark::State& state) {
    const std::vector<TreePair>& pairs = Pairs();
    const bool now = state.range(0) == 1;
    for (auto _ : state) {
        std::size_t moved = 0;
        for (const TreePair& pair : pairs) {
            std::string before = ReadAll(pair.beforePath), after = ReadAll(pair.afterPath);
            TreePair compared;
            Compare(before, after, compared);
            compared.input = pair.input;
            moved += now ? FollowNow(compared, before, after) : FollowThen(compared, before, after);
        }
        benchmark::DoNotOptimize(moved);
    }
    state.counters["pairs"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_FollowModePairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The follower alone on the same pairs, texts and blocks at hand.
void BM_FollowerOnly(benchmark::State& state) {
    const std::vector<TreePair>& pairs = Pairs();
    const bool now = state.range(0) == 1;
    for (auto _ : state) {
        std::size_t moved = 0;
        for (const TreePair& pair : pairs) {
            moved += now ? FollowNow(pair, pair.before, pair.after) : FollowThen(pair, pair.before, pair.after);
        }
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_FollowerOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
