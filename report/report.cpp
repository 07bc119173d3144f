/*
 * Joins the tracepoints of a run with their hits into the Report that the formatters print, and
 * turns totals, program ends and test results into text. MakeReport takes the hits from log counts
 * and MakeCollectedReport from the collector; both run MakeAnyReport, and so does MeasuredLines,
 * which keeps their reading of the tracepoints the same. MakeAnyReport spreads each tracepoint
 * over its lines, merges the lines per file, and derives totals, file order and test counts from
 * the merged result. Tracepoints store 0-based lines; the report holds 1-based ones.
 */
#include "report/report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace report {
namespace {

// A block longer than this is taken for a broken end line: only its first lines are measured.
constexpr std::int64_t kLongestBlock = 1 << 20;

// ".\src\a.cpp" becomes "src/a.cpp". The slashes are turned first, because the loop looks for
// "./"; it repeats for paths such as ".\.\a.cpp".
std::string DisplayPath(const std::string& path) {
    if (path.empty()) return "(no file name)";
    std::string display = path;
    std::replace(display.begin(), display.end(), '\\', '/');
    while (display.rfind("./", 0) == 0) display.erase(0, 2);
    return display;
}

// a hit a smaller share of its lines than b (a / b < c / d without division).
bool SmallerShare(const LineTotals& a, const LineTotals& b) {
    // Cross-multiplied in 128 bits, so the products cannot overflow and nothing is rounded: 1 of 3
    // against 2 of 5 compares 1 * 5 with 2 * 3, and 5 < 6 makes the first smaller. Totals without
    // lines would tie with everything, but a file enters the report with its first measured line.
    return static_cast<unsigned __int128>(a.hit) * b.lines < static_cast<unsigned __int128>(b.hit) * a.lines;
}

}  // namespace

