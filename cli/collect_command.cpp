/*
 * Turns the fields of a command line into an exit code and, on the way, the report's documents.
 * The breakpoint file becomes a manifest, its measured lines become the collector's request, and
 * the hits that come back are joined with the manifest into one report, from which the documents
 * and the summary are made. The manifest and the documents' paths are checked before the program
 * starts, so a bad one costs no run. The console handler shares only the two globals with this
 * path: it asks for a stop, and the command then goes on to write what was reached.
 */
#include "cli/collect_command.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "analysis/source_tree_pairing.h"
#include "cli/collect_report.h"
#include "cli/command_arguments.h"
#include "collect/collector.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "report/cobertura_report.h"
#include "report/json_report.h"
#include "report/markdown_report.h"
#include "report/summary.h"
#include "run/report_files.h"

namespace {

// At file scope because Windows passes a console handler nothing but the event's code, on a thread
// of its own.
collect::CollectControl g_CollectControl;
std::atomic<int> g_CollectInterrupts{0};

// Ctrl+C and Ctrl+Break: the first ends the program and lets the report of what it reached be
// written; the second ends HitmapperCmd at once.
BOOL WINAPI OnCollectControl(DWORD) {
    // The increment gives the count before this event: 0 for the first, which goes on to Stop, and
    // 1 for the second, which ends the process. Being atomic, it cannot give 0 to two events
    // handled at the same time.
    if (g_CollectInterrupts++ > 0) platform::EndThisProgram(kCollectFailed);
    g_CollectControl.Stop();
    // TRUE marks the event as handled. With FALSE the system would ask the next handler, and the
    // default one ends the process before the report is written.
    return TRUE;
}

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    // GetConsoleMode fails on a file or a pipe, so its success is the answer and the mode itself
    // is not used.
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

void PrintCollectError(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        // Keeps an error on one line behind its prefix; "\r\n" becomes two spaces.
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "HitmapperCmd: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

int RunCollectCommand(const std::vector<std::string>& arguments) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    CollectCommand command;
    std::string message;
    switch (ParseCollectArguments(arguments, command, message)) {
        case ArgumentsResult::kHelp:
        case ArgumentsResult::kVersion:
            std::fputs(kUsage, stdout);
            return kCollectWritten;
        case ArgumentsResult::kBad:
            PrintCollectError(message + " (collect --help shows the usage)");
            return kCollectRefused;
        case ArgumentsResult::kRun:
            break;
    }
    // An empty folder means the current one. The report keeps this form, while the collector gets
    // the full path made from it.
    const std::string sln = WithTrailingBackslash(command.slnFolder.empty() ? std::string(".\\") : command.slnFolder);
    ReportFiles files{command.breakpointFile, {}, sln, {}, {}, {}};
    report::Manifest manifest;
    const Status read = ReadReportManifest(files, manifest);
    if (!read.ok()) {
        PrintCollectError(read.message());
        // A file that could not be read ends with 2, one with the wrong content with 1.
        return read.IsIoError() ? kCollectFailed : kCollectRefused;
    }
    // A document that cannot be written is found before the program runs.
    const std::string* const documents[] = {&command.html, &command.json, &command.cobertura, &command.markdown};
    try {
        for (const std::string* path : documents) {
            if (!path->empty()) platform::CheckReplaceable(*path);
        }
    } catch (const platform::FileError& error) {
        PrintCollectError(platform::ErrorText(error));
        return kCollectFailed;
    }

    // Used both for the lines to collect and for the report, so that the two cover the same files.
    const report::MeasuredFile measured = MeasuredFilesOf(files);
    collect::CollectRequest request;
    request.program = command.program;
    request.arguments = command.arguments;
    request.lines = CollectorLines(report::MeasuredLines(manifest, std::nullopt, measured));
    request.slnFolder = WithTrailingBackslash(platform::FullPath(sln));
    request.count = command.count;
    request.maxHits = command.maxHits;
    request.timeoutSeconds = command.timeoutSeconds;

    // Handlers are asked last first: this one answers while the program runs.
    SetConsoleCtrlHandler(OnCollectControl, TRUE);
    collect::CollectResult result;
    if (command.eachTest) {
        // Tests done of all, as a build's progress line, where someone watches the console.
        const bool console = IsConsole(STD_ERROR_HANDLE);
        auto progress = [console](std::size_t done, std::size_t all) {
            if (!console) return;
            std::fprintf(stderr, "\r[%zu/%zu] tests done", done, all);
            // The carriage return rewrites one line; only the last count ends it, so that the
            // summary starts on a line of its own.
            if (done == all) std::fputc('\n', stderr);
            std::fflush(stderr);
        };
        // Zero jobs means one for each hardware thread. hardware_concurrency may give 0 when it
        // cannot tell, hence the minimum of 1.
        const unsigned jobs = command.jobs != 0 ? command.jobs : std::max(1u, std::thread::hardware_concurrency());
        std::string refusal;
        result = collect::CollectEachTest(request, jobs, g_CollectControl, progress, refusal);
        // The text is the signal: when it is filled, the result is not looked at.
        if (!refusal.empty()) {
            PrintCollectError(refusal + "; nothing was run or written");
            return kCollectRefused;
        }
    } else {
        result = collect::Collect(request, g_CollectControl);
    }
    // Taken before the report is made, so it covers parsing, reading the manifest and the run, but
    // not the writing.
    const double collectorSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result.end == collect::ProgramEnd::kNotStarted) {
        PrintCollectError("the program could not be started: " + command.program +
                          (result.startError.empty() ? std::string() : " (" + result.startError + ")") +
                          "; nothing was written");
        return kCollectFailed;
    }

