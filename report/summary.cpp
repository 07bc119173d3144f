/*
 * Turns a finished report into plain text by appending to one string, section by section, in a
 * fixed order. The heading with the totals is written for every report; each later section appears
 * only when the report has something for it, so a short summary means there was little to say.
 * What the collector adds about the program, its tests and lines without code hangs on
 * report.program being set. Nothing is measured here: the numbers come from the report, and this
 * code only adds them up, groups them and words them.
 */
#include "report/summary.h"

#include <map>
#include <utility>

#include "report/markdown_report.h"

namespace report {

namespace {

// Adds a plain "s" for any count but 1, so 0 gives "0 lines"; a noun with an irregular plural
// would not fit.
std::string Count(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// With 3 of 5 lines hit in three files the heading reads "3 of 5 changed lines reached (60.0%), 2
// not reached, in 3 files". The tests compare the text exactly, so a change of wording or section
// order has to be made there too.
std::string FormatSummary(const Report& report) {
    const LineTotals& totals = report.totals;
    std::string out = "Run " + report.runId + ": " + std::to_string(totals.hit) + " of " +
                      std::to_string(totals.lines) + " changed lines reached (" + PercentText(totals) + "%), " +
                      std::to_string(totals.NotHit()) + " not reached, in " + std::to_string(report.files.size()) +
                      (report.files.size() == 1 ? " file" : " files") + ".\n";
    if (report.program) {
        const ProgramRun& program = *report.program;
        // The last part has three cases: without count the run was one-shot; with count and a
        // maxHits above 0 the limit is named; with count and a maxHits of 0 every hit was counted.
        out += "Program " + program.command + " " + ProgramEndText(program) + "; it ran " +
               SecondsText(program.programSeconds) + " s under the collector (" + SecondsText(program.symbolSeconds) +
               " s of it loading debug information, " + std::to_string(program.breakpointStops) +
               (program.breakpointStops == 1 ? " stop" : " stops") + " at its breakpoints), " +
               SecondsText(program.collectorSeconds) + " s in all, " +
               (program.count ? program.maxHits > 0 ? "counting up to " + std::to_string(program.maxHits) + " hits"
                                                    : std::string("counting every hit")
                              : std::string("one-shot")) +
               ".\n";
        // Several tests: how many, and how they ended.
        if (report.tests.size() > 1) {
            std::map<std::string, std::size_t> results;
            for (const TestRun& test : report.tests) ++results[TestResultName(test)];
            out += "Tests: " + std::to_string(report.tests.size());
            // This list fixes the order of the results, which the map would sort by name. A result
            // name missing from it would be part of the total but not be named. The check with
            // count skips results no test had, so no "0 stopped" is printed.
            for (const char* result : {"passed", "failed", "crashed", "timedOut", "stopped", "ended"}) {
                if (results.count(result) != 0) out += ", " + std::to_string(results[result]) + " " + result;
            }
            out += ".\n";
        }
        // The lines left out, as counts: the documents list them.
        std::size_t withoutCode = 0, withoutCodeFiles = 0, notListed = 0, notListedFiles = 0;
        for (const NoCodeFile& file : report.noCode) {
            const bool atLine = file.reason == NoCodeReason::kNoCodeAtLine;
            (atLine ? withoutCode : notListed) += file.lines.size();
            ++(atLine ? withoutCodeFiles : notListedFiles);
        }
        if (withoutCode + notListed > 0) {
            std::string counts;
            if (withoutCode > 0) {
                counts += Count(withoutCode, "line") + " without code in " + Count(withoutCodeFiles, "file");
            }
            if (notListed > 0) {
                // The semicolon is needed only when the first half was written.
                counts += std::string(counts.empty() ? "" : "; ") + Count(notListed, "line") + " of " +
                          Count(notListedFiles, "file") + " no loaded module lists";
            }
            out += "Not measured: " + counts + ".\n";
        }
        for (const auto& [measured, files] : program.ambiguousFiles) {
            out += "Could be either of several files of a module, not measured: " + measured + " (";
            for (std::size_t i = 0; i < files.size(); ++i) out += (i == 0 ? "" : ", ") + files[i];
            out += ").\n";
        }
        // Pointers avoid copying the lists, and the table's order is the order of the output. Each
        // caption brings its own colon, so the first name needs only a space before it.
        const std::pair<const std::vector<std::string>*, const char*> lists[] = {
            {&program.endedWithProgram, "Still running when the program ended, ended with it:"},
            {&program.noDebugInformation, "Modules without usable debug information:"},
            {&program.optimised, "Optimised modules (their lines may map to no code or be merged):"},
            {&program.notSixtyFourBit, "Modules of 32-bit processes, not measured:"}};
        for (const auto& [names, caption] : lists) {
            if (names->empty()) continue;
            out += caption;
            for (std::size_t i = 0; i < names->size(); ++i) out += (i == 0 ? " " : ", ") + (*names)[i];
            out += ".\n";
        }
        if (program.systemModulesSkipped > 0) {
            out += "System modules, their debug information not read: " + std::to_string(program.systemModulesSkipped) +
                   ".\n";
        }
    }
    for (const LogResult& log : report.logs) {
        out += "Log " + log.name + " (" + LogEncodingName(log.encoding) + "): " + std::to_string(log.messages) +
               (log.messages == 1 ? " hit" : " hits") + " of the run";
        if (log.foreign > 0) {
            out += ", " + std::to_string(log.foreign) + (log.foreign == 1 ? " line" : " lines") + " of other runs";
        }
        out += ".";
        // A cut last line is mentioned even if it cost nothing; an empty cutMessage means that no
        // message was lost with it.
        if (log.cut) {
            out += " Its last line is cut off";
            if (!log.cutMessage.empty()) out += "; not counted: " + log.cutMessage;
            out += ".";
        }
        out += "\n";
    }
    // Either condition alone is enough: moreForeignMessages holds lines of runs that are not
    // listed by id.
    if (!report.foreignRuns.empty() || report.moreForeignMessages > 0) {
        out += "Lines of other runs, not counted:";
        for (std::size_t i = 0; i < report.foreignRuns.size(); ++i) {
            out += (i == 0 ? " " : ", ") + report.foreignRuns[i].runId + " (" +
                   std::to_string(report.foreignRuns[i].messages) + ")";
        }
        if (report.moreForeignMessages > 0) {
            // Continues the list after a comma, or opens it after a space when no run was listed:
            // "0badf00d (4), more runs (3)".
            out += std::string(report.foreignRuns.empty() ? " " : ", ") + "more runs (" +
                   std::to_string(report.moreForeignMessages) + ")";
        }
        out += ".\n";
    }
    if (report.unknownMessages > 0) {
        out +=
            "Hits naming no tracepoint of the breakpoint file, not counted: " + std::to_string(report.unknownMessages) +
            ".\n";
    }
    if (report.runChoice == RunChoice::kPlaced) {
        out +=
            "The breakpoint file does not record the run that wrote it: measured the run whose tracepoints all "
            "sit at their numbers.\n";
    }
    if (!report.otherRuns.empty()) {
        out += "Tracepoints of other runs in the breakpoint file, not measured:";
        for (std::size_t i = 0; i < report.otherRuns.size(); ++i) {
            out += (i == 0 ? " " : ", ") + report.otherRuns[i].runId + " (" +
                   std::to_string(report.otherRuns[i].tracepoints) + ")";
        }
        out += ".\n";
    }
    if (!report.otherCandidates.empty()) {
        out += "Other runs whose tracepoints also sit at their numbers (name one to report it instead):";
        // These ids are separated by spaces alone, unlike the lists with commas elsewhere.
        for (const std::string& run : report.otherCandidates) out += " " + run;
        out += ".\n";
    }
    const std::pair<LeftOutReason, const char*> leftOut[] = {
        {LeftOutReason::kNotCode,
         "Not measured, no language known as code (a --files pattern that names them "
         "measures them):"},
        {LeftOutReason::kByPattern, "Not measured, left out by --files or --exclude:"}};
    // Goes through all files left out once for each reason, so files of mixed reasons end up under
    // their own caption in the report's order. The text is gathered first because the caption may
    // be written only if some file matched.
    for (const auto& [reason, caption] : leftOut) {
        std::string files;
        for (const LeftOutFile& file : report.leftOut) {
            if (file.reason != reason) continue;
            files += (files.empty() ? " " : ", ") + file.displayPath + " (" + std::to_string(file.lines) +
                     (file.lines == 1 ? " line)" : " lines)");
        }
        if (!files.empty()) out += caption + files + ".\n";
    }
    if (!report.notRead.empty()) {
        out += "Sources outside the solution folder, not read:";
        for (std::size_t i = 0; i < report.notRead.size(); ++i) out += (i == 0 ? " " : ", ") + report.notRead[i];
        out += ".\n";
    }
    return out;
}

}  // namespace report
