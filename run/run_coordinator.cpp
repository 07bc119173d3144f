#include "app/hitmapperdlg.h"

#include <cstdio>
#include <exception>

#include "platform/file.h"
#include "platform/message_box.h"
#include "run/messages.h"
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
            OnAdvanceRun();
            break;
        case kMainComparerExited:
            OnComparerExited(static_cast<std::int32_t>(wParam), static_cast<unsigned long>(lParam));
            break;
        case kMainComparerNotStarted:
            OnComparerNotStarted(static_cast<std::int32_t>(wParam), static_cast<unsigned long>(lParam));
            break;
        case kMainComparerStopped:
            OnComparerStopped(static_cast<std::int32_t>(wParam));
            break;
        case WM_CLOSE:
            OnClose();
            break;
        default:
            break;
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
}

// Range messages carry 32-bit line numbers, taken as they are.
void CHitmapperDlg::OnBeforeRange(WPARAM first, LPARAM last) {
    m_BeforeDiffRanges.push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)});
}

void CHitmapperDlg::OnAfterRange(WPARAM first, LPARAM last) {
    m_AfterDiffRanges.push_back({static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)});
}

void CHitmapperDlg::OnAdvanceRun() {
    if (!m_RunActive) {
        return;  // a late completion of a run that has already ended
    }
    if (g_PairIndex != 0) {
        UpdateFileBreakpoints();
        m_CompletedPair = g_PairIndex;
    }
    if (g_PairIndex < g_PairCount && !m_Abort) {
        PostThreadAndLog(m_ThreadId, kWorkerNextPair, "->ThreadFunc WM_APP + 1");
    } else {
        FinishRun(true);
    }
}

void CHitmapperDlg::OnComparerExited(std::int32_t pair, unsigned long exitCode) {
    if (!m_RunActive || pair == m_CompletedPair) {
        return;  // the comparer reported its completion before it ended
    }
    // Every message the comparer posted came before this one, and none was the completion.
    char text[2048];
    std::snprintf(text, sizeof text, kComparerFailed, exitCode, GetBeforeFile(pair - 1).c_str(),
                  GetAfterFile(pair - 1).c_str());
    EndRunWithError(text);
}

void CHitmapperDlg::OnComparerNotStarted(std::int32_t pair, unsigned long error) {
    if (!m_RunActive) return;
    char text[2048];
    std::snprintf(text, sizeof text, kComparerNotStarted, GetBeforeFile(pair - 1).c_str(),
                  GetAfterFile(pair - 1).c_str(), platform::SystemErrorText(error).c_str());
    EndRunWithError(text);
}

// The abort button ended a comparer that did not finish: the run ends as an abort does, with the
// pairs completed before it.
void CHitmapperDlg::OnComparerStopped(std::int32_t pair) {
    if (!m_RunActive || pair == m_CompletedPair) return;
    FinishRun(true);
}

void CHitmapperDlg::FinishRun(bool writeOutput) {
    m_RunActive = false;
    FlushLog();
    std::exception_ptr failure;
    if (writeOutput) {
        try {
            WriteBreakpointXML(m_OutputBreakpoints);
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
