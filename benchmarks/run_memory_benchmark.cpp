// The heap a built-in run takes as the number of changed files grows: 200 and 2,000 changed files
// of 256 KiB each, compared by the diff engine on two threads and applied in pair order, the
// breakpoint file's records gathered as the front ends gather them. The texts are made as a pair
// is compared, so the heap's peak is what the run holds: the breakpoint file's records (output_MB,
// which grow with the changed lines) and the run's own (run_heap_MB, the pairs under way), which
// should stay the same whatever the number of files. Compare the two rows' figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "benchmarks/heap_counter.h"
#include "comparer/engine/diff.h"
#include "run/run_engine.h"
#include "run/run_outputs.h"

namespace {

constexpr std::size_t kFileBytes = 256 * 1024;

// A file of about 256 KiB of C++-like lines; the after version has one line changed, so that the
// breakpoint file stays small beside what the comparisons hold.
std::string FileText(std::size_t pair, bool after) {
    std::string text;
    text.reserve(kFileBytes + 64);
    for (std::size_t line = 0; text.size() < kFileBytes; ++line) {
        text += "    int value" + std::to_string(pair) + "_" + std::to_string(line) + " = compute(" +
                std::to_string(line * 7 % 1013) + ");";
        if (after && line == 1000) text += " // changed";
        text += '\n';
    }
    return text;
}

// The built-in comparison, with the two files' bytes made here instead of read from disk.
class MadeUpFilesComparer : public PairComparer {
  public:
    PairComparison Compare(const PairTask& task, const RunControl& control) override {
        std::string before = FileText(task.index, false);
        std::string after = FileText(task.index, true);
        PairComparison result;
        result.ranges =
            RangesOf(comparer::CompareTexts(before, after, comparer::DiffOptions(), comparer::CommentSyntax::kCpp,
                                            comparer::CommentSyntax::kCpp, nullptr, &control.CancelFlag()));
        result.afterText = std::move(after);
        return result;
    }
};

void BM_BuiltInRunHeap(benchmark::State& state) {
    const auto files = static_cast<std::size_t>(state.range(0));
    RunPlan plan;
    plan.afterFolder = plan.slnFolder = "C:\\s\\new\\";
    plan.beforeFolder = "C:\\s\\old\\";
    plan.noneFilePath = "C:\\bin\\NoneFile.dat";
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return text; };
    plan.jobs = 2;
    for (std::size_t i = 0; i < files; ++i) {
        std::string name = "src\\file" + std::to_string(i) + ".cpp";
        plan.pairs.beforeFiles.push_back(plan.beforeFolder + name);
        plan.pairs.afterFiles.push_back(plan.afterFolder + name);
    }
    double peak = 0;
    double kept = 0;
    for (auto _ : state) {
        const std::size_t base = g_Current.load();
        g_Peak = base;
        MadeUpFilesComparer comparer;
        BreakpointCollector collector;
        RunObservers observers{&collector};
        RunControl control;
        RunEnd end = CompareAndUpdate(plan, comparer, observers, control);
        if (end.kind != RunEnd::Kind::kFinished) state.SkipWithError("the run did not finish");
        benchmark::DoNotOptimize(collector.Breakpoints().size());
        peak = static_cast<double>(g_Peak.load() - base);
        // What is still held at the end is the breakpoint file's records, which grow with the
        // changed lines whatever the run does; the rest of the peak is the run's own.
        kept = static_cast<double>(g_Current.load() - base);
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["peak_heap_MB"] = peak / 1e6;
    state.counters["output_MB"] = kept / 1e6;
    state.counters["run_heap_MB"] = (peak - kept) / 1e6;
}
BENCHMARK(BM_BuiltInRunHeap)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
