/*
 * Builds the JSON text by hand, appending to one string from start to end. FormatJson writes the
 * outer object and decides which parts appear; Program, Tests and NoCode each return a whole
 * member, key included, ending in a comma and a newline, so a part can be left out without
 * upsetting its neighbours. That works because "logs", which is always written, comes last and
 * closes the object. Totals and Strings return bare pieces that the caller places inside its own
 * text.
 */
#include "report/json_report.h"

#include "text/escape.h"

namespace report {
namespace {

// Adds the outer quotes as well as escaping, so callers add none. Names from ProgramEndName,
// ExceptionText, TestResultName and NoCodeReasonName bypass this and must hold nothing that JSON
// would need escaped.
std::string Quoted(std::string_view text) {
    return "\"" + text::Escape(text, text::EscapeFor::kJson) + "\"";
}

// Returns members without braces, so they can fill "totals" alone or follow the path in a file's
// object. With 5 lines and 3 hit it gives notHit 2 and percent 60.0.
std::string Totals(const LineTotals& totals) {
    return "\"lines\": " + std::to_string(totals.lines) + ", \"hit\": " + std::to_string(totals.hit) +
           ", \"notHit\": " + std::to_string(totals.NotHit()) + ", \"percent\": " + PercentText(totals);
}

// An empty vector gives "[]", so callers need no case for it.
std::string Strings(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? "" : ", ") + Quoted(texts[i]);
    return out + "]";
}

std::string Program(const ProgramRun& program) {
    std::string out = "  \"program\": {\"command\": " + Quoted(program.command) + ", \"end\": \"" +
                      ProgramEndName(program.end) + "\"";
    // The exit code goes with a program that exited and the exception with one that crashed; for
    // other ends the name stands alone.
    if (program.end == ProgramRun::End::kExited) out += ", \"exitCode\": " + std::to_string(program.exitCode);
    if (program.end == ProgramRun::End::kCrashed)
        out += ", \"exception\": \"" + ExceptionText(program.exception) + "\"";
    out += ", \"mode\": " + std::string(program.count ? "\"count\"" : "\"oneShot\"");
    // The limit is written in count mode even when it is 0.
    if (program.count) out += ", \"maxHits\": " + std::to_string(program.maxHits);
    out += ", \"programSeconds\": " + SecondsText(program.programSeconds) +
           ", \"symbolSeconds\": " + SecondsText(program.symbolSeconds) +
           ", \"collectorSeconds\": " + SecondsText(program.collectorSeconds) +
           ", \"breakpointStops\": " + std::to_string(program.breakpointStops) + ",\n";
    out += "    \"noDebugInformation\": " + Strings(program.noDebugInformation) +
           ", \"optimised\": " + Strings(program.optimised) +
           ", \"unmatchedFiles\": " + Strings(program.unmatchedFiles);
    // What only some runs have is written only when they have it.
    if (!program.ambiguousFiles.empty()) {
        // The list before this ends without a comma, so each optional list brings its own in
        // front. That way any of them may be missing.
        out += ",\n    \"ambiguousFiles\": [";
        for (std::size_t i = 0; i < program.ambiguousFiles.size(); ++i) {
            // The separator is made a std::string first, since a plain pointer and a literal
            // cannot be added.
            out += std::string(i == 0 ? "" : ", ") + "{\"path\": " + Quoted(program.ambiguousFiles[i].first) +
                   ", \"moduleFiles\": " + Strings(program.ambiguousFiles[i].second) + "}";
        }
        out += "]";
    }
    if (!program.endedWithProgram.empty()) out += ",\n    \"endedWithProgram\": " + Strings(program.endedWithProgram);
    if (!program.notSixtyFourBit.empty()) out += ",\n    \"notSixtyFourBit\": " + Strings(program.notSixtyFourBit);
    out += "},\n";
    return out;
}

// The tests, numbered from 1 in the order they started.
std::string Tests(const std::vector<TestRun>& tests) {
    std::string out = "  \"tests\": [";
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const TestRun& test = tests[i];
        // The separator goes before an element, never after it, so the last one leaves no trailing
        // comma.
        out += i == 0 ? "\n" : ",\n";
        // The id is the index plus 1; FormatJson adds the same 1 to the indexes in a line's tests,
        // and the two must stay in step.
        out += "    {\"id\": " + std::to_string(i + 1) + ", \"command\": " + Quoted(test.command);
        if (!test.name.empty()) out += ", \"name\": " + Quoted(test.name);
        out += ", \"result\": \"" + std::string(TestResultName(test)) + "\"";
        if (test.end == ProgramRun::End::kCrashed) {
            out += ", \"exception\": \"" + ExceptionText(test.exception) + "\"";
        } else if (test.end == ProgramRun::End::kExited) {
            out += ", \"exitCode\": " + std::to_string(test.exitCode);
        }
        out += ", \"seconds\": " + SecondsText(test.seconds) +
               ", \"linesReached\": " + std::to_string(test.linesReached) + "}";
    }
    // An empty list closes on the line that opened it, giving "[]".
    out += tests.empty() ? "],\n" : "\n  ],\n";
    return out;
}

