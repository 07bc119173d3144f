// The dialog's adapter to the run engine: it hands the engine a plan and a comparer, and turns what
// the engine reports into the status window's texts, the run log's lines, the breakpoint file and
// the result line. The engine's threads only post to the dialog's windows and write the log;
// everything else happens here, on the dialog's thread.
#include "app/hitmapperdlg.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/resource.h"
#include "app/ui_texts.h"
#include "breakpoints/tracepoint.h"
#include "comparer/command_line.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/background_run.h"
#include "run/comparer_command.h"
#include "run/pair_comparers.h"
#include "run/run_log.h"
#include "run/run_outputs.h"
#include "run/ui_texts.h"

namespace {

// The options travel from the dialog's thread to a comparing thread packed into one message result.
LRESULT PackOptions(const ExternalComparer::Options& options) {
    const std::array<int, 7>& v = options.values;
    return static_cast<LRESULT>((v[0] + 1) | (v[5] + 1) << 3 | v[1] << 6 | v[2] << 7 | v[3] << 8 | v[4] << 9 |
                                v[6] << 10 | (options.ignoreCodePage ? 1 : 0) << 11);
}

ExternalComparer::Options UnpackOptions(DWORD_PTR packed) {
    auto bit = [packed](int shift) { return static_cast<int>((packed >> shift) & 1); };
    ExternalComparer::Options options;
    options.values = {static_cast<int>(packed & 7) - 1,        bit(6), bit(7), bit(8), bit(9),
                      static_cast<int>((packed >> 3) & 7) - 1, bit(10)};
    options.ignoreCodePage = bit(11) != 0;
    return options;
}

// Asks the dialog's thread for the options as its controls show them now. The dialog's thread may
// be waiting for this run to end (a close), so the question is asked again and again with a short
// time-out until it is answered or the run is cancelled.
std::optional<ExternalComparer::Options> ReadDialogOptions(HWND dialog, const RunControl& control) {
    for (;;) {
        DWORD_PTR packed = 0;
        if (SendMessageTimeoutA(dialog, kMainReadOptions, 0, 0, SMTO_NORMAL, 100, &packed) != 0) {
            return UnpackOptions(packed);
        }
        if (control.Cancelled() || !IsWindow(dialog)) return std::nullopt;
    }
}

// The comparer program's run, as the log has always told it: for each pair the hand-out and the
// status window told the pair's number.
class ExternalRunLog : public RunObserver {
  public:
    explicit ExternalRunLog(HWND status) : m_Status(status) {}
    void OnPairStarted(const PairTask& task) override {
        WriteLog("->ThreadFunc WM_APP + 1");
        PostAndLog(m_Status, kStatusPairStarted, static_cast<std::uintptr_t>(task.number),
                   "->m_StatusDialog WM_APP + 3");
    }

  private:
    HWND m_Status;
};

// The built-in comparison's lines: its start and its end.
class BuiltInRunLog : public RunObserver {
  public:
    void OnRunStarted(std::int32_t pairCount, unsigned threads) override {
        WriteLog("built-in comparison: " + std::to_string(pairCount) + " pairs on " + std::to_string(threads) +
                 " threads");
    }
    void OnRunEnded(const RunEnd& end) override {
        const char* how = end.kind == RunEnd::Kind::kFinished ? "done"
                          : end.kind == RunEnd::Kind::kFailed ? "failed"
                                                              : "stopped";
        WriteLog(std::string("built-in comparison: ") + how + " after " + std::to_string(end.pairsApplied) + " pairs");
    }
};

// The built-in comparison's progress: the pairs done, in steps of a two-hundredth, since a text for
// every pair would cost the system more than a pair of equal files takes to compare.
class BuiltInProgress : public RunObserver {
  public:
    explicit BuiltInProgress(HWND status) : m_Status(status) {}
    void OnRunStarted(std::int32_t pairCount, unsigned) override {
        m_Total = pairCount;
        m_Step = std::max<std::int32_t>(1, pairCount / 200);
    }
    void OnPairDone(const PairRecord& record) override {
        if (!record.Applied()) return;
        ++m_Done;
        if (m_Done % m_Step == 0 || m_Done == m_Total) {
            PostMessageA(m_Status, kStatusPairStarted, static_cast<WPARAM>(m_Done), 0);
        }
    }

