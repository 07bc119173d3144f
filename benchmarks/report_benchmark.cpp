// The report of a trace run over 100,000 tracepoints and a saved Debug pane of a gigabyte. Beside
// the log's count, in the same iteration, `grep -c Hitmapper` reads the same file: the floor of
// reading it. Each case gives its times, the ratio to grep, and the memory it took (the heap's
// growth while it ran, and the process's peak resident size).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "benchmarks/heap_counter.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/tracepoint.h"
#include "report/cobertura_report.h"
#include "report/hit_counter.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/manifest.h"
#include "report/markdown_report.h"
#include "report/report.h"

namespace {

constexpr std::uint32_t kTracepoints = 100000;
constexpr std::uint32_t kPerFile = 100;
constexpr std::uint64_t kLogBytes = std::uint64_t{1} << 30;
constexpr std::size_t kPiece = 1 << 20;
constexpr char kRun[] = "1f3a9c02";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MaxRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The file a trace run writes: 1,000 files of 100 tracepoints, one on every fourth line.
const std::string& BreakpointFile() {
    static const std::string text = [] {
        std::vector<BreakpointXMLData> records(kTracepoints);
        for (std::uint32_t i = 0; i < kTracepoints; ++i) {
            BreakpointXMLData& data = records[i];
            data.Version = "15";
            data.TextPosition.FileName =
                ".\\src\\module" + std::to_string(i / kPerFile / 10) + "\\file" + std::to_string(i / kPerFile) + ".cpp";
            const std::string line = std::to_string(i % kPerFile * 4 + 2);
            data.TextPosition.startLine = line;
            data.TextPosition.EndLine = line;
            data.DataCount = "4";
            data.Labels = "changed";
            MakeTracepoint(data, TracepointMessage(kRun, i + 1));
        }
        return FormatBreakpointXML(records);
    }();
    return text;
}

// The after source of a file: 400 lines of statements.
std::optional<std::string> Source(const std::string&) {
    std::string text;
    for (std::uint32_t line = 1; line <= kPerFile * 4; ++line) {
        text += "    total += Step(" + std::to_string(line) + ", values[" + std::to_string(line % 17) + "]);\r\n";
    }
    return text;
}

// A saved Debug pane of a gigabyte, written once and removed when the program ends: hits of 70% of
// the tracepoints, several on some lines, and the other lines a pane holds, in UTF-8.
class LogFile {
  public:
    LogFile() : m_Path("/tmp/hm_report_bench_" + std::to_string(getpid()) + ".log") {
        std::FILE* file = std::fopen(m_Path.c_str(), "wb");
        std::mt19937 random(7);
        std::string chunk;
        std::uint64_t written = 0;
        while (written < kLogBytes) {
            chunk.clear();
            while (chunk.size() < (1u << 22)) {
                std::uint32_t pick = random() % 100;
                if (pick < 82) {
                    chunk += TracepointMessage(kRun, 1 + random() % (kTracepoints * 7 / 10)) + "\r\n";
                } else if (pick < 84) {
                    chunk += TracepointMessage(kRun, 1 + random() % kTracepoints) +
                             TracepointMessage(kRun, 1 + random() % 100) + "\r\n";
                } else if (pick < 87) {
                    chunk += "Hitmapper 0badf00d#" + std::to_string(1 + random() % 5000) + "\r\n";
                } else if (pick < 93) {
                    chunk +=
                        "The thread 0x" + std::to_string(1000 + random() % 9000) + " has exited with code 0 (0x0).\r\n";
                } else if (pick < 97) {
                    chunk += "'Example.exe' (Win32): Loaded 'C:\\Windows\\System32\\kernel32.dll'. Symbols loaded.\r\n";
                } else {
                    chunk +=
                        "Exception thrown at 0x00007FF6A1B2C3D4 in Example.exe: \xE4\xBE\x8B\xE5\xA4\x96 "
                        "0xC0000005.\r\n";
                }
            }
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            written += chunk.size();
        }
        std::fclose(file);
        m_Size = written;
    }
    ~LogFile() { std::remove(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }
    std::uint64_t Size() const { return m_Size; }

  private:
    std::string m_Path;
    std::uint64_t m_Size = 0;
};

const LogFile& Log() {
    static const LogFile log;
    return log;
}

// The breakpoint file's records, read in pieces as the program reads a file it wrote.
std::vector<BreakpointXMLData> ReadRecords() {
    std::vector<BreakpointXMLData> records;
    records.reserve(kTracepoints);
    BreakpointXMLStream stream(records);
    const std::string& text = BreakpointFile();
    for (std::size_t at = 0; at < text.size(); at += 1 << 22) stream.Feed(std::string_view(text).substr(at, 1 << 22));
    stream.Finish();
    return records;
}

report::Manifest ReadManifest() {
    report::Manifest manifest;
    report::MakeManifest(ReadRecords(), "", manifest);
    return manifest;
}

// The log counted from disk in pieces of a megabyte, as the report reads it.
report::HitCounts CountLog(const report::Manifest& manifest) {
    report::HitCounter counter(manifest.runId, manifest.tracepoints.back().number);
    counter.BeginLog("debug_pane.txt");
    int file = open(Log().Path().c_str(), O_RDONLY);
    for (ssize_t got; (got = read(file, counter.Space(kPiece), kPiece)) > 0;)
        counter.Commit(static_cast<std::size_t>(got));
    close(file);
    counter.EndLog();
    return counter.Counts();
}

double GrepSeconds(std::uint64_t& lines) {
    Clock::time_point start = Clock::now();
    std::string command = "LC_ALL=C grep -c Hitmapper " + Log().Path();
    std::FILE* pipe = popen(command.c_str(), "r");
    char text[64] = {};
    std::fgets(text, sizeof text, pipe);
    pclose(pipe);
    lines = std::strtoull(text, nullptr, 10);
    return Seconds(start);
}

// Counting the log, and grep over the same file in the same iteration.
void CountBesideGrep(benchmark::State& state) {
    const report::Manifest manifest = ReadManifest();
    Log();
    double ours = 0, grep = 0, heap = 0;
    std::uint64_t grepLines = 0, messages = 0;
    for (auto _ : state) {
        grep += GrepSeconds(grepLines);
        std::size_t base = g_Current.load();
        g_Peak = base;
        Clock::time_point start = Clock::now();
        report::HitCounts counts = CountLog(manifest);
        double seconds = Seconds(start);
        heap = std::max(heap, static_cast<double>(g_Peak.load() - base));
        state.SetIterationTime(seconds);
        ours += seconds;
        messages = counts.logs[0].messages;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["log_GB"] = static_cast<double>(Log().Size()) / 1e9;
    state.counters["ours_s"] = ours / n;
    state.counters["grep_s"] = grep / n;
    state.counters["ours_per_grep"] = ours / grep;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["max_rss_MB"] = MaxRssMegabytes();
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["grep_lines"] = static_cast<double>(grepLines);
}

// The whole report: the breakpoint file's text to the manifest, the log counted, the report made
// and written in every format (the page with every file's source).
void WholeReport(benchmark::State& state) {
    Log();
    BreakpointFile();
    double readSeconds = 0, manifestSeconds = 0, countSeconds = 0, outputSeconds = 0, grep = 0, heap = 0, written = 0;
    std::uint64_t grepLines = 0;
    for (auto _ : state) {
        grep += GrepSeconds(grepLines);
        std::size_t base = g_Current.load();
        g_Peak = base;
        Clock::time_point start = Clock::now();
        std::vector<BreakpointXMLData> records = ReadRecords();
        readSeconds += Seconds(start);
        Clock::time_point making = Clock::now();
        report::Manifest manifest;
        report::MakeManifest(records, "", manifest);
        manifestSeconds += Seconds(making);
        Clock::time_point counting = Clock::now();
        report::HitCounts counts = CountLog(manifest);
        countSeconds += Seconds(counting);
        Clock::time_point output = Clock::now();
        report::Report result = report::MakeReport(manifest, counts);
        written = static_cast<double>(
            report::FormatHtml(result, Source, [](std::string_view text) { return std::string(text); }).size() +
            report::FormatJson(result).size() + report::FormatCobertura(result, "C:\\work", 0).size() +
            report::FormatMarkdown(result).size());
        outputSeconds += Seconds(output);
        state.SetIterationTime(Seconds(start));
        heap = std::max(heap, static_cast<double>(g_Peak.load() - base));
    }
    const double n = static_cast<double>(state.iterations());
    const double ours = readSeconds + manifestSeconds + countSeconds + outputSeconds;
    state.counters["read_s"] = readSeconds / n;
    state.counters["manifest_s"] = manifestSeconds / n;
    state.counters["count_s"] = countSeconds / n;
    state.counters["outputs_s"] = outputSeconds / n;
    state.counters["grep_s"] = grep / n;
    state.counters["ours_per_grep"] = ours / grep;
    state.counters["outputs_MB"] = written / 1e6;
    state.counters["heap_MB"] = heap / 1e6;
    state.counters["max_rss_MB"] = MaxRssMegabytes();
}

BENCHMARK(CountBesideGrep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(WholeReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