std::string NoCode(const std::vector<NoCodeFile>& files) {
    std::string out = "  \"noCode\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const NoCodeFile& file = files[i];
        out += i == 0 ? "\n" : ",\n";
        // Both forms of the name are given: "path" for display, such as src/calc.cpp, and
        // "fileName" as the file's own path, such as .\src\calc.cpp.
        out += "    {\"path\": " + Quoted(file.displayPath) + ", \"fileName\": " + Quoted(file.path) +
               ", \"reason\": \"" + NoCodeReasonName(file.reason) + "\", \"lines\": [";
        for (std::size_t j = 0; j < file.lines.size(); ++j) {
            out += (j == 0 ? "" : ", ") + std::to_string(file.lines[j]);
        }
        out += "]}";
    }
    out += files.empty() ? "],\n" : "\n  ],\n";
    return out;
}

}  // namespace

std::string FormatJson(const Report& report) {
    std::string out = "{\n  \"run\": " + Quoted(report.runId) + ",\n";
    out += "  \"onePerBlock\": " + std::string(report.onePerBlock ? "true" : "false") + ",\n";
    // Tests are written only along with a program, and no "tests" key appears when there are none.
    if (report.program) out += Program(*report.program) + (report.tests.empty() ? std::string() : Tests(report.tests));
    out += "  \"totals\": {" + Totals(report.totals) + "},\n";
    out += "  \"files\": [";
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const FileReport& file = report.files[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"path\": " + Quoted(file.displayPath) + ", \"fileName\": " + Quoted(file.path) + ", " +
               Totals(file.totals) + ",\n     \"hitLines\": [";
        bool first = true;
        for (const ReportLine& line : file.lines) {
            if (line.count == 0) continue;
            out += first ? "" : ", ";
            out += "{\"line\": " + std::to_string(line.line) + ", \"count\": " + std::to_string(line.count);
            // Which tests reached it, when there is more than the one.
            if (report.tests.size() > 1) {
                // Indexes from 0 become ids from 1: 0 and 3 are written as [1, 4].
                out += ", \"tests\": [";
                for (std::size_t t = 0; t < line.tests.size(); ++t)
                    out += (t == 0 ? "" : ", ") + std::to_string(line.tests[t] + 1);
                out += "]";
            }
            out += "}";
            first = false;
        }
        out += "],\n     \"notHitLines\": [";
        first = true;
        for (const ReportLine& line : file.lines) {
            if (line.count != 0) continue;
            out += first ? "" : ", ";
            out += std::to_string(line.line);
            first = false;
        }
        out += "]}";
    }
    out += report.files.empty() ? "],\n" : "\n  ],\n";
    // With a program the key is there even when the list is empty; without one it is absent.
    if (report.program) out += NoCode(report.noCode);
    out += "  \"foreignRuns\": [";
    for (std::size_t i = 0; i < report.foreignRuns.size(); ++i) {
        out += i == 0 ? "" : ", ";
        out += "{\"run\": " + Quoted(report.foreignRuns[i].runId) +
               ", \"messages\": " + std::to_string(report.foreignRuns[i].messages) + "}";
    }
    out += "],\n  \"moreForeignMessages\": " + std::to_string(report.moreForeignMessages) + ",\n";
    out += "  \"unknownMessages\": " + std::to_string(report.unknownMessages) + ",\n";
    out += "  \"logs\": [";
    for (std::size_t i = 0; i < report.logs.size(); ++i) {
        const LogResult& log = report.logs[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"name\": " + Quoted(log.name) + ", \"encoding\": " + Quoted(LogEncodingName(log.encoding)) +
               ", \"messages\": " + std::to_string(log.messages) + ", \"foreign\": " + std::to_string(log.foreign) +
               ", \"cut\": " + (log.cut ? "true" : "false") + ", \"cutMessage\": " + Quoted(log.cutMessage) + "}";
    }
    // The last member: no comma follows, and the outer object is closed here.
    out += report.logs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace report
