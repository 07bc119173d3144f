/*
 * Turns a finished Report into one Markdown string, built front to back: headline and totals, the
 * tests, the table of files, then closing paragraphs that appear when the report has something for
 * them. The report is not changed, and its files and tests keep the order it gives them. Paths,
 * commands, test names and run ids pass through text::Escape before they join the markup, so that
 * their characters cannot act as Markdown. LineRanges shortens the lists of lines, both in the
 * table and for the lines without code.
 */
#include "report/markdown_report.h"

#include <set>

#include "text/escape.h"

namespace report {

// Walks the list once: i is the first line of a range and end is one past its last. For {1, 3, 4,
// 5} it writes "1", then stops at end = 4 and writes "3-5". Only a step of exactly one extends a
// range, so a repeated or descending number starts a new one. An empty list gives an empty text.
std::string LineRanges(const std::vector<std::int32_t>& lines) {
    std::string out;
    std::size_t i = 0;
    while (i < lines.size()) {
        std::size_t end = i + 1;
        // Compared in 64 bits, because adding 1 to the largest 32-bit line number would overflow.
        while (end < lines.size() &&
               static_cast<std::int64_t>(lines[end]) == static_cast<std::int64_t>(lines[end - 1]) + 1)
            ++end;
        if (!out.empty()) out += ", ";
        out += std::to_string(lines[i]);
        if (end - i > 1) out += "-" + std::to_string(lines[end - 1]);
        i = end;
    }
    return out;
}

std::string FormatMarkdown(const Report& report) {
    const LineTotals& totals = report.totals;
    std::string out = "### Changed lines reached: " + PercentText(totals) + "%\n\n";
    out += "**" + std::to_string(totals.hit) + "** of **" + std::to_string(totals.lines) +
           "** changed lines reached, **" + std::to_string(totals.NotHit()) + "** not reached (run `" +
           text::Escape(report.runId, text::EscapeFor::kMarkdown) + "`).";
    if (report.onePerBlock) out += " One tracepoint per changed block stands for all of the block's lines.";
    if (report.program) {
        out += " The program " + text::Escape(report.program->command, text::EscapeFor::kMarkdown) + " " +
               text::Escape(ProgramEndText(*report.program), text::EscapeFor::kMarkdown) + ".";
    }
    out += "\n\n";
    if (!report.tests.empty()) {
        out += "**Tests** (" + std::to_string(report.tests.size()) + "):";
        for (std::size_t i = 0; i < report.tests.size(); ++i) {
            const TestRun& test = report.tests[i];
            // Tests are indexed from 0 but shown from 1. The list of reaching tests further down
            // adds the same 1, so "#2" means the same test in both places.
            out += std::string(i == 0 ? " " : "; ") + "#" + std::to_string(i + 1) + " " +
                   text::Escape(test.name.empty() ? test.command : test.name, text::EscapeFor::kMarkdown) + " " +
                   TestResultName(test) + ", " + std::to_string(test.linesReached) +
                   (test.linesReached == 1 ? " changed line" : " changed lines");
        }
        out += ".\n\n";
    }
    out += "| File | Lines | Reached | Not reached | % | Lines not reached |\n";
    out += "|:-----|------:|--------:|------------:|--:|:------------------|\n";
    for (const FileReport& file : report.files) {
        std::vector<std::int32_t> missed;
        for (const ReportLine& line : file.lines) {
            // MakeAnyReport fills a file's lines in ascending order, which LineRanges needs to
            // join neighbours. A file with no missed line gets an empty cell.
            if (line.count == 0) missed.push_back(line.line);
        }
        out += "| " + text::Escape(file.displayPath, text::EscapeFor::kMarkdown) + " | " +
               std::to_string(file.totals.lines) + " | " + std::to_string(file.totals.hit) + " | " +
               std::to_string(file.totals.NotHit()) + " | " + PercentText(file.totals) + "% | " + LineRanges(missed) +
               " |\n";
    }
    // With several tests, which of them reach each file's changed lines.
    if (report.tests.size() > 1) {
        std::string reaching;
        for (const FileReport& file : report.files) {
            // The set names a test once, in ascending order, however many of the file's lines it
            // reaches.
            std::set<std::size_t> tests;
            for (const ReportLine& line : file.lines) tests.insert(line.tests.begin(), line.tests.end());
            reaching += "- " + text::Escape(file.displayPath, text::EscapeFor::kMarkdown) + ":";
            if (tests.empty()) reaching += " no test";
            for (std::size_t test : tests) reaching += " #" + std::to_string(test + 1);
            reaching += "\n";
        }
        out += "\nTests that reach each file's changed lines:\n" + reaching;
    }
    const std::pair<NoCodeReason, const char*> noCode[] = {
        {NoCodeReason::kNoCodeAtLine, "Changed lines without code in the program, not measured:"},
        {NoCodeReason::kFileNotLoaded, "Changed lines of files that no loaded module lists, not measured:"}};
    for (const auto& [reason, caption] : noCode) {
        std::string files;
        for (const NoCodeFile& file : report.noCode) {
            if (file.reason != reason) continue;
            // The first file follows the caption's colon after a space, later ones after "; ". If
            // files stays empty, no file has this reason and the caption is left out too.
            files += (files.empty() ? " " : "; ") + text::Escape(file.displayPath, text::EscapeFor::kMarkdown) + " " +
                     LineRanges(file.lines);
        }
        if (!files.empty()) out += "\n" + std::string(caption) + files + ".\n";
    }
    // Either part is enough to open the paragraph: with no run listed and 3 further messages it
    // reads "not counted: and more (3)."
    if (!report.foreignRuns.empty() || report.moreForeignMessages > 0) {
        out += "\nLines of other runs in the logs, not counted:";
        for (const ForeignRun& run : report.foreignRuns) {
            out +=
                " `" + text::Escape(run.runId, text::EscapeFor::kMarkdown) + "` (" + std::to_string(run.messages) + ")";
        }
        if (report.moreForeignMessages > 0) out += " and more (" + std::to_string(report.moreForeignMessages) + ")";
        out += ".\n";
    }
    for (const LogResult& log : report.logs) {
        if (log.cut)
            out += "\nThe last line of " + text::Escape(log.name, text::EscapeFor::kMarkdown) + " is cut off.\n";
    }
    return out;
}

}  // namespace report
