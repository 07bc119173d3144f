#include "app/hitmapperdlg.h"

#include <cstdio>
#include <exception>

#include "app/resource.h"
#include "app/ui_texts.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/run_log.h"
#include "run/ui_texts.h"

std::int32_t g_PairIndex = 0;
std::int32_t g_PairCount = 0;

// The only place where a run advances. Every message, these included, goes on to the dialog's own
// handling afterwards.
LRESULT CHitmapperDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMainBeforeRange:
            OnBeforeRange(wParam, lParam);
            break;
        case kMainAfterRange:
            OnAfterRange(wParam, lParam);
            break;
        case kMainAdvanceRun:
            OnAdvanceRun(wParam, lParam);
            break;
        case kMainWorkerReport:
            OnWorkerReport();
            break;
        case kMainWorkerFailed:
            OnWorkerFailed();
            break;
        case kMainBuiltInRunEnded:
            OnBuiltInRunEnded(wParam);
            break;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<void*>(wParam));
            return 0;
        case WM_CLOSE:
            OnClose();
            break;
        default:
            break;
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
}

// Range messages carry 32-bit line numbers, taken as they are. Only a comparer of the pair under
// way can be talking.
void CHitmapperDlg::OnBeforeRange(WPARAM first, LPARAM last) {
    if (PairUnderWay() == 0) return;
    m_BeforeDiffRanges.push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)});
}

void CHitmapperDlg::OnAfterRange(WPARAM first, LPARAM last) {
    if (PairUnderWay() == 0) return;
    m_AfterDiffRanges.push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)});
}

std::int32_t CHitmapperDlg::PairUnderWay() const {
    return m_RunActive && m_RunStarted && g_PairIndex != m_CompletedPair ? g_PairIndex : 0;
}

void CHitmapperDlg::OnAdvanceRun(WPARAM wParam, LPARAM lParam) {
    if (!m_RunActive) {
        return;  // a late completion of a run that has already ended
    }
    bool startMessage = wParam == kRunStartTag;
    if (!m_RunStarted) {
        // Until its own start message, whatever completion arrives belongs to an earlier run.
        if (!startMessage || static_cast<std::uint32_t>(lParam) != m_RunId) return;
        m_RunStarted = true;
        Advance();
        return;
    }
    if (startMessage || PairUnderWay() == 0) {
        return;  // exactly one completion counts for each pair
    }
    CompletePair();
}

void CHitmapperDlg::CompletePair() {
    UpdateFileBreakpoints();
    m_CompletedPair = g_PairIndex;
    Advance();
}

void CHitmapperDlg::Advance() {
    if (g_PairIndex < g_PairCount && !m_Abort) {
        HandOutNextPair();
    } else {
        FinishRun(true);
    }
}

void CHitmapperDlg::OnWorkerReport() {
    if (!m_Worker) return;
    for (const WorkerReport& report : m_Worker->TakeReports()) {
        // Reports of another run, or of a pair whose completion has come, change nothing.
        if (!m_RunActive || report.run != m_RunId || report.pair != PairUnderWay()) continue;
        char text[2048];
        switch (report.kind) {
            case WorkerReport::Kind::kSameContent:
                CompletePair();  // equal bytes: what a comparer finding no block would report
                break;
            case WorkerReport::Kind::kExited:
                // Every message the comparer posted came before this report, and none was the completion.
                std::snprintf(text, sizeof text, kComparerFailed, report.code, GetBeforeFile(report.pair - 1).c_str(),
                              GetAfterFile(report.pair - 1).c_str());
                EndRunWithError(text);
                break;
            case WorkerReport::Kind::kNotStarted:
                std::snprintf(text, sizeof text, kComparerNotStarted, GetBeforeFile(report.pair - 1).c_str(),
                              GetAfterFile(report.pair - 1).c_str(), platform::SystemErrorText(report.code).c_str());
                EndRunWithError(text);
                break;
            case WorkerReport::Kind::kStopped:
                // The user gave up on this pair after an abort: the run ends as an abort does,
                // without it, and says so.
                std::snprintf(text, sizeof text, kPairLeftOut, GetBeforeFile(report.pair - 1).c_str(),
                              GetAfterFile(report.pair - 1).c_str());
                FinishRun(true);
                platform::ShowMessage(Handle(), text);
                break;
        }
    }
}

void CHitmapperDlg::SignalAbort() {
    if (m_Worker && PairUnderWay() != 0) m_Worker->StopNow(m_RunId, PairUnderWay());
}

void CHitmapperDlg::AbortRun() {
    m_Abort = true;
    if (m_BuiltInRun) {
        WriteLog("built-in comparison: abort");
        m_BuiltInRun->Stop();
    }
}

void CHitmapperDlg::OnWorkerFailed() {
    platform::ShowMessage(Handle(), kWorkerNotStarted);
}

// Nothing of the run goes on: its comparers (those that completed but linger too) are ended, the
// prefetch stops, and the log holds every line.
void CHitmapperDlg::StopRun() {
    m_RunActive = false;
    if (m_Worker) m_Worker->EndRun(m_RunId);
    m_Prefetch.reset();
    m_BuiltInRun.reset();
    FlushLog();
}

void CHitmapperDlg::CancelRun() {
    if (!m_RunActive) return;
    StopRun();
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::FinishRun(bool writeOutput) {
    StopRun();
    std::exception_ptr failure;
    if (writeOutput) {
        try {
            WriteBreakpointXML(m_OutputBreakpoints);
            char result[4096];
            std::snprintf(result, sizeof result, kResultFormat, m_NewBreakpoints,
                          static_cast<int>(m_OutputBreakpoints.size()) - m_NewBreakpoints,
                          ItemText(IDC_MAIN_OUTPUT_FILE).c_str());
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
