// The report of the fixtures in testing/data (a breakpoint file of run 1f3a9c02 and its saved
// Debug pane), the after sources it names, and a code page 932 converter that knows their
// characters. Window-free; the report tests of every output share it.
#ifndef HITMAPPER_TESTING_REPORT_FIXTURE_H_
#define HITMAPPER_TESTING_REPORT_FIXTURE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_reader.h"
#include "report/hit_counter.h"
#include "report/manifest.h"
#include "report/report.h"
#include "report/source_text.h"
#include "testing/test_data.h"

namespace testing_support {

// Code page 932 to UTF-8 for the characters the fixture sources use, as the platform converts them.
inline std::string FixtureCp932ToUtf8(std::string_view text) {
    struct Character {
        const char* cp932;
        const char* utf8;
    };
    static const Character kCharacters[] = {
        {"\x95\x5C", "\xE8\xA1\xA8"}, {"\x82\xCC", "\xE3\x81\xAE"}, {"\x8C\x76", "\xE8\xA8\x88"},
        {"\x8E\x5A", "\xE7\xAE\x97"}, {"\x8D\x87", "\xE5\x90\x88"}, {"\x83\x5C", "\xE3\x82\xBD"},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Character& c : kCharacters) {
            if (text.substr(i, 2) == std::string_view(c.cp932)) {
                out += c.utf8;
                i += 2;
                found = true;
                break;
            }
        }
        if (!found) out += text[i++];
    }
    return out;
}