  private:
    HWND m_Status;
    std::int32_t m_Total = 0;
    std::int32_t m_Step = 1;
    std::int32_t m_Done = 0;
};

// Follow mode: the files paired with a file of another name or folder, a line each.
class RenameLog : public RunObserver {
  public:
    void OnPairDone(const PairRecord& record) override {
        if (record.Renamed()) WriteLog("renamed: " + record.beforePath + " -> " + record.afterPath);
    }
};

// Tells the dialog that the run has ended, after every other output has been told.
class EndNotice : public RunObserver {
  public:
    EndNotice(HWND dialog, std::uint32_t run) : m_Dialog(dialog), m_Run(run) {}
    void OnRunEnded(const RunEnd&) override { PostMessageA(m_Dialog, kMainRunEnded, m_Run, 0); }

  private:
    HWND m_Dialog;
    std::uint32_t m_Run;
};

}  // namespace

// The outputs of one run and the run itself, which is destroyed (cancelled and waited for) first.
struct CHitmapperDlg::ActiveRun {
    ActiveRun(HWND dialog, HWND status, std::uint32_t run, bool builtIn, bool follow)
        : builtIn(builtIn), externalLog(status), progress(status), notice(dialog, run) {
        if (builtIn) {
            observers.Add(builtInLog);
            observers.Add(progress);
        } else {
            observers.Add(externalLog);
        }
        if (follow) observers.Add(renameLog);
        observers.Add(breakpoints);
        observers.Add(tally);
        observers.Add(notice);
    }

    bool builtIn;
    ReplyMailbox mailbox;
    ExternalRunLog externalLog;
    BuiltInRunLog builtInLog;
    BuiltInProgress progress;
    RenameLog renameLog;
    BreakpointCollector breakpoints;
    RunTally tally;
    EndNotice notice;
    RunObservers observers;
    FilePairs pairs;         // of the plan, for the message that names a pair left out
    bool hadInputs = false;  // the run had an input file
    InputCounts inputs;      // once the run has ended
    std::unique_ptr<BackgroundRun> run;
};

// Defined here, where the run's outputs are known.
CHitmapperDlg::CHitmapperDlg(HWND)
    : platform::Dialog(IDD_MAIN), m_StatusDialog(), m_ComparerPath(platform::ExecutableFolder() + kComparerFileName) {
    m_hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

// Nothing of a run outlives the dialog: its threads and comparers have ended before the members
// they report to go away.
CHitmapperDlg::~CHitmapperDlg() {
    m_Report.reset();
    m_Loading.reset();
    CancelRun();
    DestroyWindow();
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

void CHitmapperDlg::StartRun(RunPlan plan, bool builtIn) {
    auto active = std::make_unique<ActiveRun>(Handle(), m_StatusDialog.Handle(), m_RunId, builtIn, plan.follow);
    active->pairs = plan.pairs;
    active->hadInputs = !ItemText(IDC_MAIN_INPUT_FILE).empty();
    if (IsChecked(IDC_MAIN_TRACE)) active->breakpoints.TraceAs(NewRunId(), plan.switches.onePerBlock);
    std::unique_ptr<PairComparer> comparer;
    if (builtIn) {
        comparer = std::make_unique<BuiltInComparer>(ReadDiffOptions());
    } else {
        HWND self = Handle();
        comparer = std::make_unique<ExternalComparer>(
            m_ComparerPath, [self](const RunControl& control) { return ReadDialogOptions(self, control); },
            reinterpret_cast<std::intptr_t>(self), active->mailbox);
    }
    active->run = std::make_unique<BackgroundRun>(std::move(plan), std::move(comparer), active->observers);
    if (!active->run->Started()) {
        EndRunWithError(kThreadNotStarted);
        return;
    }
    m_Run = std::move(active);
}

// The start message of this dialog's own run starts it; anything else on this number is a comparer's
// completion and goes to the run with the comparer's other replies.
void CHitmapperDlg::OnAdvanceRun(WPARAM wParam, LPARAM lParam) {
    if (wParam == kRunStartTag && static_cast<std::uint32_t>(lParam) == m_RunId && m_RunActive && m_PendingPlan) {
        std::unique_ptr<RunPlan> plan = std::move(m_PendingPlan);
        StartRun(std::move(*plan), false);
        return;
    }
    OnComparerReply(kMainAdvanceRun, wParam, lParam);
}

// Until its run has started, whatever a comparer posts belongs to an earlier run and is dropped.
void CHitmapperDlg::OnComparerReply(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_RunActive && m_Run && !m_Run->builtIn) {
        m_Run->mailbox.Deliver(message, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam));
    }
}

