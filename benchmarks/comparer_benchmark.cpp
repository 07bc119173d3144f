// The comparer engine against `git diff --no-index -U0` with the same algorithm, in one run:
// a 200,000-line file with 1% of its lines changed at scattered places, a 50,000-line file with 30%
// changed, and hard inputs: lines ending in a lone CR, few distinct lines, shuffled unique lines,
// swapped neighbours, ten million empty lines, and one long C++ line full of R". Each case reports
// our time, git's time and their ratio, the changed lines each finds (fewer is better; git takes a
// lone CR for no line end), the peak heap use per input byte (it stays flat as the input grows when
// memory is linear) and per line beyond the input itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/heap_counter.h"
#include "comparer/engine/diff.h"

namespace {

struct Files {
    std::string before, after, beforePath, afterPath;
};

// Source-like lines; `changed` per mille of them are replaced or removed, or get a line inserted.
Files MakeFiles(int lines, int changedPerMille, unsigned seed) {
    std::mt19937 random(seed);
    Files files;
    for (int i = 0; i < lines; ++i) {
        std::string line = std::string(1 + random() % 3, '\t') + "value" + std::to_string(i) + " = compute(" +
                           std::to_string(random() % 100000) + ");\n";
        if (random() % 9 == 0) line = random() % 2 ? "\n" : "\t}\n";
        files.before += line;
        if (static_cast<int>(random() % 1000) < changedPerMille) {
            switch (random() % 3) {
                case 0:
                    files.after += "\tchanged" + std::to_string(random()) + "();\n";
                    break;
                case 1:
                    break;
                default:
                    files.after += "\tinserted" + std::to_string(random()) + "();\n" + line;
            }
        } else {
            files.after += line;
        }
    }
    std::string folder = "/tmp/hm_bench_" + std::to_string(getpid()) + "_" + std::to_string(seed);
    files.beforePath = folder + "_a.cpp";
    files.afterPath = folder + "_b.cpp";
    std::ofstream(files.beforePath, std::ios::binary) << files.before;
    std::ofstream(files.afterPath, std::ios::binary) << files.after;
    return files;
}

Files Save(std::string before, std::string after, const std::string& name) {
    Files files{std::move(before), std::move(after), "", ""};
    std::string folder = "/tmp/hm_bench_" + std::to_string(getpid()) + "_" + name;
    files.beforePath = folder + "_a.cpp";
    files.afterPath = folder + "_b.cpp";
    std::ofstream(files.beforePath, std::ios::binary) << files.before;
    std::ofstream(files.afterPath, std::ios::binary) << files.after;
    return files;
}

// Lines ending in a lone CR (old Mac files), 1% changed.
const Files& LoneCr() {
    static Files files = [] {
        Files lf = MakeFiles(100000, 10, 3);
        for (char& c : lf.before) c = c == '\n' ? '\r' : c;
        for (char& c : lf.after) c = c == '\n' ? '\r' : c;
        return Save(lf.before, lf.after, "cr");
    }();
    return files;
}

// Both files drawn at random from four lines.
Files FewValues(int lines) {
    std::mt19937 random(4);
    static const char* kValues[] = {"}\n", "\n", "\treturn;\n", "{\n"};
    std::string before, after;
    for (int i = 0; i < lines; ++i) before += kValues[random() % 4];
    for (int i = 0; i < lines; ++i) after += kValues[random() % 4];
    return Save(before, after, "few" + std::to_string(lines));
}
const Files& FewValues200k() {
    static Files files = FewValues(200000);
    return files;
}
const Files& FewValues400k() {
    static Files files = FewValues(400000);
    return files;
}

// Unique lines, the after file holding them shuffled or with each two neighbours swapped.
Files Reordered(int lines, bool shuffle) {
    std::mt19937 random(5);
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i)
        text.push_back("line" + std::to_string(i) + " = " + std::to_string(random()) + ";\n");
    std::vector<std::string> moved = text;
    if (shuffle) {
        std::shuffle(moved.begin(), moved.end(), random);
    } else {
        for (std::size_t i = 0; i + 1 < moved.size(); i += 2) std::swap(moved[i], moved[i + 1]);
    }
    std::string before, after;
    for (const std::string& line : text) before += line;
    for (const std::string& line : moved) after += line;
    return Save(before, after, (shuffle ? "shuffled" : "swapped") + std::to_string(lines));
}
const Files& Shuffled200k() {
    static Files files = Reordered(200000, true);
    return files;
}
const Files& Shuffled400k() {
    static Files files = Reordered(400000, true);
    return files;
}
const Files& Swapped200k() {
    static Files files = Reordered(200000, false);
    return files;
}
const Files& Swapped400k() {
    static Files files = Reordered(400000, false);
    return files;
}

const Files& EmptyLines() {
    static Files files = Save(std::string(10000000, '\n'), std::string(9999999, '\n') + "x\n", "empty");
    return files;
}

// One line of 1.2 MB with a raw-string prefix every few bytes, compared with comments ignored.
const Files& RawPrefixes() {
    static Files files = [] {
        std::string line;
        while (line.size() < 1200000) line += "f(R\"a\", x); ";
        return Save(line + "\n", line + "y\n", "raw");
    }();
    return files;
}

