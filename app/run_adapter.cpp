// The dialog's adapter to its run session: the outputs that show the run (the status window's
// texts, the run log's lines), the comparer program's replies and options, and the result line.
// The run's threads only post to the dialog's windows and write the log; everything else happens
// here, on the dialog's thread.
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

}  // namespace

CHitmapperDlg::CHitmapperDlg(HWND)
    : platform::Dialog(IDD_MAIN), m_StatusDialog(), m_ComparerPath(platform::ExecutableFolder() + kComparerFileName) {
    m_hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

// Nothing of a run outlives the dialog: its threads and comparers have ended before the members
// they report to go away.
CHitmapperDlg::~CHitmapperDlg() {
    m_Report.reset();
    CancelRun();
    DestroyWindow();
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

void CHitmapperDlg::StartRun() {
    HWND status = m_StatusDialog.Handle();
    if (m_Run->Request().mode == ComparisonMode::kBuiltIn) {
        m_Run->AddObserver<BuiltInRunLog>();
        m_Run->AddObserver<BuiltInProgress>(status);
    } else {
        m_Run->AddObserver<ExternalRunLog>(status);
        HWND self = Handle();
        m_Run->ReplyTo(reinterpret_cast<std::intptr_t>(self),
                       [self](const RunControl& control) { return ReadDialogOptions(self, control); });
    }
    if (m_Run->Request().follow) {
        m_Run->OnRename([](const std::string& before, const std::string& after) {
            WriteLog("renamed: " + before + " -> " + after);
        });
    }
    m_Run->WhenEnded([self = Handle(), run = m_Run->Id()] { PostMessageA(self, kMainRunEnded, run, 0); });
    if (!m_Run->StartComparing()) EndRunWithError(kThreadNotStarted);
}

// The start message of this dialog's own run starts it; anything else on this number is a comparer's
// completion and goes to the run with the comparer's other replies.
void CHitmapperDlg::OnAdvanceRun(WPARAM wParam, LPARAM lParam) {
    if (wParam == kRunStartTag && m_Run && static_cast<std::uint32_t>(lParam) == m_Run->Id() && m_Run->Planned() &&
        !m_Run->Comparing()) {
        StartRun();
        return;
    }
    OnComparerReply(kMainAdvanceRun, wParam, lParam);
}

// Until its run has started, whatever a comparer posts belongs to an earlier run and is dropped.
void CHitmapperDlg::OnComparerReply(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_Run && m_Run->Comparing() && m_Run->Request().mode == ComparisonMode::kExternal) {
        m_Run->Mailbox().Deliver(message, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam));
    }
}

LRESULT CHitmapperDlg::OnReadOptions() {
    return PackOptions(ReadComparisonOptions().values);
}

void CHitmapperDlg::OnRunEnded(WPARAM run) {
    if (!m_Run || run != m_Run->Id() || !m_Run->Comparing()) return;  // a run that has already ended
    ShowRunResult(m_Run->Finish());
}

void CHitmapperDlg::AbortRun() {
    if (!m_Run) return;
    if (m_Run->Comparing() && m_Run->Request().mode == ComparisonMode::kBuiltIn) {
        WriteLog("built-in comparison: abort");
    }
    m_Run->Control().Stop();
}

// Nothing of the run goes on: its comparers (those that completed but linger too) are ended, and
// the log holds every line.
void CHitmapperDlg::CancelRun() {
    if (!m_Run) return;
    m_Run.reset();
    FlushLog();
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::ShowRunResult(const RunResult& result) {
    m_Run.reset();
    FlushLog();
    if (result.kind == RunResult::Kind::kWritten) {
        m_LastOutputFile = result.outputFile;
        m_LastTraceRun = result.traceRun;
        // The run's own counts, as the command line gives them: breakpoints written as they were
        // are not counted as moved.
        const RunTally& counts = result.counts;
        const InputCounts& inputs = result.end.inputs;
        char text[4096];
        if (result.hadInputs) {
            std::snprintf(text, sizeof text, kResultWithInputsFormat, counts.newBreakpoints, counts.movedBreakpoints,
                          inputs.moved, inputs.unchanged, inputs.gone, inputs.Dropped(), result.outputFile.c_str());
        } else {
            std::snprintf(text, sizeof text, kResultFormat, counts.newBreakpoints, counts.movedBreakpoints,
                          result.outputFile.c_str());
        }
        SetItemText(IDC_MAIN_RESULT, text);
    }
    EnableInputs(true);
    m_StatusDialog.DestroyWindow();
    if (result.kind == RunResult::Kind::kWritten && result.end.givenUpPair != 0) {
        // The user gave up on this pair after an abort: the run ends as an abort does, without it,
        // and says so.
        char text[4096];
        std::snprintf(text, sizeof text, kPairLeftOut, result.givenUpBeforeFile.c_str(),
                      result.givenUpAfterFile.c_str());
        platform::ShowMessage(Handle(), text);
    } else if (result.kind == RunResult::Kind::kFailed && result.compared && result.end.kind != RunEnd::Kind::kFailed) {
        platform::ShowErrorText(Handle(), result.status.message());  // the file could not be written
    } else if (result.kind == RunResult::Kind::kFailed) {
        platform::ShowMessage(Handle(), result.status.message());
    }
}

void CHitmapperDlg::EndRunWithError(const std::string& text) {
    RunResult result;
    result.status = Status::IoError(text);  // a result fails until it is written
    ShowRunResult(result);
}

CHitmapperDlg::ComparisonOptions CHitmapperDlg::ReadComparisonOptions() {
    ComparisonOptions read;
    ExternalComparer::Options& values = read.values;
    values.values = {Selection(IDC_MAIN_WHITESPACE),
                     IsChecked(IDC_MAIN_IGNORE_CASE) ? 1 : 0,
                     IsChecked(IDC_MAIN_IGNORE_BLANK_LINES) ? 1 : 0,
                     IsChecked(IDC_MAIN_IGNORE_EOL) ? 1 : 0,
                     IsChecked(IDC_MAIN_IGNORE_COMMENTS) ? 1 : 0,
                     Selection(IDC_MAIN_ALGORITHM),
                     IsChecked(IDC_MAIN_INDENT_HEURISTIC) ? 1 : 0};
    values.ignoreCodePage = IsChecked(IDC_MAIN_IGNORE_CODE_PAGE);
    comparer::DiffOptions& options = read.options;
    // The white-space list means what its selected item says, as the comparer reads it.
    options.whitespace = comparer::WhitespaceFor(values.values[0], ListItemText(IDC_MAIN_WHITESPACE, values.values[0]));
    options.ignoreCase = values.values[1] == 1;
    options.ignoreBlankLines = values.values[2] == 1;
    options.ignoreEol = values.values[3] == 1;
    options.ignoreComments = values.values[4] == 1;
    options.algorithm = comparer::AlgorithmAt(values.values[5]);
    options.indentHeuristic = values.values[6] == 1;
    options.ignoreCodePage = values.ignoreCodePage;
    return read;
}
