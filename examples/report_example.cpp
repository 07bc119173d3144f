// A trace run over the bundled example and its report, made natively as the whole loop goes: the
// changed code lines of the after tree's sources get tracepoints (as with --code-lines-only), a
// Debug pane is written as the debugger would print it for a test run that calls Subtract three
// times and Multiply twice but never PrintReport (with the lines a pane holds besides), and the
// report is made from the written breakpoint file and that log. scripts/report_screenshot.sh takes
// docs/report.png from its page.
//   report_example BEFORE AFTER OUTPUT_FOLDER
// Writes trace.xml, debug_pane.txt, report.html, report.json, report.xml and report.md into the
// output folder and prints the summary.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/tracepoint.h"
#include "comparer/engine/code_lines.h"
#include "comparer/engine/diff.h"
#include "comparer/engine/lines.h"
#include "report/cobertura_report.h"
#include "report/hit_counter.h"
#include "report/html_report.h"
#include "report/json_report.h"
#include "report/manifest.h"
#include "report/markdown_report.h"
#include "report/report.h"
#include "report/summary.h"
#include "text/escape.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Cp932ToUtf8(std::string_view text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(convert, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(convert);
    out.resize(out.size() - outLeft);
    return out;
}

// The files of a tree, relative, in name order, with '\' as the debugger's file names have it.
std::vector<std::string> Files(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = fs::relative(entry.path(), root).generic_string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

fs::path Native(const fs::path& root, std::string relative) {
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return root / relative;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: report_example BEFORE AFTER OUTPUT_FOLDER\n");
        return 1;
    }
    const fs::path before = argv[1], after = argv[2], output = argv[3];
    fs::create_directories(output);

    // The trace run: one tracepoint per changed line of the after tree, numbered by its position.
    const std::string runId = NewRunId();
    std::vector<BreakpointXMLData> records;
    std::vector<std::string> lineTexts;  // of each tracepoint, to play the test run
    for (const std::string& relative : Files(after)) {
        const comparer::CommentSyntax syntax = comparer::CommentSyntaxForPath(relative);
        if (syntax == comparer::CommentSyntax::kNone) continue;  // not a source (Example.sln)
        std::string afterText = *ReadFile(Native(after, relative));
        std::string beforeText = ReadFile(Native(before, relative)).value_or("");
        if (afterText == beforeText) continue;
        const std::vector<comparer::Line> lines = comparer::SplitLines(afterText);
        const std::vector<std::uint8_t> code = comparer::CodeLineFlags(afterText, syntax);
        std::vector<DiffInfo> afterRanges;
        for (const comparer::Block& block : comparer::CompareTexts(beforeText, afterText, comparer::DiffOptions{})) {
            for (std::int32_t line = block.afterFirst; line <= block.afterLast; ++line) {
                if (!code[static_cast<std::size_t>(line)]) continue;
                afterRanges.push_back({line, line});
                const comparer::Line& text = lines[static_cast<std::size_t>(line)];
                lineTexts.push_back(afterText.substr(text.offset, text.length));
            }
        }
        std::vector<BreakpointXMLData> added = MakeChangedLineBreakpoints(
            relative, kNoneFileName, afterRanges, text::Escape(".\\" + relative, text::EscapeFor::kXmlText),
            {"15", "1", "4", "0", "example"});
        records.insert(records.end(), added.begin(), added.end());
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        MakeTracepoint(records[i], TracepointMessage(runId, static_cast<std::uint32_t>(i + 1)));
    }
    WriteFile(output / "trace.xml", FormatBreakpointXML(records, runId));

    // The debugger's Debug pane for the test run: each call prints the tracepoints of the lines it
    // runs. A declaration runs nothing. One line of an earlier run's tracepoint is among them.
    auto message = [&](std::string_view text) {
        for (std::size_t i = 0; i < lineTexts.size(); ++i) {
            const std::string& line = lineTexts[i];
            if (std::string_view(line).substr(std::min(line.find_first_not_of(' '), line.size())) == text) {
                return TracepointMessage(runId, static_cast<std::uint32_t>(i + 1)) + "\r\n";
            }
        }
        return std::string();
    };
    std::string pane =
        "'Example.exe' (Win32): Loaded 'C:\\work\\Example\\Debug\\Example.exe'. Symbols loaded.\r\n"
        "'Example.exe' (Win32): Loaded 'C:\\Windows\\System32\\ntdll.dll'. \r\n";
    for (int call = 0; call < 3; ++call) pane += message("int result = a - b;") + message("return result;");
    pane += "The thread 0x3080 has exited with code 0 (0x0).\r\nHitmapper 0badf00d#3\r\n";
    for (int call = 0; call < 2; ++call) pane += message("int Multiply(int a, int b)") + message("return a * b;");
    pane += "The program '[12345] Example.exe' has exited with code 0 (0x0).\r\n";
    WriteFile(output / "debug_pane.txt", pane);

    // The report, from the written file and the saved pane, as HitmapperCmd report reads them.
    std::vector<BreakpointXMLData> read;
    const std::string traceFile = *ReadFile(output / "trace.xml");
    ParseBreakpointXML(traceFile, read);
    const std::string_view fileEnd =
        std::string_view(traceFile).substr(traceFile.size() - std::min(traceFile.size(), kWritingRunRecordTail));
    report::Manifest manifest;
    std::string refusal = report::MakeManifest(read, "", manifest, WritingRunOf(fileEnd).value_or(std::string()));
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    report::HitCounter counter(manifest.runId, manifest.tracepoints.back().number);
    counter.BeginLog("debug_pane.txt");
    std::ifstream log(output / "debug_pane.txt", std::ios::binary);
    constexpr std::size_t kPiece = 1 << 16;
    while (log) {
        log.read(counter.Space(kPiece), kPiece);
        counter.Commit(static_cast<std::size_t>(log.gcount()));
    }
    counter.EndLog();
    const report::Report result = report::MakeReport(manifest, counter.Counts());
    WriteFile(
        output / "report.html",
        report::FormatHtml(
            result, [&](const std::string& path) { return ReadFile(Native(after, path.substr(2))); }, Cp932ToUtf8));
    WriteFile(output / "report.json", report::FormatJson(result));
    WriteFile(output / "report.xml", report::FormatCobertura(result, fs::absolute(after).string(), 0));
    WriteFile(output / "report.md", report::FormatMarkdown(result));
    std::fputs(report::FormatSummary(result).c_str(), stdout);
    return 0;
}