const Files& Large() {
    static Files files = MakeFiles(200000, 10, 1);
    return files;
}
const Files& Changed() {
    static Files files = MakeFiles(50000, 300, 2);
    return files;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* GitName(comparer::Algorithm algorithm) {
    switch (algorithm) {
        case comparer::Algorithm::kMinimal:
            return "minimal";
        case comparer::Algorithm::kPatience:
            return "patience";
        case comparer::Algorithm::kHistogram:
            return "histogram";
        default:
            return "myers";
    }
}

// The lines git reports as added or removed (--numstat), for setting the quality beside the speed.
double GitChangedLines(const Files& files, comparer::Algorithm algorithm) {
    std::string command = std::string(
                              "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git diff --no-index --numstat "
                              "--indent-heuristic --diff-algorithm=") +
                          GitName(algorithm) + " " + files.beforePath + " " + files.afterPath;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double added = 0, removed = 0;
    if (std::fscanf(pipe, "%lf %lf", &added, &removed) != 2) added = removed = 0;
    pclose(pipe);
    return added + removed;
}

double GitSeconds(const Files& files, comparer::Algorithm algorithm, int repeats) {
    std::string command = std::string(
                              "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git diff --no-index -U0 "
                              "--no-color --indent-heuristic --diff-algorithm=") +
                          GitName(algorithm) + " " + files.beforePath + " " + files.afterPath + " > /dev/null";
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) == -1) return 0;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Compare(benchmark::State& state, const Files& (*files)(), comparer::Algorithm algorithm,
             bool ignoreComments = false) {
    const Files& f = files();
    comparer::DiffOptions options;
    options.algorithm = algorithm;
    options.indentHeuristic = true;
    options.ignoreComments = ignoreComments;
    comparer::CommentSyntax syntax = ignoreComments ? comparer::CommentSyntax::kCpp : comparer::CommentSyntax::kNone;
    std::size_t blocks = 0;
    double changed = 0;
    double best = 1e9;
    std::size_t peak = 0;
    for (auto _ : state) {
        std::size_t base = g_Current.load();
        g_Peak = base;
        auto start = std::chrono::steady_clock::now();
        // Reading the files belongs to the work, as it does for git.
        std::string before = ReadFile(f.beforePath);
        std::string after = ReadFile(f.afterPath);
        std::vector<comparer::Block> found = comparer::CompareTexts(before, after, options, syntax, syntax);
        blocks = found.size();
        changed = 0;
        for (const comparer::Block& block : found)
            changed += (block.beforeLast - block.beforeFirst + 1) + (block.afterLast - block.afterFirst + 1);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peak = g_Peak.load() - base;
    }
    double git = GitSeconds(f, algorithm, 3);
    std::size_t lines = 0;
    for (char c : f.before) lines += c == '\n' || c == '\r';
    for (char c : f.after) lines += c == '\n' || c == '\r';
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["changed_lines"] = changed;
    state.counters["git_changed_lines"] = GitChangedLines(f, algorithm);
    state.counters["ours_ms"] = best * 1000;
    state.counters["git_ms"] = git * 1000;
    state.counters["ratio"] = best / git;
    state.counters["heap_per_input_byte"] =
        static_cast<double>(peak) / static_cast<double>(f.before.size() + f.after.size());
    // What the comparison needs beyond the two files it holds.
    state.counters["heap_per_line_beyond_input"] =
        (static_cast<double>(peak) - static_cast<double>(f.before.size() + f.after.size())) /
        static_cast<double>(std::max<std::size_t>(lines, 1));
}

#define COMPARE_CASE(name, files, algorithm)                   \
    void name(benchmark::State& state) {                       \
        Compare(state, files, comparer::Algorithm::algorithm); \
    }                                                          \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(5)

COMPARE_CASE(Lines200kChanged1PercentDefault, Large, kDefault);
COMPARE_CASE(Lines200kChanged1PercentMinimal, Large, kMinimal);
COMPARE_CASE(Lines200kChanged1PercentPatience, Large, kPatience);
COMPARE_CASE(Lines200kChanged1PercentHistogram, Large, kHistogram);
COMPARE_CASE(Lines50kChanged30PercentDefault, Changed, kDefault);
COMPARE_CASE(Lines50kChanged30PercentMinimal, Changed, kMinimal);
COMPARE_CASE(Lines50kChanged30PercentPatience, Changed, kPatience);
COMPARE_CASE(Lines50kChanged30PercentHistogram, Changed, kHistogram);
COMPARE_CASE(LoneCrLines100kDefault, LoneCr, kDefault);
COMPARE_CASE(FourValues200kDefault, FewValues200k, kDefault);
COMPARE_CASE(FourValues400kDefault, FewValues400k, kDefault);
COMPARE_CASE(Shuffled200kDefault, Shuffled200k, kDefault);
COMPARE_CASE(Shuffled400kDefault, Shuffled400k, kDefault);
COMPARE_CASE(SwappedPairs200kDefault, Swapped200k, kDefault);
COMPARE_CASE(SwappedPairs400kDefault, Swapped400k, kDefault);
COMPARE_CASE(EmptyLines10MDefault, EmptyLines, kDefault);

void LongLineOfRawPrefixes(benchmark::State& state) {
    Compare(state, RawPrefixes, comparer::Algorithm::kDefault, true);
}
BENCHMARK(LongLineOfRawPrefixes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
