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

WNDPROC g_StaticProc = nullptr;

// The progress text keeps every text it is given at once but draws it only when the dialog asks:
// drawing it anew for every pair would cost more than a pair of equal files takes.
LRESULT CALLBACK QuietText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return CallWindowProcA(g_StaticProc, window, message, wParam, lParam);
}

}  // namespace

BOOL StatusDialog::OnInitDialog() {
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Item(IDC_STATUS_TEXT), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QuietText)));
    if (previous != QuietText) g_StaticProc = previous;
    return TRUE;
}

// The screen follows the text within a moment.
void StatusDialog::UpdateStatusText() {
    char statusString[128];
    std::snprintf(statusString, sizeof statusString, kStatusFormat, m_Current, m_Total);
    SetItemText(IDC_STATUS_TEXT, statusString);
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
