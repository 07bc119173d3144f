#include "report/report.h"

#include <algorithm>
#include <map>
#include <set>

namespace report {
namespace {

// A block longer than this is taken for a broken end line: only its first lines are measured.
constexpr std::int64_t kLongestBlock = 1 << 20;

std::string DisplayPath(const std::string& path) {
    if (path.empty()) return "(no file name)";
    std::string display = path;
    std::replace(display.begin(), display.end(), '\\', '/');
    while (display.rfind("./", 0) == 0) display.erase(0, 2);
    return display;
}

// a hit a smaller share of its lines than b (a / b < c / d without division).
bool SmallerShare(const LineTotals& a, const LineTotals& b) {
    return static_cast<unsigned __int128>(a.hit) * b.lines < static_cast<unsigned __int128>(b.hit) * a.lines;
}

}  // namespace

std::string PercentText(const LineTotals& totals) {
    if (totals.lines == 0) return "100.0";
    std::uint64_t tenths = static_cast<std::uint64_t>(static_cast<unsigned __int128>(totals.hit) * 1000 / totals.lines);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

Report MakeReport(const Manifest& manifest, const HitCounts& counts, std::optional<bool> onePerBlock,
                  const MeasuredFile& measured) {
    Report report;
    report.runId = manifest.runId;
    report.runChoice = manifest.choice;
    report.onePerBlock = onePerBlock.value_or(
        std::any_of(manifest.tracepoints.begin(), manifest.tracepoints.end(),
                    [](const Tracepoint& tracepoint) { return tracepoint.endLine > tracepoint.startLine; }));

    auto hitsOf = [&](std::uint32_t number) -> std::uint64_t {
        return number < counts.hits.size() ? counts.hits[number] : 0;
    };
    // Files in order of their first tracepoint; the lines of each by line.
    std::map<std::string, std::size_t> fileIndex;
    std::vector<std::map<std::int32_t, ReportLine>> fileLines;
    std::vector<bool> named(counts.hits.size(), false);
    std::map<std::string, std::size_t> leftOutIndex;  // file name: place in report.leftOut
    std::vector<std::set<std::int64_t>> leftOutLines;
    for (const Tracepoint& tracepoint : manifest.tracepoints) {
        if (tracepoint.number < named.size()) named[tracepoint.number] = true;
        std::int64_t last = report.onePerBlock
                                ? std::min<std::int64_t>(tracepoint.endLine, tracepoint.startLine + kLongestBlock - 1)
                                : tracepoint.startLine;
        const LeftOutReason reason = measured ? measured(tracepoint.path) : LeftOutReason::kMeasured;
        if (reason != LeftOutReason::kMeasured) {
            auto [at, added] = leftOutIndex.emplace(tracepoint.fileName, report.leftOut.size());
            if (added) {
                report.leftOut.push_back({DisplayPath(tracepoint.path), 0, reason});
                leftOutLines.emplace_back();
            }
            for (std::int64_t stored = tracepoint.startLine; stored <= last; ++stored) {
                leftOutLines[at->second].insert(stored);
            }
            continue;
        }
        auto [at, added] = fileIndex.emplace(tracepoint.fileName, report.files.size());
        if (added) {
            FileReport file;
            file.fileName = tracepoint.fileName;
            file.path = tracepoint.path;
            file.displayPath = DisplayPath(tracepoint.path);
            report.files.push_back(std::move(file));
            fileLines.emplace_back();
        }
        std::map<std::int32_t, ReportLine>& lines = fileLines[at->second];
        const std::uint64_t count = hitsOf(tracepoint.number);
        for (std::int64_t stored = tracepoint.startLine; stored <= last; ++stored) {
            const auto line = static_cast<std::int32_t>(stored + 1);
            const bool own = stored == tracepoint.startLine;
            auto [entry, isNew] =
                lines.emplace(line, ReportLine{line, count, tracepoint.number, own, tracepoint.label});
            // Its own tracepoint wins a line over another's block; then the higher count.
            if (!isNew && ((own && !entry->second.own) || (own == entry->second.own && count > entry->second.count))) {
                entry->second = ReportLine{line, count, tracepoint.number, own, tracepoint.label};
            }
        }
    }
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        FileReport& file = report.files[i];
        for (const auto& [line, entry] : fileLines[i]) {
            file.lines.push_back(entry);
            ++file.totals.lines;
            if (entry.count > 0) ++file.totals.hit;
        }
        report.totals.lines += file.totals.lines;
        report.totals.hit += file.totals.hit;
    }
    std::stable_sort(report.files.begin(), report.files.end(), [](const FileReport& a, const FileReport& b) {
        if (SmallerShare(a.totals, b.totals)) return true;
        if (SmallerShare(b.totals, a.totals)) return false;
        if (a.totals.NotHit() != b.totals.NotHit()) return a.totals.NotHit() > b.totals.NotHit();
        return a.displayPath < b.displayPath;
    });

    for (std::size_t i = 0; i < report.leftOut.size(); ++i) report.leftOut[i].lines = leftOutLines[i].size();

    report.unknownMessages = counts.beyond;
    for (std::size_t number = 1; number < counts.hits.size(); ++number) {
        if (!named[number]) report.unknownMessages += counts.hits[number];
    }
    report.foreignRuns = counts.foreignRuns;
    report.moreForeignMessages = counts.moreForeignMessages;
    report.logs = counts.logs;
    report.otherRuns = manifest.otherRuns;
    report.otherCandidates = manifest.otherCandidates;
    report.userTracepoints = manifest.userTracepoints;
    return report;
}

}  // namespace report
