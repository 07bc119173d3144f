#include "app/status_dialog.h"

#include <cstdio>

#include "app/resource.h"
#include "protocol/messages.h"
#include "run/ui_texts.h"

StatusDialog::StatusDialog() : platform::Dialog(IDD_STATUS) {}

namespace {

constexpr UINT_PTR kRepaintTimer = 1;
constexpr UINT_PTR kStopOfferTimer = 2;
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
    m_Aborted = false;
    m_StopOffered = false;
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Item(IDC_STATUS_TEXT), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(QuietText)));
    if (previous != QuietText) g_StaticProc = previous;
    return TRUE;
}

// The screen follows the text within a moment.
void StatusDialog::UpdateStatusText() {
    char statusString[128];
    std::snprintf(statusString, sizeof statusString, kStatusFormat, m_Current, m_Total);
    ShowText(statusString);
}

void StatusDialog::ShowText(const char* text) {
    SetItemText(IDC_STATUS_TEXT, text);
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
            } else if (wParam == kStopOfferTimer) {
                KillTimer(Handle(), kStopOfferTimer);
                OnStopOffer();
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
    EnableItem(IDC_STATUS_ABORT, false);
    if (m_StopOffered) {
        std::int32_t pair = PairUnderWay();
        if (pair != 0 && m_Actions.giveUp) m_Actions.giveUp(pair);
        return;
    }
    m_Aborted = true;
    if (m_Actions.stop) m_Actions.stop();
    std::int32_t pair = PairUnderWay();
    if (pair != 0) {
        // The run ends when this pair completes, however long that takes.
        char text[128];
        std::snprintf(text, sizeof text, kStatusWaitingFormat, pair, m_Total);
        ShowText(text);
        SetTimer(Handle(), kStopOfferTimer, m_Actions.stopOfferMilliseconds, nullptr);
    }
}

// Still waiting: the user may give up on the pair; it is then left out of the output.
void StatusDialog::OnStopOffer() {
    if (!m_Aborted || PairUnderWay() == 0) return;
    m_StopOffered = true;
    SetItemText(IDC_STATUS_ABORT, kStopNowText);
    EnableItem(IDC_STATUS_ABORT, true);
}