// .\src\calc.cpp in code page 932 (line 14 is "// 表の合計"), .\src\R&D\表.cpp in UTF-16 LE with a
// byte-order mark; .\src\missing.cpp cannot be read.
inline std::optional<std::string> FixtureSource(const std::string& path) {
    if (path == ".\\src\\calc.cpp") {
        return std::string(
            "#include \"calc.h\"\r\n"
            "\r\n"
            "// \x95\x5C\x82\xCC\x8C\x76\x8E\x5A\r\n"
            "int Add(int a, int b)\r\n"
            "{\r\n"
            "    return a + b;\r\n"
            "}\r\n"
            "\r\n"
            "int Subtract(int a, int b) {\r\n"
            "    int result = a - b;\r\n"
            "    Log(\"a < b && \\\"x\\\"\");\r\n"
            "    return result;\r\n"
            "}\r\n"
            "// \x95\x5C\x82\xCC\x8D\x87\x8C\x76\r\n"
            "int Multiply(int a, int b) { return a * b; }\r\n"
            "\r\n"
            "int Divide(int a, int b) { return a / b; }\r\n"
            "\r\n"
            "// end\r\n"
            "\r\n"
            "\r\n"
            "int Unused() { return 0; }\r\n");
    }
    if (path == ".\\src\\R&D\\\xE8\xA1\xA8.cpp") {
        const std::u16string text = u"int \x8868() { return 1; }\r\n// \x30BD\r\n";
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    return std::nullopt;
}

// The manifest of testing/data/trace_breakpoints_v15.xml.
inline report::Manifest FixtureManifest() {
    std::vector<BreakpointXMLData> records;
    EXPECT_TRUE(ParseBreakpointXML(ReadTestData("trace_breakpoints_v15.xml"), records));
    report::Manifest manifest;
    EXPECT_EQ(report::MakeManifest(records, "", manifest), "");
    return manifest;
}

// Its report from testing/data/debug_pane_utf8.txt: worst first, missing.cpp (line 4 not hit),
// calc.cpp (10 and 12 hit three times, 15 not hit), 表.cpp (1 hit once).
inline report::Report FixtureReport() {
    report::Manifest manifest = FixtureManifest();
    report::HitCounter counter(manifest.runId, manifest.tracepoints.back().number);
    counter.BeginLog("debug_pane_utf8.txt");
    counter.Feed(ReadTestData("debug_pane_utf8.txt"));
    counter.EndLog();
    return report::MakeReport(manifest, counter.Counts());
}

// A trace run measured by running its program under the collector. Tracepoints (0-based lines):
// calc.cpp 9, the block 11-13, 16 and 20; src/dll/plugin.cpp 0-1 (a DLL that never loaded); and
// README.md 0, which the caller does not measure. The collector saw calc.cpp line 10 once, 12 seven
// times, 13 not at all, 14 (a comment) and 21 (blank) without code, and listed nothing for 17.
inline report::Manifest CollectedFixtureManifest() {
    report::Manifest manifest;
    manifest.runId = "1f3a9c02";
    auto point = [&](std::uint32_t number, const char* path, std::int32_t start, std::int32_t end) {
        report::Tracepoint tracepoint;
        tracepoint.number = number;
        tracepoint.fileName = path;
        tracepoint.path = path;
        tracepoint.startLine = start;
        tracepoint.endLine = end;
        tracepoint.message = "Hitmapper 1f3a9c02#" + std::to_string(number);
        manifest.tracepoints.push_back(tracepoint);
    };
    point(1, ".\\src\\calc.cpp", 9, 9);
    point(2, ".\\src\\calc.cpp", 11, 13);
    point(3, ".\\src\\dll\\plugin.cpp", 0, 1);
    point(4, ".\\README.md", 0, 0);
    point(5, ".\\src\\calc.cpp", 16, 16);
    point(6, ".\\src\\calc.cpp", 20, 20);
    return manifest;
}

inline report::LeftOutReason CollectedFixtureMeasured(const std::string& path) {
    return path == ".\\README.md" ? report::LeftOutReason::kNotCode : report::LeftOutReason::kMeasured;
}

inline report::CollectedHits CollectedFixtureHits() {
    report::CollectedHits hits;
    const std::string calc = ".\\src\\calc.cpp", plugin = ".\\src\\dll\\plugin.cpp";
    hits.lines[{calc, 10}].hits = 1;
    hits.lines[{calc, 12}].hits = 7;
    hits.lines[{calc, 13}].hits = 0;
    hits.lines[{calc, 14}].noCode = report::NoCodeReason::kNoCodeAtLine;
    hits.lines[{calc, 21}].noCode = report::NoCodeReason::kNoCodeAtLine;
    hits.lines[{plugin, 1}].noCode = report::NoCodeReason::kFileNotLoaded;
    hits.lines[{plugin, 2}].noCode = report::NoCodeReason::kFileNotLoaded;
    report::ProgramRun& program = hits.program;
    program.command = "tests.exe --filter \"a b\"";
    program.end = report::ProgramRun::End::kCrashed;
    program.exception = 0xC0000005;
    program.count = true;
    program.maxHits = 1000;
    program.programSeconds = 1.5;
    program.symbolSeconds = 0.25;
    program.collectorSeconds = 1.75;
    program.breakpointStops = 9;
    program.noDebugInformation = {"helper.dll"};
    program.optimised = {"fast.dll"};
    program.unmatchedFiles = {"src/dll/plugin.cpp"};
    return hits;
}

inline report::Report CollectedFixtureReport() {
    return report::MakeCollectedReport(CollectedFixtureManifest(), CollectedFixtureHits(), std::nullopt,
                                       CollectedFixtureMeasured);
}

// The collected fixture run as four tests (processes of a test runner): line 10 reached by the first
// and the fourth, line 12 by all but the third; the third crashed, the fourth failed.
inline report::Report CollectedFixtureReportWithTests() {
    report::CollectedHits hits = CollectedFixtureHits();
    const std::string calc = ".\\src\\calc.cpp";
    hits.lines[{calc, 10}].tests = {0, 3};
    hits.lines[{calc, 12}].tests = {0, 1, 3};
    auto test = [](const char* command, report::ProgramRun::End end, std::uint32_t code, double seconds) {
        report::TestRun run;
        run.command = command;
        run.end = end;
        (end == report::ProgramRun::End::kCrashed ? run.exception : run.exitCode) = code;
        run.seconds = seconds;
        return run;
    };
    hits.tests = {test("t.exe --case=a", report::ProgramRun::End::kExited, 0, 0.5),
                  test("t.exe --case=b", report::ProgramRun::End::kExited, 0, 0.25),
                  test("t.exe --case=<c>", report::ProgramRun::End::kCrashed, 0xC0000005, 0.125),
                  test("t.exe --case=d", report::ProgramRun::End::kExited, 3, 1)};
    return report::MakeCollectedReport(CollectedFixtureManifest(), hits, std::nullopt, CollectedFixtureMeasured);
}

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_REPORT_FIXTURE_H_
