/*
 * Runs the main dialog's window side: it routes messages to the handlers of a run, fills the
 * controls, paints, and closes. Setup has two stages: OnInitDialog fills the lists, and the first
 * paint that is not minimised sets the defaults, loads the settings and publishes g_pMainDlg.
 * Worker threads and the comparer reach the dialog through messages that WindowProc hands on, so a
 * run's state changes on the window's own thread. Closing saves the settings first and then
 * cancels the run.
 */
#include "app/hitmapperdlg.h"

#include <shellapi.h>

#include "app/resource.h"
#include "app/ui_texts.h"
#include "platform/file_system.h"
#include "protocol/messages.h"
#include "run/comparer_command.h"
#include "run/run_log.h"

// These checks make the build stop when a control or dialog number in the resource header changes.
static_assert(IDD_MAIN == 102 && IDR_MAINFRAME == 128 && IDD_STATUS == 131, "resource numbers are fixed");
static_assert(IDC_MAIN_WHITESPACE == 1000 && IDC_MAIN_IGNORE_BLANK_LINES == 1001 && IDC_MAIN_IGNORE_CASE == 1002 &&
                  IDC_MAIN_IGNORE_EOL == 1003 && IDC_MAIN_IGNORE_CODE_PAGE == 1004 && IDC_MAIN_DETECT_MOVES == 1005 &&
                  IDC_MAIN_MATCH_SIMILAR == 1006 && IDC_MAIN_ALGORITHM == 1007 && IDC_MAIN_INDENT_HEURISTIC == 1008 &&
                  IDC_MAIN_IGNORE_COMMENTS == 1009,
              "option control numbers are fixed");
static_assert(IDC_MAIN_BEFORE_FOLDER == 1010 && IDC_MAIN_BEFORE_BROWSE == 1011 && IDC_MAIN_AFTER_FOLDER == 1012 &&
                  IDC_MAIN_AFTER_BROWSE == 1013 && IDC_MAIN_INPUT_FILE == 1014 && IDC_MAIN_INPUT_BROWSE == 1015 &&
                  IDC_MAIN_GENERATE == 1016 && IDC_MAIN_SLN_FOLDER == 1017 && IDC_MAIN_EXIT == 1018,
              "path and button control numbers are fixed");
static_assert(IDC_MAIN_BREAKPOINT_VERSION == 1019 && IDC_MAIN_TEXT_POSITION_VERSION == 1020 &&
                  IDC_MAIN_CHECKSUM_VERSION == 1021 && IDC_MAIN_LABEL == 1022 && IDC_MAIN_OUTPUT_FILE == 1023 &&
                  IDC_MAIN_ADDRESS_LOCATION_VERSION == 1024 && IDC_MAIN_OUTPUT_BROWSE == 1025 &&
                  IDC_MAIN_SLN_BROWSE == 1026,
              "text control numbers are fixed");
static_assert(IDC_MAIN_REPORT_PROGRAM == 1041 && IDC_MAIN_REPORT_PROGRAM_BROWSE == 1042 &&
                  IDC_MAIN_REPORT_ARGUMENTS == 1043,
              "report program control numbers are fixed");
// The abort button shares 1011 with the main dialog's IDC_MAIN_BEFORE_BROWSE. That is no clash,
// because a control number has to be unique only within its own dialog.
static_assert(IDC_STATUS_TEXT == -1 && IDC_STATUS_ABORT == 1011, "status control numbers are fixed");
static_assert(IDC_MAIN_WHITESPACE == kWhitespaceListId, "the comparer asks this list for its items");

// Null until the first paint has loaded the settings, so code that uses it must allow for null
// before then.
CHitmapperDlg* g_pMainDlg = nullptr;
// Stays true while the dialog has only been painted minimised. Besides starting the late setup, it
// tells OnClose whether the controls hold settings worth saving.
bool g_FirstPaint = true;