// Counts in tenths of a percent and cuts the rest: 2 of 3 gives 2000 / 3 = 666, so "66.6". With at
// least one line missed the text therefore stays below "100.0". No lines at all count as fully
// reached, which also avoids dividing by zero.
std::string PercentText(const LineTotals& totals) {
    if (totals.lines == 0) return "100.0";
    std::uint64_t tenths = static_cast<std::uint64_t>(static_cast<unsigned __int128>(totals.hit) * 1000 / totals.lines);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

namespace {

// collected: the collector's hits, which take the place of counts.
Report MakeAnyReport(const Manifest& manifest, const HitCounts& counts, const CollectedHits* collected,
                     std::optional<bool> onePerBlock, const MeasuredFile& measured) {
    Report report;
    report.runId = manifest.runId;
    report.runChoice = manifest.choice;
    // Without a choice by the caller, one tracepoint that spans several lines is enough to read
    // the whole run as one tracepoint per block.
    report.onePerBlock = onePerBlock.value_or(
        std::any_of(manifest.tracepoints.begin(), manifest.tracepoints.end(),
                    [](const Tracepoint& tracepoint) { return tracepoint.endLine > tracepoint.startLine; }));

    // A number past the end of the counts has no hits. MeasuredLines depends on this: it passes
    // empty counts and still gets its lines.
    auto hitsOf = [&](std::uint32_t number) -> std::uint64_t {
        return number < counts.hits.size() ? counts.hits[number] : 0;
    };
    // Files in order of their first tracepoint; the lines of each by line.
    std::map<std::string, std::size_t> fileIndex;
    // Entry i here belongs to report.files[i]; leftOutLines and noCodeLines pair with
    // report.leftOut and report.noCode in the same way. Both vectors of a pair must grow together,
    // and report.files may be sorted only after these lines are copied into it.
    std::vector<std::map<std::int32_t, ReportLine>> fileLines;
    std::vector<bool> named(counts.hits.size(), false);
    std::map<std::string, std::size_t> leftOutIndex;  // file name: place in report.leftOut
    std::vector<std::set<std::int64_t>> leftOutLines;
    // The collector's lines without code: by file name as stored and reason, in order of first sight.
    std::map<std::pair<std::string, NoCodeReason>, std::size_t> noCodeIndex;
    std::vector<std::set<std::int32_t>> noCodeLines;
    for (const Tracepoint& tracepoint : manifest.tracepoints) {
        // Marked before the check for left-out files, so that hits on a left-out file are not
        // counted as unknown messages below.
        if (tracepoint.number < named.size()) named[tracepoint.number] = true;
        std::int64_t last = report.onePerBlock
                                ? std::min<std::int64_t>(tracepoint.endLine, tracepoint.startLine + kLongestBlock - 1)
                                : tracepoint.startLine;
        const LeftOutReason reason = measured ? measured(tracepoint.path) : LeftOutReason::kMeasured;
        if (reason != LeftOutReason::kMeasured) {
            // One entry per stored file name, with the reason found for its first tracepoint. The
            // lines go into a set, so blocks that overlap count a shared line once.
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
        // A value above the number of files marks the file as not looked up. A real index is below
        // that number, so the lookup runs at most once per tracepoint, and not at all if none of
        // its lines is measured.
        std::size_t fileAt = report.files.size() + 1;  // not looked up yet
        for (std::int64_t stored = tracepoint.startLine; stored <= last; ++stored) {
            const auto line = static_cast<std::int32_t>(stored + 1);
            const bool own = stored == tracepoint.startLine;
            // Stays 0 for a line the collector has no entry for: that line counts as not reached,
            // unlike one the collector marks as having no code, which leaves the totals
            // altogether.
            std::uint64_t count = 0;
            const std::vector<std::size_t>* tests = nullptr;
            if (collected == nullptr) {
                // A tracepoint has one count, so each line of its block gets the same one.
                count = hitsOf(tracepoint.number);
            } else if (auto seen = collected->lines.find({tracepoint.path, line}); seen != collected->lines.end()) {
                if (seen->second.noCode) {
                    auto [place, isNew] =
                        noCodeIndex.emplace(std::pair{tracepoint.fileName, *seen->second.noCode}, report.noCode.size());
                    if (isNew) {
                        report.noCode.push_back(
                            {DisplayPath(tracepoint.path), tracepoint.path, *seen->second.noCode, {}});
                        noCodeLines.emplace_back();
                    }
                    noCodeLines[place->second].insert(line);
                    continue;
                }
                count = seen->second.hits;
                tests = &seen->second.tests;
            }
            // A file is listed from its first measured line: with the collector, one whose lines all
            // have no code is not.
            if (fileAt > report.files.size()) {
                // The index stored for a new file is the size before the push, so the file must be
                // appended right after.
                auto [at, added] = fileIndex.emplace(tracepoint.fileName, report.files.size());
                if (added) {
                    FileReport file;
                    file.fileName = tracepoint.fileName;
                    file.path = tracepoint.path;
                    file.displayPath = DisplayPath(tracepoint.path);
                    report.files.push_back(std::move(file));
                    fileLines.emplace_back();
                }
                fileAt = at->second;
            }
            std::map<std::int32_t, ReportLine>& lines = fileLines[fileAt];
            auto [entry, isNew] =
                lines.emplace(line, ReportLine{line, count, tracepoint.number, own, tracepoint.label, {}});
            // Its own tracepoint wins a line over another's block; then the higher count.
            if (!isNew && ((own && !entry->second.own) || (own == entry->second.own && count > entry->second.count))) {
                entry->second = ReportLine{line, count, tracepoint.number, own, tracepoint.label, {}};
            }
            // Set after the insertion and the replacement, since both leave the entry with an
            // empty list of tests.
            if (tests != nullptr) entry->second.tests = *tests;
        }
    }
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        FileReport& file = report.files[i];
        // The map yields the lines in ascending order, one entry per line, so a line shared by
        // several tracepoints enters the totals once.
        for (const auto& [line, entry] : fileLines[i]) {
            file.lines.push_back(entry);
            ++file.totals.lines;
            if (entry.count > 0) ++file.totals.hit;
        }
        report.totals.lines += file.totals.lines;
        report.totals.hit += file.totals.hit;
    }
    // Smaller share first, then more missed lines, then the displayed name: 0 of 4 stands before 0
    // of 1. Files equal in all three keep the order of their first tracepoints.
    std::stable_sort(report.files.begin(), report.files.end(), [](const FileReport& a, const FileReport& b) {
        if (SmallerShare(a.totals, b.totals)) return true;
        if (SmallerShare(b.totals, a.totals)) return false;
        if (a.totals.NotHit() != b.totals.NotHit()) return a.totals.NotHit() > b.totals.NotHit();
        return a.displayPath < b.displayPath;
    });

    // report.leftOut and report.noCode were not sorted, so their indices still match the sets of
    // lines.
    for (std::size_t i = 0; i < report.leftOut.size(); ++i) report.leftOut[i].lines = leftOutLines[i].size();
    for (std::size_t i = 0; i < report.noCode.size(); ++i) {
        report.noCode[i].lines.assign(noCodeLines[i].begin(), noCodeLines[i].end());
    }
    if (collected != nullptr) {
        report.program = collected->program;
        report.tests = collected->tests;
        for (const FileReport& file : report.files) {
            for (const ReportLine& line : file.lines) {
                // Counted from the merged lines, so a line under two overlapping blocks is not
                // counted twice for a test. An index without a matching test is skipped.
                for (std::size_t test : line.tests) {
                    if (test < report.tests.size()) ++report.tests[test].linesReached;
                }
            }
        }
    }

    report.unknownMessages = counts.beyond;
    // Numbers start at 1, so slot 0 is passed over. Hits on a number that no tracepoint of the
    // manifest has are added to those beyond the counted range.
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

}  // namespace

Report MakeReport(const Manifest& manifest, const HitCounts& counts, std::optional<bool> onePerBlock,
                  const MeasuredFile& measured) {
    return MakeAnyReport(manifest, counts, nullptr, onePerBlock, measured);
}

Report MakeCollectedReport(const Manifest& manifest, const CollectedHits& collected, std::optional<bool> onePerBlock,
                           const MeasuredFile& measured) {
    // With empty counts, the fields that come from logs, such as foreign runs and unknown
    // messages, keep their defaults.
    return MakeAnyReport(manifest, HitCounts(), &collected, onePerBlock, measured);
}

std::vector<MeasuredLine> MeasuredLines(const Manifest& manifest, std::optional<bool> onePerBlock,
                                        const MeasuredFile& measured) {
    // The report's own reading of the tracepoints, so that the lines measured are the lines shown.
    const Report report = MakeAnyReport(manifest, HitCounts(), nullptr, onePerBlock, measured);
    // Grouped by resolved path, because two stored file names can resolve to the same one; the set
    // then holds a shared line once.
    std::map<std::string, std::set<std::int32_t>> byPath;
    for (const FileReport& file : report.files) {
        for (const ReportLine& line : file.lines) byPath[file.path].insert(line.line);
    }
    std::vector<MeasuredLine> lines;
    // Follows the manifest, since the report's files are already sorted by result. Erasing a path
    // once its lines are written keeps later tracepoints of that file from adding them again, so a
    // path not found is either done or not measured.
    for (const Tracepoint& tracepoint : manifest.tracepoints) {
        auto file = byPath.find(tracepoint.path);
        if (file == byPath.end()) continue;
        for (std::int32_t line : file->second) lines.push_back({file->first, line});
        byPath.erase(file);
    }
    return lines;
}

const char* ProgramEndName(ProgramRun::End end) {
    switch (end) {
        case ProgramRun::End::kExited:
            return "exited";
        case ProgramRun::End::kCrashed:
            return "crashed";
        case ProgramRun::End::kTimedOut:
            return "timedOut";
        // Leaves the switch for the return below, which also gives a value outside the enum a
        // name.
        case ProgramRun::End::kStopped:
            break;
    }
    return "stopped";
}

// The way the test ended decides first. The exit code counts only for a test that exited and did
// not end together with the program, so code 0 with endedWithProgram set is "ended" and not
// "passed".
const char* TestResultName(const TestRun& test) {
    switch (test.end) {
        case ProgramRun::End::kCrashed:
            return "crashed";
        case ProgramRun::End::kTimedOut:
            return "timedOut";
        case ProgramRun::End::kStopped:
            return "stopped";
        case ProgramRun::End::kExited:
            break;
    }
    if (test.endedWithProgram) return "ended";
    return test.exitCode == 0 ? "passed" : "failed";
}

const char* NoCodeReasonName(NoCodeReason reason) {
    return reason == NoCodeReason::kNoCodeAtLine ? "noCodeAtLine" : "fileNotLoaded";
}

// Padded to eight digits: 5 becomes "0x00000005". That is ten characters and the terminator, which
// fits the buffer.
std::string ExceptionText(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

// A negative time is shown as "0.000"; 1.5 becomes "1.500".
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds < 0 ? 0.0 : seconds);
    return text;
}

// Worded to continue a sentence: FormatMarkdown puts "The program" and the command before it and a
// full stop after it. The exit code and the exception are each read only for the end they belong
// to.
std::string ProgramEndText(const ProgramRun& program) {
    switch (program.end) {
        case ProgramRun::End::kExited:
            return "exited with code " + std::to_string(program.exitCode);
        case ProgramRun::End::kCrashed:
            return "crashed with exception " + ExceptionText(program.exception);
        case ProgramRun::End::kTimedOut:
            return "ran past the time-out and was ended";
        case ProgramRun::End::kStopped:
            break;
    }
    return "was stopped and ended";
}

// Compares the exact share, not the cut text of PercentText: 2 of 3 is below a gate of 66.7 but
// not below 66.6. A share equal to the gate is not below it, and neither is a report without
// lines.
bool BelowGate(const LineTotals& totals, double percent) {
    return totals.lines > 0 && 100.0 * static_cast<double>(totals.hit) / static_cast<double>(totals.lines) < percent;
}

}  // namespace report
