// Pairing and the file update at the sizes a large solution reaches.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/source_tree_pairing.h"

namespace {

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
    std::vector<std::string> after = RelativePaths(100000, 10000);
    std::unordered_set<std::string> existing;
    for (const std::string& path : before) existing.insert("C:\\old\\" + path);
    for (const std::string& path : after) existing.insert("C:\\new\\" + path);
    auto exists = [&](const std::string& path) { return existing.count(path) > 0; };
    for (auto _ : state) {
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
        data.IsEnabled = i % 3 ? "1" : "0";
        input.push_back(data);
    }
    std::string afterFile = "C:\\src\\big.cpp";
    std::string relPath = ".\\src\\big.cpp";
    std::string none = "C:\\NoneFile.dat";
    NewBreakpointTexts texts = {"15", "1", "4", "0", "Run1"};
    TextToUtf8 toUtf8 = [](const std::string& text) { return text; };
    for (auto _ : state) {
        std::vector<BreakpointXMLData> output;
        UpdateFileBreakpoints({before, after, afterFile, relPath, none, input, texts, toUtf8}, output);
        benchmark::DoNotOptimize(output.data());
        state.counters["breakpoints"] = static_cast<double>(output.size());
    }
}
BENCHMARK(BM_UpdateFileBreakpoints100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
