// HitmapperCmd.exe: one run from the command line, for scripts and build servers. Progress goes to
// standard error (a bar on a console, plain lines otherwise), the last line is the summary. Never
// shows a window and never waits for input. Exit codes: 0 written, 1 bad arguments or a refused
// input, 2 the run failed.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "analysis/source_tree_pairing.h"
#include "cli/collect_command.h"
#include "cli/command_arguments.h"
#include "hitmapper_version.h"
#include "platform/arguments.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "report/cobertura_report.h"
#include "report/json_report.h"
#include "report/markdown_report.h"
#include "report/summary.h"
#include "run/comparer_command.h"
#include "run/report_files.h"
#include "run/run_session.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;

// The console's Ctrl+C and Ctrl+Break: the first stops the run or the report (no pair is handed out
// any more, those under way are given up, nothing is written); the second ends the program at once.
// The comparers a run started end with it. g_Control is told from the program's start; the run's
// own control once its session exists.
RunControl g_Control;
std::atomic<RunControl*> g_RunControl{nullptr};
std::atomic<int> g_Interrupts{0};

BOOL WINAPI OnConsoleControl(DWORD) {
    if (g_Interrupts++ > 0) platform::EndThisProgram(2);
    g_Control.Cancel();
    if (RunControl* run = g_RunControl.load()) run->Cancel();
    return TRUE;
}

// The run's control takes the interrupts while it exists, one that came before it included.
class StopOnInterrupt {
  public:
    explicit StopOnInterrupt(RunControl& control) {
        g_RunControl = &control;
        if (g_Control.Cancelled()) control.Cancel();
    }
    ~StopOnInterrupt() { g_RunControl = nullptr; }
};

constexpr char kStoppedText[] = "stopped before every pair was compared; nothing was written";

void PrintError(const std::string& text) {
    // One line, whatever the text holds.
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "HitmapperCmd: %s\n", line.c_str());
    std::fflush(stderr);
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Progress on standard error: a bar redrawn in place on a console, a line per tenth of the pairs
// otherwise.
class ProgressReport : public RunObserver {
  public:
    explicit ProgressReport(Clock::time_point start) : m_Start(start) {
        DWORD mode = 0;
        m_Console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    }

    void OnRunStarted(std::int32_t pairCount, unsigned) override { m_Total = pairCount; }
    void OnPairDone(const PairRecord& record) override {
        if (record.Applied()) Draw(++m_Done, m_Total);
    }

    void Draw(std::int32_t done, std::int32_t total) {
        if (m_Console) {
            Clock::time_point now = Clock::now();
            if (done != total && now - m_LastDrawn < std::chrono::milliseconds(100)) return;
            m_LastDrawn = now;
            constexpr int kWidth = 30;
            int filled = total == 0 ? kWidth : static_cast<int>(static_cast<long long>(done) * kWidth / total);
            std::string bar(static_cast<std::size_t>(filled), '#');
            bar.resize(kWidth, '-');
            std::fprintf(stderr, "\r[%s] %d/%d pairs, %.1f s", bar.c_str(), done, total, SecondsSince(m_Start));
            if (done == total) std::fputc('\n', stderr);
        } else {
            int tenth = total == 0 ? 10 : static_cast<int>(static_cast<long long>(done) * 10 / total);
            if (tenth == m_LastTenth) return;
            m_LastTenth = tenth;
            std::fprintf(stderr, "%d/%d pairs, %.1f s\n", done, total, SecondsSince(m_Start));
        }
        std::fflush(stderr);
    }

    // A bar left half drawn is ended before anything else is written.
    void EndLine() {
        if (m_Console) std::fputc('\n', stderr);
    }

  private:
    Clock::time_point m_Start;
    std::int32_t m_Total = 0;
    std::int32_t m_Done = 0;
    bool m_Console = false;
    Clock::time_point m_LastDrawn;
    int m_LastTenth = -1;
};

int Run(const std::vector<std::string>& arguments) {
    Clock::time_point start = Clock::now();
    RunRequest request;
    std::string message;
    switch (ParseCommandArguments(arguments, request, message)) {
        case ArgumentsResult::kHelp:
            std::fputs(kUsage, stdout);
            return kExitWritten;
        case ArgumentsResult::kVersion:
            std::printf("HitmapperCmd %s\n", kHitmapperVersion);
            return kExitWritten;
        case ArgumentsResult::kBad:
            PrintError(message + " (--help shows the usage)");
            return kExitRefused;
        case ArgumentsResult::kRun:
            break;
    }
    request.comparerPath = platform::ExecutableFolder() + kComparerFileName;
    RunSession session(std::move(request));
    StopOnInterrupt stop(session.Control());
    ProgressReport& progress = session.AddObserver<ProgressReport>(start);
    const RunResult result = session.Run();
    if (result.kind != RunResult::Kind::kWritten) {
        if (result.compared) progress.EndLine();
        PrintError(result.kind == RunResult::Kind::kStopped ? kStoppedText : result.status.message());
        return result.kind == RunResult::Kind::kRefused ? kExitRefused : kExitFailed;
    }
    for (const auto& [before, after] : result.renames) {
        std::fprintf(stderr, "HitmapperCmd: renamed: %s -> %s\n", before.c_str(), after.c_str());
    }
    if (result.hadInputs) {
        const InputCounts& inputs = result.end.inputs;
        std::fprintf(stderr,
                     "HitmapperCmd: input breakpoints: %d moved, %d kept unchanged, %d on deleted lines, %d dropped "
                     "(%d on changed lines, %d file deleted, %d file not compared, %d file name not matched)\n",
                     inputs.moved, inputs.unchanged, inputs.gone, inputs.Dropped(), inputs.droppedOnChangedLine,
                     inputs.droppedFileDeleted, inputs.droppedNotCompared, inputs.droppedNotMatched);
    }
    if (!result.traceRun.empty()) {
        std::fprintf(stderr, "HitmapperCmd: the new breakpoints are tracepoints of run %s\n", result.traceRun.c_str());
    }
    const RunTally& counts = result.counts;
    std::fprintf(stderr,
                 "HitmapperCmd: %d pairs, %d differing, %zu breakpoints (%d new, %d moved) written to %s in %.2f s\n",
                 counts.pairsApplied, counts.differingPairs, result.breakpointsWritten, counts.newBreakpoints,
                 counts.movedBreakpoints, result.outputFile.c_str(), SecondsSince(start));
    return kExitWritten;
}

