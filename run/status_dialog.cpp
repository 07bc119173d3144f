#include "run/status_dialog.h"

#include <cstdio>

#include "app/hitmapperdlg.h"
#include "app/resource.h"
#include "run/messages.h"
#include "run/ui_texts.h"

StatusDialog::StatusDialog() : platform::Dialog(IDD_STATUS) {}

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT kRepaintMilliseconds = 50;

}  // namespace

// The text is always the current one; the screen follows within a moment. Drawing it anew for
// every pair would cost more than a pair of equal files takes.
void StatusDialog::UpdateStatusText() {
    char statusString[128];
    std::snprintf(statusString, sizeof statusString, kStatusFormat, m_Current, m_Total);
    // The system's own text handling stores the text without the control drawing it at once.
    DefWindowProcA(Item(IDC_STATUS_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(statusString));
    if (!m_RepaintDue) {
        m_RepaintDue = true;
        SetTimer(Handle(), kRepaintTimer, kRepaintMilliseconds, nullptr);
    }
}

LRESULT StatusDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kStatusReset:
            m_RepaintDue = false;  // a new window, without the old one's timer
            m_Total = 0;
            m_Current = 0;
            UpdateStatusText();
            break;
        case kStatusPairCount:
            m_Total = static_cast<int>(wParam);
            UpdateStatusText();
            break;
        case kStatusPairStarted:
            m_Current = static_cast<int>(wParam);
            UpdateStatusText();
            break;
        case kStatusDefaultOk:
            platform::Dialog::OnOK();
            break;
        case WM_TIMER:
            if (wParam == kRepaintTimer) {
                KillTimer(Handle(), kRepaintTimer);
                m_RepaintDue = false;
                InvalidateRect(Item(IDC_STATUS_TEXT), nullptr, TRUE);
            }
            break;
        default:
            break;
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
}

bool StatusDialog::OnCommand(int controlId, int notifyCode) {
    if (controlId == IDC_STATUS_ABORT && notifyCode == BN_CLICKED) {
        OnAbort();
        return true;
    }
    return platform::Dialog::OnCommand(controlId, notifyCode);
}

void StatusDialog::OnAbort() {
    g_pMainDlg->m_Abort = true;
    g_pMainDlg->SignalAbort();
    EnableItem(IDC_STATUS_ABORT, false);
}