    report::CollectedHits hits =
        HitsOfCollection(request.lines, result, platform::AnsiToUtf8(CommandText(command.program, command.arguments)),
                         platform::AnsiToUtf8, g_CollectControl.Stopped());
    hits.program.count = command.count;
    hits.program.maxHits = command.maxHits;
    hits.program.collectorSeconds = collectorSeconds;
    report::Report made = report::MakeCollectedReport(manifest, hits, std::nullopt, measured);
    NameSourcesNotRead(made, sln);
    try {
        // The documents are written one after another: if the Markdown fails, those before it
        // stay, and the command ends with 2 without a summary.
        if (!command.html.empty()) platform::WriteFileReplacing(command.html, ReportPage(made, sln));
        if (!command.json.empty()) platform::WriteFileReplacing(command.json, report::FormatJson(made));
        if (!command.cobertura.empty()) {
            // The system clock, since the steady clock used for the duration has no calendar date.
            std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            platform::WriteFileReplacing(command.cobertura,
                                         report::FormatCobertura(made, platform::AnsiToUtf8(sln), now));
        }
        if (!command.markdown.empty()) platform::WriteFileReplacing(command.markdown, report::FormatMarkdown(made));
    } catch (const std::exception& error) {
        PrintCollectError(platform::ErrorText(error));
        return kCollectFailed;
    }
    std::string summary = report::FormatSummary(made);
    std::string written;
    for (const std::string* path : documents) {
        if (!path->empty()) written += (written.empty() ? "" : ", ") + platform::AnsiToUtf8(*path);
    }
    if (!written.empty()) summary += "Written: " + written + ".\n";
    std::fputs(summary.c_str(), stderr);
    // Lines were measured but none has code in the program: no share can pass a gate.
    const bool nothingMeasured = !request.lines.empty() && made.totals.lines == 0;
    // Without --fail-under this is false even when nothing was measured. With it, 0 of 0 lines
    // counts as below whatever the share asked for.
    const bool below = command.failUnder && (report::BelowGate(made.totals, *command.failUnder) || nothingMeasured);
    // Read once, so that the exit code and the message below agree.
    const bool stopped = g_CollectControl.Stopped();
    const int code = CollectExitCode(result, !request.lines.empty(), below, stopped);
    // Asked first because a stopped run ends with 2 as well, and would otherwise be reported as
    // lacking debug information. The gate's messages go by below, not by the code, so a failed
    // program that ends with 4 still gets them.
    if (stopped) {
        PrintCollectError("stopped: the program was ended; the report shows what it reached");
    } else if (code == kCollectFailed) {
        PrintCollectError("no debug information of the program lists a measured file");
    } else if (below && nothingMeasured) {
        PrintCollectError("none of the " + std::to_string(request.lines.size()) +
                          " changed lines has code in the program, so --fail-under cannot be met");
    } else if (below) {
        PrintCollectError("fewer of the changed lines were reached than --fail-under asks (" +
                          report::PercentText(made.totals) + "%)");
    }
    std::fflush(stderr);
    return code;
}