// Every message, these included, goes on to the dialog's own handling afterwards.
LRESULT CHitmapperDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMainBeforeRange:
        case kMainAfterRange:
        case kMainReplyMark:
            OnComparerReply(message, wParam, lParam);
            break;
        case kMainAdvanceRun:
            OnAdvanceRun(wParam, lParam);
            break;
        // This case returns directly, because the value is the answer the sender waits for; going
        // on to the base handling would replace it.
        case kMainReadOptions:
            return OnReadOptions();
        case kMainRunEnded:
            OnRunEnded(wParam);
            break;
        case kMainReportMade:
            OnReportMade(wParam);
            break;
        // wParam carries the id of the run whose reading ended. OnInputsLoaded drops the message
        // if that run has been replaced, ended or already waited for, so a late message cannot
        // touch a newer run.
        case kMainInputsLoaded:
            OnInputsLoaded(wParam);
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

BOOL CHitmapperDlg::OnInitDialog() {
    SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // Both lists sort their items; everything reads and sets positions in the sorted order.
    for (const char* item : kWhitespaceItems) {
        SendMessageA(Item(IDC_MAIN_WHITESPACE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    for (const char* item : kAlgorithmItems) {
        SendMessageA(Item(IDC_MAIN_ALGORITHM), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Lets files dropped on the window arrive as WM_DROPFILES, which WindowProc passes to
    // OnDropFiles.
    DragAcceptFiles(Handle(), TRUE);
    return TRUE;
}

void CHitmapperDlg::OnPaint() {
    // A minimised window shows just its icon. This branch returns before the first-paint check, so
    // the settings are not loaded until the dialog is painted at its normal size.
    if (IsIconic(Handle())) {
        PAINTSTRUCT paint;
        // BeginPaint also marks the window as painted; without it and the matching EndPaint,
        // Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(Handle(), &paint);
        SendMessageA(Handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        int iconWidth = GetSystemMetrics(SM_CXICON);
        int iconHeight = GetSystemMetrics(SM_CYICON);
        RECT client;
        GetClientRect(Handle(), &client);
        // Centres the icon, with the added 1 rounding an odd remainder up: a client width of 37
        // and an icon of 32 give (37 - 32 + 1) / 2 = 3, and a width of 36 gives 5 / 2 = 2.
        int x = (client.right - client.left - iconWidth + 1) / 2;
        int y = (client.bottom - client.top - iconHeight + 1) / 2;
        DrawIcon(dc, x, y, m_hIcon);
        EndPaint(Handle(), &paint);
        return;
    }
    if (g_FirstPaint) {
        InitialiseAtFirstPaint();
    }
    platform::Dialog::OnPaint();
}

void CHitmapperDlg::InitialiseAtFirstPaint() {
    // Cleared before anything else, so that a paint arriving while the settings load does not
    // start this setup a second time.
    g_FirstPaint = false;
    // The defaults go in before LoadSettings, so that a value it puts into one of these controls
    // wins over them. In the other order they would overwrite what was loaded.
    SetItemText(IDC_MAIN_BREAKPOINT_VERSION, "15");
    SetItemText(IDC_MAIN_TEXT_POSITION_VERSION, "4");
    SetItemText(IDC_MAIN_CHECKSUM_VERSION, "1");
    SetItemText(IDC_MAIN_ADDRESS_LOCATION_VERSION, "0");
    LoadSettings();
    // Set last, so whoever finds the pointer non-null also finds the controls filled.
    g_pMainDlg = this;
}

HCURSOR CHitmapperDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// Enter and Esc never reach the dialog manager, so they never end the dialog: the only way out is
// WM_CLOSE, which saves the settings first.
BOOL CHitmapperDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        return FALSE;
    }
    return platform::Dialog::PreTranslateMessage(message);
}

bool CHitmapperDlg::OnCommand(int controlId, int notifyCode) {
    // Other notifications, such as a changed edit text or list selection, skip the switch and go
    // to the base class.
    if (notifyCode == BN_CLICKED) {
        switch (controlId) {
            case IDC_MAIN_GENERATE:
                OnGenerateBreakpoints();
                return true;
            case IDC_MAIN_EXIT:
                OnBnClickedExit();
                return true;
            case IDC_MAIN_MAKE_REPORT:
                OnMakeReport();
                return true;
            default:
                // The browse buttons are recognised inside OnBrowse; when it returns false the
                // click is left to the base class.
                if (OnBrowse(controlId)) return true;
                break;
        }
    }
    return platform::Dialog::OnCommand(controlId, notifyCode);
}

// OnGenerateBreakpoints passes false once ReadRunRequest has copied the controls, and UndoRunStart
// passes true to give them back. The exit button is disabled as well, but WM_CLOSE still gets
// through, so the window can be closed during a run and OnClose then cancels it. A new input
// control has to be added to this list, or it stays usable while a run is under way.
void CHitmapperDlg::EnableInputs(bool enable) {
    static const int kInputs[] = {IDC_MAIN_GENERATE,
                                  IDC_MAIN_EXIT,
                                  IDC_MAIN_SLN_FOLDER,
                                  IDC_MAIN_BEFORE_FOLDER,
                                  IDC_MAIN_AFTER_FOLDER,
                                  IDC_MAIN_INPUT_FILE,
                                  IDC_MAIN_OUTPUT_FILE,
                                  IDC_MAIN_IGNORE_BLANK_LINES,
                                  IDC_MAIN_IGNORE_CASE,
                                  IDC_MAIN_IGNORE_EOL,
                                  IDC_MAIN_IGNORE_COMMENTS,
                                  IDC_MAIN_INDENT_HEURISTIC,
                                  IDC_MAIN_IGNORE_CODE_PAGE,
                                  IDC_MAIN_SLN_BROWSE,
                                  IDC_MAIN_BEFORE_BROWSE,
                                  IDC_MAIN_AFTER_BROWSE,
                                  IDC_MAIN_INPUT_BROWSE,
                                  IDC_MAIN_OUTPUT_BROWSE,
                                  IDC_MAIN_BUILTIN_COMPARISON,
                                  IDC_MAIN_CODE_LINES_ONLY,
                                  IDC_MAIN_ONE_PER_BLOCK,
                                  IDC_MAIN_FILTER_FILES,
                                  IDC_MAIN_FILES,
                                  IDC_MAIN_EXCLUDE,
                                  IDC_MAIN_TRACE,
                                  IDC_MAIN_FOLLOW,
                                  IDC_MAIN_REPORT_LOGS,
                                  IDC_MAIN_REPORT_LOGS_BROWSE,
                                  IDC_MAIN_REPORT_PROGRAM,
                                  IDC_MAIN_REPORT_PROGRAM_BROWSE,
                                  IDC_MAIN_REPORT_ARGUMENTS,
                                  IDC_MAIN_REPORT_FILE,
                                  IDC_MAIN_REPORT_FILE_BROWSE,
                                  IDC_MAIN_MAKE_REPORT,
                                  IDC_MAIN_BREAKPOINT_VERSION,
                                  IDC_MAIN_TEXT_POSITION_VERSION,
                                  IDC_MAIN_CHECKSUM_VERSION,
                                  IDC_MAIN_LABEL,
                                  IDC_MAIN_ADDRESS_LOCATION_VERSION};
    for (int id : kInputs) {
        EnableItem(id, enable);
    }
    // The lists stay as they are when a run starts; a built-in run disables them itself.
    if (enable) {
        // Both lists are enabled whichever comparison ran, so the caller need not remember whether
        // the run had disabled them; for an external run this changes nothing.
        EnableItem(IDC_MAIN_WHITESPACE, true);
        EnableItem(IDC_MAIN_ALGORITHM, true);
    }
}

void CHitmapperDlg::OnBnClickedExit() {
    // Posted rather than sent: the click handler finishes, log line included, before the close is
    // handled. The button thus takes the same path through OnClose as the window's own close box.
    PostMessageA(Handle(), WM_CLOSE, 0, 0);
    WriteLog("->WindowProc WM_CLOSE");
}

// A failure to save leaves through the window procedure's error report, before the default
// handling could end the dialog: it stays open and can be closed again. Otherwise a run under way
// ends here, without an output file, and nothing of it starts afterwards. A dialog closed before
// its first paint (started minimised, say) never read the settings, so it keeps the file as it is.
void CHitmapperDlg::OnClose() {
    // Saving has to come before CancelRun: in the other order, a failed save would keep the dialog
    // open but the run would already be lost.
    if (!g_FirstPaint) SaveSettings();
    CancelRun();
}
