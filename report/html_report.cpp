/*
 * Turns a finished Report into one HTML page that carries its own style sheet and script.
 * FormatHtml builds a Page for a single call of Make, which appends section after section to m_Out
 * in the order in which they appear on the page. Parts that may turn out empty are first gathered
 * in a local string, so that no heading or box is written for nothing. Paths, names, commands,
 * labels and source lines pass through text::Escape, while the captions go in as they are. Tables,
 * file sections and code lines refer to each other by position in the report's vectors, counted
 * from 1 in the ids file-N and test-N.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cstdio>

#include "report/markdown_report.h"
#include "report/ui_texts.h"
#include "text/escape.h"

namespace report {
namespace {

// The class names are shared with the functions below: Row writes hit, miss, ctx and block, and
// the Tests table uses the name of a result as its class. Bars are painted in the miss colour with
// the hit part laid over it, so only one width has to be set. Line numbers and counts cannot be
// selected, which lets a reader copy source code without them.
constexpr char kStyle[] = R"css(
:root { --hit: #1a7f37; --hit-bg: #dafbe1; --miss: #cf222e; --miss-bg: #ffebe9; --grey: #6e7781;
  --grey-bg: #f6f8fa; --border: #d0d7de; }
* { box-sizing: border-box; }
body { margin: 0; color: #1f2328; background: #fff;
  font: 14px/1.5 "Segoe UI", "Yu Gothic UI", Meiryo, "IPAPGothic", system-ui, sans-serif; }
header { padding: 20px 32px 4px; }
h1 { font-size: 22px; margin: 0; }
.run { color: var(--grey); font-size: 13px; }
main { padding: 0 32px 40px; max-width: 1280px; }
.totals { display: flex; align-items: center; gap: 28px; flex-wrap: wrap; margin: 14px 0; }
.percent { font-size: 40px; font-weight: 600; font-variant-numeric: tabular-nums; }
.bar { flex: 1 1 320px; display: flex; height: 16px; border-radius: 8px; overflow: hidden;
  background: var(--miss); }
.bar .hit { background: var(--hit); }
.figures { display: flex; gap: 28px; margin: 0; }
.figures dt { font-size: 12px; color: var(--grey); }
.figures dd { margin: 0; font-size: 20px; font-weight: 600; font-variant-numeric: tabular-nums; }
.figures .hit dd { color: var(--hit); }
.figures .miss dd { color: var(--miss); }
.notes { border: 1px solid #d4a72c; background: #fff8c5; border-radius: 6px; padding: 6px 12px;
  margin: 8px 0; font-size: 13px; }
.notes p { margin: 2px 0; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 20px; font-size: 13px; margin: 10px 0 18px; }
.legend span::before { content: ""; display: inline-block; width: 14px; height: 14px; margin-right: 6px;
  vertical-align: -2px; border-radius: 2px; }
.legend .hit::before { background: var(--hit-bg); border-left: 4px solid var(--hit); }
.legend .miss::before { background: var(--miss-bg); border-left: 4px solid var(--miss); }
.legend .ctx::before { background: var(--grey-bg); border-left: 4px solid #d8dee4; }
.legend .blocks::before { display: none; }
h2.caption { font-size: 15px; margin: 18px 0 6px; }
table.files { border-collapse: collapse; width: 100%; }
table.files th { text-align: left; padding: 6px 10px; border-bottom: 2px solid var(--border);
  cursor: pointer; user-select: none; white-space: nowrap; }
table.files th:hover { background: var(--grey-bg); }
table.files th[aria-sort=ascending]::after { content: " \25B2"; font-size: 10px; }
table.files th[aria-sort=descending]::after { content: " \25BC"; font-size: 10px; }
table.files td { padding: 5px 10px; border-bottom: 1px solid var(--border); }
table.files td.num, table.files th.num { text-align: right; font-variant-numeric: tabular-nums; }
table.files td.miss { color: var(--miss); }
table.files a { color: #0969da; text-decoration: none; font-family: Consolas, "DejaVu Sans Mono", monospace; }
.minibar { display: inline-block; width: 90px; height: 8px; border-radius: 4px; overflow: hidden;
  background: var(--miss); vertical-align: middle; margin-right: 10px; }
.minibar span { display: block; height: 100%; background: var(--hit); }
section.file { margin-top: 26px; border: 1px solid var(--border); border-radius: 6px; overflow: hidden; }
section.file h3 { display: flex; justify-content: space-between; gap: 16px; margin: 0; padding: 8px 12px;
  font-size: 13px; background: var(--grey-bg); border-bottom: 1px solid var(--border); }
section.file h3 .path { font-family: Consolas, "DejaVu Sans Mono", monospace; }
section.file h3 .count { font-weight: normal; color: var(--grey); }
.missing { margin: 0; padding: 6px 12px; color: var(--grey); font-size: 13px; }
table.code { border-collapse: collapse; width: 100%; tab-size: 4;
  font: 12.5px/19px Consolas, "MS Gothic", "DejaVu Sans Mono", monospace; }
table.code td { padding: 0 10px; white-space: pre; vertical-align: top; }
table.code td.ln { width: 1%; text-align: right; color: var(--grey); border-left: 4px solid transparent;
  user-select: none; }
table.code td.cnt { width: 1%; text-align: right; font-weight: 600; user-select: none; }
table.code td.src { width: 98%; }
span.tests { float: right; color: var(--grey); font-size: 11px; font-family: sans-serif; }
table.tests td.passed { color: var(--hit); }
table.tests td.failed, table.tests td.crashed, table.tests td.timedOut { color: var(--miss); }
tr.ctx td.src { color: #57606a; }
tr.hit td { background: var(--hit-bg); }
tr.hit td.ln { border-left-color: var(--hit); }
tr.hit td.cnt { color: var(--hit); }
tr.miss td { background: var(--miss-bg); }
tr.miss td.ln { border-left-color: var(--miss); }
tr.miss td.cnt { color: var(--miss); }
tr.block td.cnt { font-weight: normal; opacity: .55; }
tr.gap td { background: #eef1f5; color: var(--grey); text-align: center; font-size: 11px; line-height: 16px; }
td.absent { color: var(--grey); font-style: italic; }
)css";

// Sorts the file table by the clicked header (again: the other way); marks the table when ready.
constexpr char kScript[] = R"js(
(function () {
  var table = document.getElementById('files');
  var headers = table.tHead.rows[0].cells;
  function sortBy(column, direction) {
    var numeric = headers[column].getAttribute('data-type') === 'num';
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = a.cells[column].getAttribute('data-v'), y = b.cells[column].getAttribute('data-v');
      var order = numeric ? parseFloat(x) - parseFloat(y) : (x < y ? -1 : x > y ? 1 : 0);
      return direction === 'ascending' ? order : -order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
    for (var i = 0; i < headers.length; ++i) headers[i].removeAttribute('aria-sort');
    headers[column].setAttribute('aria-sort', direction);
  }
  Array.prototype.forEach.call(headers, function (header, column) {
    header.tabIndex = 0;
    function toggle() {
      sortBy(column, header.getAttribute('aria-sort') === 'ascending' ? 'descending' : 'ascending');
    }
    header.addEventListener('click', toggle);
    header.addEventListener('keydown', function (event) {
      if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); toggle(); }
    });
  });
  table.setAttribute('data-sortable', 'ready');
})();
)js";

// Plain digits without separators, because the same text also goes into ids, links and the data-v
// attributes, where the script's parseFloat would stop at a comma.
std::string Number(std::uint64_t value) {
    return std::to_string(value);
}

// The share hit as a number for sorting, exact enough to order any two files.
std::string ShareValue(const LineTotals& totals) {
    char text[32];
    // A file without measured lines sorts as fully hit. Dividing 0 by 0 would give a value that is
    // not a number, and the script's comparison could not order it. With 1 of 3 lines hit the text
    // is 0.333333333.
    std::snprintf(text, sizeof text, "%.9f",
                  totals.lines == 0 ? 1.0 : static_cast<double>(totals.hit) / static_cast<double>(totals.lines));
    return text;
}

// Holds the page while it grows. An object is good for one Make, which moves the text out.
class Page {
  public:
    // Keeps references only, so the report, the reader and the converter have to outlive the page.
    // In FormatHtml they do, since the page lasts no longer than the call.
    Page(const Report& report, const SourceReader& readSource, const text::Cp932ToUtf8& fromCp932)
        : m_Report(report), m_ReadSource(readSource), m_FromCp932(fromCp932) {}

    std::string Make() {
        const LineTotals& totals = m_Report.totals;
        // Used as shown text and as the CSS width of the bar, so it has to stay a bare number; the
        // percent sign is added at each use.
        const std::string percent = PercentText(totals);
        // The page declares UTF-8, so everything appended has to be UTF-8. That is why FileSection
        // hands SourceLines the converter from code page 932.
        m_Out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
        m_Out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
        m_Out += "<title>" + std::string(kPageTitle) + " " + text::Escape(m_Report.runId, text::EscapeFor::kHtml) +
                 "</title>\n";
        m_Out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
        m_Out += "<header>\n<h1>" + std::string(kPageTitle) + "</h1>\n<div class=\"run\">" + kRunCaption +
                 " <code id=\"run\">" + text::Escape(m_Report.runId, text::EscapeFor::kHtml) + "</code>";
        // Without logs the caption and its separator would stand there with nothing behind them.
        if (!m_Report.logs.empty()) {
            m_Out += " &middot; " + std::string(kLogsCaption) + ": ";
            for (std::size_t i = 0; i < m_Report.logs.size(); ++i) {
                if (i > 0) m_Out += ", ";
                m_Out += text::Escape(m_Report.logs[i].name, text::EscapeFor::kHtml) + " (" +
                         LogEncodingName(m_Report.logs[i].encoding) + ")";
            }
        }
        // Has to come before the closing div below, since Program continues the header's line of
        // run and logs.
        if (m_Report.program) Program(*m_Report.program);
        m_Out += "</div>\n</header>\n<main>\n";

        m_Out += "<section class=\"totals\" id=\"totals\">\n";
        m_Out += "<div class=\"percent\" id=\"total-percent\">" + percent + "%</div>\n";
        // The bar consists of coloured boxes only; the label gives the same facts to a screen
        // reader, for example the hit caption with 12 / 20.
        m_Out += "<div class=\"bar\" role=\"img\" aria-label=\"" + std::string(kLinesHit) + " " + Number(totals.hit) +
                 " / " + Number(totals.lines) + "\"><div class=\"hit\" style=\"width:" + percent + "%\"></div></div>\n";
        m_Out += "<dl class=\"figures\">";
        // The neutral figure passes an empty class; hit and miss pick the colours of the other
        // two.
        Figure("", kLinesMeasured, "total-lines", totals.lines);
        Figure("hit", kLinesHit, "total-hit", totals.hit);
        Figure("miss", kLinesNotHit, "total-not-hit", totals.NotHit());
        m_Out += "</dl>\n</section>\n";

        Notes();
        m_Out += "<div class=\"legend\"><span class=\"hit\">" + std::string(kLegendHit) +
                 "</span><span class=\"miss\">" + kLegendNotHit + "</span><span class=\"ctx\">" + kLegendNoTracepoint +
                 "</span>";
        // Explains the paler counts that Row marks with block, so it is needed only when the
        // report was made with one tracepoint per block.
        if (m_Report.onePerBlock) m_Out += "<span class=\"blocks\">" + std::string(kLegendBlocks) + "</span>";
        m_Out += "</div>\n";

        FileTable();
        Tests();
        NoCode();
        // Sections follow the report's order and take their ids from it, matching the links that
        // FileTable writes from the same index.
        for (std::size_t i = 0; i < m_Report.files.size(); ++i) FileSection(i);
        // The script runs as soon as the browser reads it and looks up the file table at once, so
        // it has to stand after that table. A browser takes script content as raw text, which is
        // why kScript is not escaped and must not contain a closing script tag.
        m_Out += "</main>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
        // Returning a member would copy it; the move avoids that for a page that can be large, and
        // leaves m_Out without a defined content, so Make must not be called again.
        return std::move(m_Out);
    }

  private:
    // One term and its value in the list of totals. The class, caption and id are put in
    // unescaped, so they have to be fixed texts that are valid in HTML.
    void Figure(const char* cssClass, const char* caption, const char* id, std::uint64_t value) {
        m_Out += "<div class=\"" + std::string(cssClass) + "\"><dt>" + caption + "</dt><dd id=\"" + id + "\">" +
                 Number(value) + "</dd></div>";
    }

    // The program the collector ran, how it ended and its times.
    void Program(const ProgramRun& program) {
        // The data-end attribute names the way the program ended independently of the caption, so
        // a reader of the markup need not know the wording shown.
        m_Out += " &middot; " + std::string(kProgramCaption) + " <code id=\"program\">" +
                 text::Escape(program.command, text::EscapeFor::kHtml) +
                 "</code> <span id=\"program-end\" data-end=\"" + ProgramEndName(program.end) + "\">(";
        // Only an exit has a code and only a crash has an exception; the other two ends are told
        // by their caption alone. There is no default, so a value added to End needs its own case
        // here or the brackets stay empty.
        switch (program.end) {
            case ProgramRun::End::kExited:
                m_Out += std::string(kProgramExited) + " " + std::to_string(program.exitCode);
                break;
            case ProgramRun::End::kCrashed:
                m_Out += std::string(kProgramCrashed) + " " + ExceptionText(program.exception);
                break;
            case ProgramRun::End::kTimedOut:
                m_Out += kProgramTimedOut;
                break;
            case ProgramRun::End::kStopped:
                m_Out += kProgramStopped;
                break;
        }
        m_Out += ")</span>";
        // The output file is optional; an empty name leaves the part out, caption included.
        if (!program.outputFile.empty()) {
            m_Out += " &middot; " + std::string(kProgramOutputCaption) + " <code id=\"program-output\">" +
                     text::Escape(program.outputFile, text::EscapeFor::kHtml) + "</code>";
        }
        m_Out += " &middot; " + std::string(kProgramSeconds) + " " + SecondsText(program.programSeconds) +
                 kSecondsUnit + ", " + kCollectorSeconds + " " + SecondsText(program.collectorSeconds) + kSecondsUnit;
    }

    // The measured lines no code stands for, by reason, apart from the share.
    void NoCode() {
        // The lists below read the program, which must be set for that. Without one the whole
        // section is left out, the entries of m_Report.noCode included.
        if (!m_Report.program) return;
        // Collects the list items first; the heading is written at the end, when it is known that
        // there is at least one.
        std::string items;
        // The choice of caption has two ways: every reason other than kNoCodeAtLine is shown as a
        // file not loaded, so a further reason would need a branch of its own.
        for (const NoCodeFile& file : m_Report.noCode) {
            items += "<li data-reason=\"" + std::string(NoCodeReasonName(file.reason)) + "\"><code>" +
                     text::Escape(file.displayPath, text::EscapeFor::kHtml) + "</code> (" +
                     (file.reason == NoCodeReason::kNoCodeAtLine ? kNoCodeAtLine : kFileNotLoaded) +
                     "): " + LineRanges(file.lines) + "</li>\n";
        }
        const ProgramRun& program = *m_Report.program;
        // One item for each measured path, with the files it could stand for in brackets behind
        // it. The first gets a bare opening tag and the others a comma before theirs, as in a.cpp
        // (x/a.cpp, y/a.cpp).
        for (const auto& [measured, files] : program.ambiguousFiles) {
            items += "<li class=\"ambiguous\">" + std::string(kAmbiguousFiles) + "<code>" +
                     text::Escape(measured, text::EscapeFor::kHtml) + "</code> (";
            for (std::size_t i = 0; i < files.size(); ++i)
                items += (i > 0 ? ", <code>" : "<code>") + text::Escape(files[i], text::EscapeFor::kHtml) + "</code>";
            items += ")</li>\n";
        }
        // Five plain lists of names with the same markup, each under its caption. They are taken
        // by pointer so that no list is copied. All pairs in the braces must have the same type,
        // so a list with other elements would need its own loop.
        for (const auto& [names, caption] :
             {std::pair{&program.unmatchedFiles, kUnmatchedFiles},
              std::pair{&program.noDebugInformation, kNoDebugInformation},
              std::pair{&program.optimised, kOptimisedModules}, std::pair{&program.endedWithProgram, kEndedWithProgram},
              std::pair{&program.notSixtyFourBit, kNotSixtyFourBit}}) {
            // A list with no names gets no item, so its caption does not appear either.
            if (names->empty()) continue;
            items += "<li class=\"modules\">" + std::string(caption);
            for (std::size_t i = 0; i < names->size(); ++i) {
                items +=
                    (i > 0 ? ", <code>" : "<code>") + text::Escape((*names)[i], text::EscapeFor::kHtml) + "</code>";
            }
            items += "</li>\n";
        }
        if (items.empty()) return;
        m_Out += "<h2 class=\"caption\">" + std::string(kNoCodeCaption) +
                 "</h2>\n<ul class=\"no-code\" id=\"no-code\">\n" + items + "</ul>\n";
    }

    // Collects everything a reader should know before relying on the numbers. Each part adds its
    // own paragraph only when it applies, and the box is written only if at least one did.
    void Notes() {
        std::string notes;
        // The second condition matters when no run is named but messages are still counted in the
        // common sum.
        if (!m_Report.foreignRuns.empty() || m_Report.moreForeignMessages > 0) {
            notes += "<p class=\"foreign\">" + std::string(kForeignRuns);
            for (std::size_t i = 0; i < m_Report.foreignRuns.size(); ++i) {
                if (i > 0) notes += ", ";
                notes += "<code>" + text::Escape(m_Report.foreignRuns[i].runId, text::EscapeFor::kHtml) + "</code> (" +
                         Number(m_Report.foreignRuns[i].messages) + " " + kMessagesUnit + ")";
            }
            // The counter names foreign runs up to a limit and sums up the rest; this adds that
            // sum after the names. The comma is needed only if a name stands before it.
            if (m_Report.moreForeignMessages > 0) {
                notes += (m_Report.foreignRuns.empty() ? "" : ", ") + std::string("&hellip; (") +
                         Number(m_Report.moreForeignMessages) + " " + kMessagesUnit + ")";
            }
            notes += "</p>\n";
        }
        // A cut log is mentioned even if no message was affected. The message itself is added when
        // the log ended directly after a number, whose further digits may be lost and which
        // therefore was not counted.
        for (const LogResult& log : m_Report.logs) {
            if (!log.cut) continue;
            notes += "<p class=\"cut\">" + std::string(kCutLog) + text::Escape(log.name, text::EscapeFor::kHtml);
            if (!log.cutMessage.empty())
                notes += " &mdash; " + std::string(kCutMessage) + text::Escape(log.cutMessage, text::EscapeFor::kHtml);
            notes += "</p>\n";
        }
        if (m_Report.unknownMessages > 0) {
            notes += "<p class=\"unknown\">" + std::string(kUnknownNumbers) + Number(m_Report.unknownMessages) + " " +
                     kMessagesUnit + "</p>\n";
        }
        // Only this choice leads to a note; other values of runChoice pass without one.
        if (m_Report.runChoice == RunChoice::kPlaced)
            notes += "<p class=\"guessed\">" + std::string(kRunGuessed) + "</p>\n";
        if (!m_Report.otherRuns.empty()) {
            notes += "<p class=\"other-runs\">" + std::string(kOtherRuns);
            for (std::size_t i = 0; i < m_Report.otherRuns.size(); ++i) {
                notes += (i > 0 ? ", <code>" : "<code>") +
                         text::Escape(m_Report.otherRuns[i].runId, text::EscapeFor::kHtml) + "</code> (" +
                         Number(m_Report.otherRuns[i].tracepoints) + " " + kTracepointsUnit + ")";
            }
            notes += "</p>\n";
        }
        // One paragraph for each reason, in this fixed order, with the files inside it in the
        // report's order. A file with a reason not listed here would appear nowhere, so a new
        // reason has to be added to these pairs.
        for (const auto& [reason, caption] : {std::pair{LeftOutReason::kNotCode, kLeftOutFiles},
                                              std::pair{LeftOutReason::kByPattern, kLeftOutByPattern}}) {
            std::string files;
            for (const LeftOutFile& file : m_Report.leftOut) {
                if (file.reason != reason) continue;
                // The comma depends on what has been written, not on the index, because files with
                // the other reason are skipped: the first match may well be the third entry.
                files += (files.empty() ? "<code>" : ", <code>") +
                         text::Escape(file.displayPath, text::EscapeFor::kHtml) + "</code> (" + Number(file.lines) +
                         " " + kLinesUnit + ")";
            }
            if (!files.empty()) notes += "<p class=\"left-out\">" + std::string(caption) + files + "</p>\n";
        }
        if (!m_Report.notRead.empty()) {
            notes += "<p class=\"not-read\">" + std::string(kNotReadFiles);
            for (std::size_t i = 0; i < m_Report.notRead.size(); ++i) {
                notes += (i > 0 ? ", <code>" : "<code>") + text::Escape(m_Report.notRead[i], text::EscapeFor::kHtml) +
                         "</code>";
            }
            notes += "</p>\n";
        }
        if (!m_Report.otherCandidates.empty()) {
            notes += "<p class=\"candidates\">" + std::string(kOtherCandidates);
            for (std::size_t i = 0; i < m_Report.otherCandidates.size(); ++i) {
                notes += (i > 0 ? ", <code>" : "<code>") +
                         text::Escape(m_Report.otherCandidates[i], text::EscapeFor::kHtml) + "</code>";
            }
            notes += "</p>\n";
        }
        // With nothing to report the page shows no empty yellow box.
        if (!notes.empty()) m_Out += "<div class=\"notes\">\n" + notes + "</div>\n";
    }

    // One row for each file, in the order the report has them. The header marks the share column
    // as sorted ascending although nothing is sorted here, so the files have to arrive with the
    // lowest share first. The script reads this mark, which makes the first click on that header
    // turn the order round.
    void FileTable() {
        m_Out += "<h2 class=\"caption\">" + std::string(kFilesCaption) + "</h2>\n";
        m_Out += "<table class=\"files\" id=\"files\">\n<thead><tr><th data-type=\"text\">" + std::string(kFileColumn) +
                 "</th><th class=\"num\" data-type=\"num\">" + kLinesMeasured +
                 "</th><th class=\"num\" data-type=\"num\">" + kLinesHit + "</th><th class=\"num\" data-type=\"num\">" +
                 kLinesNotHit + "</th><th data-type=\"num\" aria-sort=\"ascending\">" + kPercentHit +
                 "</th></tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < m_Report.files.size(); ++i) {
            const FileReport& file = m_Report.files[i];
            // Escaped once and used three times: as the sort value, and twice in what the reader
            // sees or follows would be wrong to assume, since the link takes the number instead.
            const std::string path = text::Escape(file.displayPath, text::EscapeFor::kHtml);
            const std::string percent = PercentText(file.totals);
            // The link uses the position in the report, not the row on screen, so it stays right
            // after sorting. The browser gives the script the attribute with its escapes resolved,
            // so paths are compared as plain text.
            m_Out += "<tr><td data-v=\"" + path + "\"><a href=\"#file-" + Number(i + 1) + "\">" + path + "</a></td>";
            m_Out +=
                "<td class=\"num\" data-v=\"" + Number(file.totals.lines) + "\">" + Number(file.totals.lines) + "</td>";
            m_Out +=
                "<td class=\"num\" data-v=\"" + Number(file.totals.hit) + "\">" + Number(file.totals.hit) + "</td>";
            // The warning colour is kept for files that do have lines not hit; a 0 stays neutral.
            m_Out += "<td class=\"num" + std::string(file.totals.NotHit() > 0 ? " miss" : "") + "\" data-v=\"" +
                     Number(file.totals.NotHit()) + "\">" + Number(file.totals.NotHit()) + "</td>";
            // Sorting uses ShareValue with nine decimals, the eye gets PercentText. Files whose
            // shown percentages look the same are thus still put in their true order.
            m_Out += "<td data-v=\"" + ShareValue(file.totals) +
                     "\"><span class=\"minibar\"><span style=\"width:" + percent + "%\"></span></span>" + percent +
                     "%</td></tr>\n";
        }
        m_Out += "</tbody>\n</table>\n";
    }

    // The tests the collector saw, with how many changed lines each reached.
    void Tests() {
        // Reports made without tests get neither the heading nor an empty table.
        if (m_Report.tests.empty()) return;
        m_Out += "<h2 class=\"caption\">" + std::string(kTestsCaption) + "</h2>\n";
        // The class files lends this table the look of the file table. The script finds its table
        // by id, so these rows keep the order of the tests.
        m_Out += "<table class=\"files tests\" id=\"tests\">\n<thead><tr><th class=\"num\">#</th><th>" +
                 std::string(kTestColumn) + "</th><th>" + kResultColumn + "</th><th class=\"num\">" + kTestSeconds +
                 "</th><th class=\"num\">" + kLinesReached + "</th></tr></thead>\n<tbody>\n";
        // The id test-N counts from 1 and is the target of the links in Row, which add 1 to the
        // indices an entry holds. Leaving tests out or reordering them here would make those links
        // point to the wrong test.
        for (std::size_t i = 0; i < m_Report.tests.size(); ++i) {
            const TestRun& test = m_Report.tests[i];
            // Doubles as CSS class and as data-result, so it has to be a single word; the style
            // sheet has colours for passed, failed, crashed and timedOut.
            const std::string result = TestResultName(test);
            // A test without a name is shown by its command line, so that no row is left blank.
            m_Out += "<tr id=\"test-" + Number(i + 1) + "\"><td class=\"num\">" + Number(i + 1) + "</td><td><code>" +
                     text::Escape(test.name.empty() ? test.command : test.name, text::EscapeFor::kHtml) +
                     "</code></td><td class=\"" + result + "\" data-result=\"" + result + "\">" + ResultText(test) +
                     "</td><td class=\"num\">" + SecondsText(test.seconds) + "</td><td class=\"num\">" +
                     Number(test.linesReached) + "</td></tr>\n";
        }
        m_Out += "</tbody>\n</table>\n";
    }

    // The way the test ended decides first. Only an ordinary exit leaves the switch, and just then
    // do the checks below it matter.
    static std::string ResultText(const TestRun& test) {
        switch (test.end) {
            case ProgramRun::End::kCrashed:
                return std::string(kTestCrashed) + " " + ExceptionText(test.exception);
            case ProgramRun::End::kTimedOut:
                return kTestTimedOut;
            case ProgramRun::End::kStopped:
                return kTestStopped;
            case ProgramRun::End::kExited:
                break;
        }
        // Comes before the exit code, so a test that ended along with the program is not shown as
        // passed even if its code is 0.
        if (test.endedWithProgram) return kTestEnded;
        return test.exitCode == 0 ? std::string(kTestPassed) : std::string(kTestFailed) + " " + Number(test.exitCode);
    }

    // Shows one file as the measured lines with kContextLines of source around each, and a narrow
    // row of dots where lines are left out. It walks once through file.lines, which must be in
    // ascending order, and merges neighbours whose surroundings meet. If no source can be had,
    // just the measured lines appear, without text.
    void FileSection(std::size_t index) {
        const FileReport& file = m_Report.files[index];
        m_Out += "<section class=\"file\" id=\"file-" + Number(index + 1) + "\">\n<h3><span class=\"path\">" +
                 text::Escape(file.displayPath, text::EscapeFor::kHtml) + "</span><span class=\"count\">" + kLinesHit +
                 " " + Number(file.totals.hit) + " / " + Number(file.totals.lines) + " (" + PercentText(file.totals) +
                 "%)</span></h3>\n";
        // An empty reader and a reader that returns nothing lead to the same result. Reading takes
        // the real path, while the heading shows displayPath.
        std::optional<std::string> bytes = m_ReadSource ? m_ReadSource(file.path) : std::nullopt;
        if (!bytes) {
            m_Out += "<p class=\"missing\">" + std::string(kSourceMissing) + "</p>\n<table class=\"code\"><tbody>\n";
            // The paragraph above already says that the source is missing, so the rows do not
            // repeat it: hence the false.
            for (const ReportLine& line : file.lines) Row(line.line, &line, nullptr, false);
            m_Out += "</tbody></table>\n</section>\n";
            return;
        }
        const std::vector<std::string> source = SourceLines(*bytes, m_FromCp932);
        const auto sourceLines = static_cast<std::int64_t>(source.size());
        m_Out += "<table class=\"code\"><tbody>\n";
        // Runs of lines to show: each measured line with its context, runs that touch joined.
        std::int64_t shownTo = 0;  // the last line shown so far
        std::size_t next = 0;      // the next measured line
        while (next < file.lines.size()) {
            const std::int64_t at = file.lines[next].line;
            std::int64_t first = std::min<std::int64_t>(std::max<std::int64_t>(1, at - kContextLines), at);
            // Never goes back over lines already written, so no source line appears twice.
            first = std::max(first, shownTo + 1);
            std::int64_t last = file.lines[next].line + kContextLines;
            // Take in every measured line whose context touches this run.
            std::size_t end = next + 1;
            while (end < file.lines.size() && file.lines[end].line - kContextLines <= last + 1) {
                last = std::max<std::int64_t>(last, file.lines[end].line + kContextLines);
                ++end;
            }
            // Context stops at the end of the source; measured lines past it are still shown.
            last = std::max<std::int64_t>(std::min(last, sourceLines), file.lines[end - 1].line);
            if (first > shownTo + 1) {
                m_Out += "<tr class=\"gap\"><td colspan=\"3\">&#8943;</td></tr>\n";
            }
            // Moves along with the line number, so every entry of the run is found in one pass
            // without searching.
            std::size_t measured = next;
            for (std::int64_t line = first; line <= last; ++line) {
                const ReportLine* entry = nullptr;
                while (measured < end && file.lines[measured].line < line) ++measured;
                // Taking the entry also steps past it. If two entries had the same line, the first
                // would be shown and the loop above would skip the second.
                if (measured < end && file.lines[measured].line == line) entry = &file.lines[measured++];
                const std::string* text =
                    line >= 1 && line <= sourceLines ? &source[static_cast<std::size_t>(line - 1)] : nullptr;
                // Lines between the end of the source and a measured line beyond it have neither
                // text nor count; in the example of 100 lines these are 101 to 104.
                if (entry == nullptr && text == nullptr) continue;
                Row(static_cast<std::int32_t>(line), entry, text, true);
            }
            shownTo = last;
            next = end;
        }
        // Tells the reader that the source goes on. For a file with source but no measured lines
        // it is the only row.
        if (shownTo < sourceLines) m_Out += "<tr class=\"gap\"><td colspan=\"3\">&#8943;</td></tr>\n";
        m_Out += "</tbody></table>\n</section>\n";
    }

    // One line of a file's source: measured (entry) or context. text is null for a line the source
    // does not have (named so when sayAbsent) or a file without source.
    void Row(std::int32_t line, const ReportLine* entry, const std::string* text, bool sayAbsent) {
        // A line without an entry is context. With one, any count above 0 is a hit, and 0 is a
        // miss.
        std::string cssClass = entry == nullptr ? "ctx" : entry->count > 0 ? "hit" : "miss";
        // Added to hit or miss, not put in their place: the row keeps its colour and only the
        // count looks paler.
        if (entry != nullptr && !entry->own) cssClass += " block";
        m_Out += "<tr class=\"" + cssClass + "\" data-line=\"" + std::to_string(line) + "\"";
        if (entry != nullptr) m_Out += " data-count=\"" + Number(entry->count) + "\"";
        m_Out += "><td class=\"ln\"";
        // The tracepoint, when the pointer rests on the line number.
        if (entry != nullptr)
            m_Out += " title=\"#" + Number(entry->tracepoint) + " " +
                     text::Escape(entry->label, text::EscapeFor::kHtml) + "\"";
        m_Out += ">" + std::to_string(line) + "</td><td class=\"cnt\">";
        // The cell itself is written for context lines too, just empty, so that the source stays
        // in the third column.
        if (entry != nullptr) m_Out += Number(entry->count);
        m_Out += "</td>";
        // Which tests reached the line, when there is more than the one: the first few and how many more.
        std::string tests;
        // With a single test every line reached would name the same one, so the list would add
        // nothing.
        if (entry != nullptr && m_Report.tests.size() > 1 && !entry->tests.empty()) {
            constexpr std::size_t kTestsShown = 3;
            // The attribute lists all tests of the line, whereas the visible links stop after
            // kTestsShown. For a line that five tests reached, it holds five numbers, the reader
            // sees three links, and the 2 left over are given as a count.
            tests = "<span class=\"tests\" data-tests=\"";
            for (std::size_t i = 0; i < entry->tests.size(); ++i)
                tests += (i == 0 ? "" : " ") + Number(entry->tests[i] + 1);
            tests += "\" title=\"" + std::string(kLineTests) + "\">";
            for (std::size_t i = 0; i < entry->tests.size() && i < kTestsShown; ++i) {
                tests += std::string(i == 0 ? "" : " ") + "<a href=\"#test-" + Number(entry->tests[i] + 1) + "\">#" +
                         Number(entry->tests[i] + 1) + "</a>";
            }
            if (entry->tests.size() > kTestsShown) {
                tests += " " + std::string(kMoreTests) + Number(entry->tests.size() - kTestsShown) + kMoreTestsUnit;
            }
            tests += "</span>";
        }
        if (text != nullptr) {
            // The tests stand before the text because they float to the right: put after it, they
            // could slip below a long line. They are finished markup, so only the source text is
            // escaped.
            m_Out += "<td class=\"src\">" + tests + text::Escape(*text, text::EscapeFor::kHtml) + "</td>";
        } else if (sayAbsent) {
            m_Out += "<td class=\"src absent\">" + tests + std::string(kNoSourceLine) + "</td>";
        } else {
            m_Out += "<td class=\"src\">" + tests + "</td>";
        }
        m_Out += "</tr>\n";
    }

    const Report& m_Report;
    // May hold no function at all; FileSection checks that before calling it.
    const SourceReader& m_ReadSource;
    const text::Cp932ToUtf8& m_FromCp932;
    // The page so far. The member functions only append to it, so the order of their calls in Make
    // is the order on the page.
    std::string m_Out;
};

}  // namespace

// The temporary Page lives until the return value has been made, and the text is moved out of it,
// so nothing refers to the arguments afterwards. Source files are read during this call, one for
// each file in the report.
std::string FormatHtml(const Report& report, const SourceReader& readSource, const text::Cp932ToUtf8& fromCp932) {
    return Page(report, readSource, fromCp932).Make();
}

}  // namespace report
