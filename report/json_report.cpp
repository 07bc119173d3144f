#include "report/json_report.h"

#include "text/escape.h"

namespace report {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + text::Escape(text, text::EscapeFor::kJson) + "\"";
}

std::string Totals(const LineTotals& totals) {
    return "\"lines\": " + std::to_string(totals.lines) + ", \"hit\": " + std::to_string(totals.hit) +
           ", \"notHit\": " + std::to_string(totals.NotHit()) + ", \"percent\": " + PercentText(totals);
}

}  // namespace

std::string FormatJson(const Report& report) {
    std::string out = "{\n  \"run\": " + Quoted(report.runId) + ",\n";
    out += "  \"onePerBlock\": " + std::string(report.onePerBlock ? "true" : "false") + ",\n";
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
            out += "{\"line\": " + std::to_string(line.line) + ", \"count\": " + std::to_string(line.count) + "}";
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
    out += report.logs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace report
