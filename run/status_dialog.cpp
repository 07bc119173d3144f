#include "run/status_dialog.h"

#include <cstdio>

#include "app/hitmapperdlg.h"
#include "app/resource.h"
#include "run/messages.h"
#include "run/ui_texts.h"

StatusDialog::StatusDialog() : platform::Dialog(IDD_STATUS) {}

void StatusDialog::UpdateStatusText() {
    char statusString[128];
    std::snprintf(statusString, sizeof statusString, kStatusFormat, m_Current, m_Total);
    SetItemText(IDC_STATUS_TEXT, statusString);
}

LRESULT StatusDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kStatusReset:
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
