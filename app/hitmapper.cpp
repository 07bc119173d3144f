/*
 * Registers the common control classes and sets the application name before the one dialog is
 * created, then runs it modally; a result of -1 only leaves debug traces.
 */
#include "app/hitmapper.h"

#include <windows.h>

#include <commctrl.h>

#include "app/hitmapperdlg.h"
#include "app/ui_texts.h"
#include "platform/message_box.h"

CHitmapperApp theApp;

bool CHitmapperApp::InitInstance() {
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    platform::SetApplicationName(kAppName);

    CHitmapperDlg dlg;
    if (dlg.RunModal() == -1) {
        OutputDebugStringA(kDialogFailedTrace);
        OutputDebugStringA(kDialogControlsTrace);
    }
    return false;
}
