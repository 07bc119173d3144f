// HitmapperCmd.exe: one run from the command line, for scripts and build servers. Progress goes to
// standard error (a bar on a console, plain lines otherwise), the last line is the summary. Never
// shows a window and never waits for input. Exit codes: 0 written, 1 bad arguments or a refused
// input, 2 the run failed.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "analysis/source_tree_listing.h"
#include "breakpoints/breakpoint_file.h"
#include "cli/command_arguments.h"
#include "hitmapper_version.h"
#include "platform/arguments.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "run/comparer_command.h"
#include "run/pair_comparers.h"
#include "run/run_engine.h"
#include "run/run_outputs.h"
#include "run/run_request.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitRefused = 1;
constexpr int kExitFailed = 2;

// The run's control, for the console's Ctrl+C and Ctrl+Break: the first stops the run (no pair is
// handed out any more, those under way are given up, nothing is written); the second ends the
// program at once. The comparers it started end with it.
RunControl g_Control;
std::atomic<int> g_Interrupts{0};

BOOL WINAPI OnConsoleControl(DWORD) {
    if (g_Interrupts++ > 0) TerminateProcess(GetCurrentProcess(), 2);
    g_Control.Cancel();
    return TRUE;
}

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

    std::string refusal = CheckRunRequest(request);
    if (!refusal.empty()) {
        PrintError(refusal);
        return kExitRefused;
    }
    try {
        CheckOutputFile(request.outputFile);
    } catch (const platform::FileError& error) {
        PrintError(platform::ErrorText(error));
        return kExitFailed;
    }
    RunInputs inputs;
    bool ioError = false;
    refusal = LoadRunInputs(request, inputs, &ioError);
    if (!refusal.empty()) {
        PrintError(refusal);
        return ioError ? kExitFailed : kExitRefused;
    }
    RunPlan plan = MakeRunPlan(request, std::move(inputs));

    std::unique_ptr<PairComparer> comparer;
    if (request.mode == ComparisonMode::kBuiltIn) {
        comparer = std::make_unique<BuiltInComparer>(request.options);
    } else {
        comparer = std::make_unique<ExternalComparer>(
            request.comparerPath,
            ExternalComparer::Options{ComparerOptionValues(request.options), request.options.ignoreCodePage});
    }
    ProgressReport progress(start);
    BreakpointCollector breakpoints;
    RunTally tally;
    RunObservers observers{&progress, &breakpoints, &tally};
    RunEnd end = CompareAndUpdate(plan, *comparer, observers, g_Control);
    comparer.reset();  // comparers that completed and stayed end with the run
    switch (end.kind) {
        case RunEnd::Kind::kFinished:
            break;
        case RunEnd::Kind::kFailed:
            progress.EndLine();
            PrintError(end.failure);
            return kExitFailed;
        case RunEnd::Kind::kStopped:
        case RunEnd::Kind::kCancelled:
            progress.EndLine();
            PrintError("stopped before every pair was compared; nothing was written");
            return kExitFailed;
    }
    if (g_Control.Cancelled()) {
        PrintError("stopped before every pair was compared; nothing was written");
        return kExitFailed;
    }
    try {
        WriteBreakpointXML(request.outputFile, breakpoints.Breakpoints());
    } catch (const std::exception& error) {
        PrintError(platform::ErrorText(error));
        return kExitFailed;
    }
    std::fprintf(stderr,
                 "HitmapperCmd: %d pairs, %d differing, %zu breakpoints (%d new, %d moved) written to %s in %.2f s\n",
                 tally.pairsApplied, tally.differingPairs, breakpoints.Breakpoints().size(), tally.newBreakpoints,
                 tally.movedBreakpoints, request.outputFile.c_str(), SecondsSince(start));
    return kExitWritten;
}

}  // namespace

int main() {
    // No system box for a failure either: a build server has nobody to click it away.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Ctrl+C counts even where the program was started in a group of its own, which ignores it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    try {
        return Run(platform::CommandLineArguments());
    } catch (const std::exception& error) {
        PrintError(platform::ErrorText(error));
        return kExitFailed;
    }
}