constexpr int kReportWritten = 0;
constexpr int kReportRefused = 1;
constexpr int kReportFailed = 2;
constexpr int kReportBelowLimit = 3;

// HitmapperCmd report: the summary on standard output, the documents asked for, written whole or
// not at all.
int Report(const std::vector<std::string>& arguments) {
    ReportRequest request;
    std::string message;
    switch (ParseReportArguments(arguments, request, message)) {
        case ArgumentsResult::kHelp:
        case ArgumentsResult::kVersion:
            std::fputs(kUsage, stdout);
            return kReportWritten;
        case ArgumentsResult::kBad:
            PrintError(message + " (report --help shows the usage)");
            return kReportRefused;
        case ArgumentsResult::kRun:
            break;
    }
    const std::pair<const std::string*, const char*> documents[] = {
        {&request.html, "html"}, {&request.json, "json"}, {&request.cobertura, "cobertura"}, {&request.markdown, "md"}};
    // A document that cannot be written is found before any log is read.
    try {
        for (const auto& [path, kind] : documents) {
            if (!path->empty()) platform::CheckReplaceable(*path);
        }
    } catch (const platform::FileError& error) {
        PrintError(platform::ErrorText(error));
        return kReportFailed;
    }
    std::string sln = request.slnFolder.empty() ? std::string(".\\") : request.slnFolder;
    if (!EndsWithBackslash(sln)) sln += '\\';
    report::Report result;
    // Ctrl+C stops the report as it stops a run: the reading gives up within a piece of a log, and
    // nothing is written.
    const std::atomic<bool>& stop = g_Control.CancelFlag();
    const char* const stopped = "stopped before the report was made; nothing was written";
    Status status = MakeReportFromFiles(
        {request.breakpointFile, request.logs, sln, request.runId, request.files, request.exclude}, result, &stop);
    if (stop) {
        PrintError(stopped);
        return kReportFailed;
    }
    if (!status.ok()) {
        PrintError(status.message());
        return status.IsIoError() ? kReportFailed : kReportRefused;
    }
    // The page reads the sources; it is made before any document is written, so that a stop while
    // it is made leaves every document as it was.
    std::string page;
    if (!request.html.empty()) page = ReportPage(result, sln, &stop);
    if (stop) {
        PrintError(stopped);
        return kReportFailed;
    }
    try {
        if (!request.html.empty()) platform::WriteFileReplacing(request.html, page);
        if (!request.json.empty()) platform::WriteFileReplacing(request.json, report::FormatJson(result));
        if (!request.cobertura.empty()) {
            std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            platform::WriteFileReplacing(request.cobertura,
                                         report::FormatCobertura(result, platform::AnsiToUtf8(sln), now));
        }
        if (!request.markdown.empty()) platform::WriteFileReplacing(request.markdown, report::FormatMarkdown(result));
    } catch (const std::exception& error) {
        PrintError(platform::ErrorText(error));
        return kReportFailed;
    }
    std::fputs(report::FormatSummary(result).c_str(), stdout);
    std::fflush(stdout);
    if (request.failUnder && result.totals.lines > 0 &&
        100.0 * static_cast<double>(result.totals.hit) / static_cast<double>(result.totals.lines) <
            *request.failUnder) {
        PrintError("fewer of the changed lines were reached than --fail-under asks (" +
                   report::PercentText(result.totals) + "%)");
        return kReportBelowLimit;
    }
    return kReportWritten;
}

}  // namespace

int main() {
    // No system box for a failure either: a build server has nobody to click it away.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Ctrl+C counts even where the program was started in a group of its own, which ignores it; our
    // handler comes first, so that no Ctrl+C meets the default one (which ends the program, under
    // Wine with code 0, as if it had succeeded).
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    SetConsoleCtrlHandler(nullptr, FALSE);
    try {
        std::vector<std::string> arguments = platform::CommandLineArguments();
        if (!arguments.empty() && arguments[0] == "report") {
            return Report(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        }
        if (!arguments.empty() && arguments[0] == "collect") {
            return RunCollectCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        }
        return Run(arguments);
    } catch (const std::exception& error) {
        PrintError(platform::ErrorText(error));
        return kExitFailed;
    }
}