LRESULT CHitmapperDlg::OnReadOptions() {
    return PackOptions({{GetWhitespaceMode(), GetIgnoreCase(), GetIgnoreBlankLines(), GetIgnoreEol(),
                         GetIgnoreComments(), GetDiffAlgorithm(), GetIndentHeuristic()},
                        IsChecked(IDC_MAIN_IGNORE_CODE_PAGE)});
}

void CHitmapperDlg::OnRunEnded(WPARAM run) {
    if (!m_RunActive || !m_Run || run != m_RunId) return;  // a run that has already ended
    const RunEnd end = m_Run->run->Wait();
    m_Run->inputs = end.inputs;
    switch (end.kind) {
        case RunEnd::Kind::kFinished:
            FinishRun(true);
            break;
        case RunEnd::Kind::kStopped:
            if (end.givenUpPair == 0) {
                FinishRun(true);
            } else {
                // The user gave up on this pair after an abort: the run ends as an abort does,
                // without it, and says so.
                char text[4096];
                std::snprintf(text, sizeof text, kPairLeftOut, m_Run->pairs.beforeFiles[end.givenUpIndex].c_str(),
                              m_Run->pairs.afterFiles[end.givenUpIndex].c_str());
                FinishRun(true);
                platform::ShowMessage(Handle(), text);
            }
            break;
        case RunEnd::Kind::kFailed:
            EndRunWithError(end.failure);
            break;
        case RunEnd::Kind::kCancelled:
            FinishRun(false);
            break;
    }
}

std::int32_t CHitmapperDlg::PairUnderWay() const {
    return m_RunActive && m_Run && !m_Run->builtIn ? m_Run->run->Control().PairUnderWay() : 0;
}

void CHitmapperDlg::SignalAbort() {
    std::int32_t pair = PairUnderWay();
    if (pair != 0) m_Run->run->Control().GiveUpPair(pair);
}

void CHitmapperDlg::AbortRun() {
    m_Abort = true;
    StopInputsLoad();
    if (!m_Run) return;
    if (m_Run->builtIn) WriteLog("built-in comparison: abort");
    m_Run->run->Control().Stop();
}

// Nothing of the run goes on: its comparers (those that completed but linger too) are ended, and
// the log holds every line.
void CHitmapperDlg::StopRun() {
    m_RunActive = false;
    m_Loading.reset();
    m_PendingPlan.reset();
    m_Run.reset();
    FlushLog();
}

void CHitmapperDlg::CancelRun() {
    if (!m_RunActive) return;
    StopRun();
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::FinishRun(bool writeOutput) {
    std::int32_t newBreakpoints = 0;
    std::int32_t movedBreakpoints = 0;
    bool hadInputs = false;
    InputCounts inputs;
    std::string traceRun;
    if (writeOutput && m_Run) {
        traceRun = m_Run->breakpoints.TraceRun();
        m_OutputBreakpoints = m_Run->breakpoints.TakeBreakpoints();
        // The run's own counts, as the command line gives them: breakpoints written as they were
        // are not counted as moved.
        newBreakpoints = m_Run->tally.newBreakpoints;
        movedBreakpoints = m_Run->tally.movedBreakpoints;
        hadInputs = m_Run->hadInputs;
        inputs = m_Run->inputs;
    } else if (writeOutput) {
        m_OutputBreakpoints.clear();  // a run without pairs to compare
    }
    StopRun();
    std::exception_ptr failure;
    if (writeOutput) {
        try {
            WriteBreakpointXML(m_OutputBreakpoints, traceRun);
            m_LastOutputFile = ItemText(IDC_MAIN_OUTPUT_FILE);
            m_LastTraceRun = traceRun;
            char result[4096];
            if (hadInputs) {
                std::snprintf(result, sizeof result, kResultWithInputsFormat, newBreakpoints, movedBreakpoints,
                              inputs.moved,
                              inputs.unchanged, inputs.gone, inputs.Dropped(), ItemText(IDC_MAIN_OUTPUT_FILE).c_str());
            } else {
                std::snprintf(result, sizeof result, kResultFormat, newBreakpoints, movedBreakpoints,
                              ItemText(IDC_MAIN_OUTPUT_FILE).c_str());
            }
            SetItemText(IDC_MAIN_RESULT, result);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
    }
    EnableInputs(true);
    m_StatusDialog.DestroyWindow();
    if (failure) {
        std::rethrow_exception(failure);  // reported by the window procedure's error report
    }
}

void CHitmapperDlg::EndRunWithError(const std::string& text) {
    FinishRun(false);
    platform::ShowMessage(Handle(), text);
}

comparer::DiffOptions CHitmapperDlg::ReadDiffOptions() {
    comparer::DiffOptions options;
    // The white-space list means what its selected item says, as the comparer reads it.
    std::int32_t position = GetWhitespaceMode();
    std::optional<std::string> itemText;
    if (position >= 0) {
        LRESULT length = SendMessageA(Item(IDC_MAIN_WHITESPACE), CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
        if (length != CB_ERR) {
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            LRESULT copied = SendMessageA(Item(IDC_MAIN_WHITESPACE), CB_GETLBTEXT, static_cast<WPARAM>(position),
                                          reinterpret_cast<LPARAM>(text.data()));
            if (copied != CB_ERR) {
                text.resize(static_cast<std::size_t>(copied));
                itemText = text;
            }
        }
    }
    options.whitespace = comparer::WhitespaceFor(position, itemText);
    options.ignoreCase = GetIgnoreCase() == 1;
    options.ignoreBlankLines = GetIgnoreBlankLines() == 1;
    options.ignoreEol = GetIgnoreEol() == 1;
    options.ignoreComments = GetIgnoreComments() == 1;
    options.algorithm = comparer::AlgorithmAt(GetDiffAlgorithm());
    options.indentHeuristic = GetIndentHeuristic() == 1;
    options.ignoreCodePage = IsChecked(IDC_MAIN_IGNORE_CODE_PAGE);
    return options;
}

std::int32_t CHitmapperDlg::GetWhitespaceMode() {
    return Selection(IDC_MAIN_WHITESPACE);
}
std::int32_t CHitmapperDlg::GetIgnoreCase() {
    return IsChecked(IDC_MAIN_IGNORE_CASE) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreBlankLines() {
    return IsChecked(IDC_MAIN_IGNORE_BLANK_LINES) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreEol() {
    return IsChecked(IDC_MAIN_IGNORE_EOL) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreComments() {
    return IsChecked(IDC_MAIN_IGNORE_COMMENTS) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetDiffAlgorithm() {
    return Selection(IDC_MAIN_ALGORITHM);
}
std::int32_t CHitmapperDlg::GetIndentHeuristic() {
    return IsChecked(IDC_MAIN_INDENT_HEURISTIC) ? 1 : 0;
}
