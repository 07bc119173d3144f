// The main dialog as a user meets it, under Wine: its controls, its first start, the settings
// file, the keys that must not end it, closing, and the status window.
#include "app/hitmapperdlg.h"

#include <cstring>
#include <thread>

#include <shellapi.h>
#include <shlobj.h>

#include "app/resource.h"
#include "platform/fault_injection.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/pickers.h"
#include "protocol/messages.h"
#include "testing/temp_folder.h"
#include "testing/window_driver.h"

namespace {

using testing_support::PumpUntil;

// Drives a real CHitmapperDlg through window messages and compares what its controls, settings
// file and log then hold. Some tests create the dialog without a loop and pump messages themselves
// through Open; others call RunModal on the test's thread while a second thread finds the window
// and posts input to it. Both ways wait for the first paint, since defaults and settings reach the
// controls only then. The tests share the two globals of the dialog and the settings file beside
// the executable, so each one starts from a known state of all three. Helpers near the end forge a
// shell drop and measure whether texts fit.
class MainDialogTest : public testing_support::WorkingFolderTest {
  protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        platform::SetApplicationName("Hitmapper");
        // The globals outlive a dialog: a first paint clears g_FirstPaint, so without this the
        // next test's dialog would skip its defaults and settings. g_pMainDlg starts at null
        // because Open takes its change to the new dialog's address as the sign that the paint has
        // come.
        g_FirstPaint = true;
        g_pMainDlg = nullptr;
    }

    // Creates the dialog without a loop of its own and waits for its first paint.
    void Open(CHitmapperDlg& dialog) {
        ASSERT_TRUE(dialog.Create(nullptr));
        // The pointer is set while a paint is handled, and a paint arrives only when this thread
        // pulls messages, so a plain check right after Create would not do.
        ASSERT_TRUE(PumpUntil([&] { return g_pMainDlg == &dialog; }));
    }

    const std::string m_Ini = platform::ExecutableFolder() + "Hitmapper.ini";
    // Built from m_Ini, and members are initialised in the order of their declaration, so this one
    // must stay below it.
    testing_support::FileSetAside m_IniAside{m_Ini};
};

// The main dialog of the thread once its first paint has filled in the defaults and read the
// settings, as a user's first click finds it.
HWND WaitForReadyDialog(DWORD thread) {
    // Class and title alone do not single out the main dialog: a message box is also a #32770
    // window, and this program's box carries the title "Hitmapper" too. The generate button, 1016,
    // exists only in the main dialog.
    return testing_support::WaitForThreadWindow(thread, "#32770", "Hitmapper", [](HWND w) {
        return GetDlgItem(w, 1016) != nullptr &&
               testing_support::WindowText(GetDlgItem(w, IDC_MAIN_BREAKPOINT_VERSION)) == "15";
    }, 60000);
}

// One expected child window. An id of -1 marks labels and group boxes, which several rows share,
// so rows are matched by their place in the table and not looked up by id. Position and size are
// in dialog units, not pixels.
struct ControlRow {
    int id;
    const char* kind;
    // Null where the text is not compared, as for the two lists and the file pattern field; an
    // empty string demands an empty control.
    const char* text;
    int x, y, width, height;
    bool enabled;
};

// The template, in its order (which is also the tab order).
const ControlRow kControls[] = {
    {1000, "ComboBox", nullptr, 31, 26, 123, 44, true},
    {1001, "Button", "空行を無視する", 25, 54, 59, 10, true},
    {1002, "Button", "大文字と小文字を区別しない", 25, 68, 97, 10, true},
    {1003, "Button", "改行文字の違いを無視する", 25, 81, 91, 10, true},
    {1004, "Button", "コードページの違いを無視する", 25, 95, 97, 10, true},
    {1005, "Button", "移動ブロック検出を有効にする", 25, 111, 97, 10, false},
    {-1, "Button", "空白", 22, 14, 151, 35, true},
    {1006, "Button", "類事行をマッチさせる", 188, 24, 71, 10, false},
    {-1, "Button", "Diffアルゴリズム", 182, 38, 119, 39, true},
    {1007, "ComboBox", nullptr, 188, 53, 101, 40, true},
    {1008, "Button", "indent heuristicを有効にする", 185, 81, 96, 10, true},
    {1009, "Button", "コメントの差異を無視する", 185, 96, 84, 10, true},
    {1027, "Button", "内蔵の比較で並列に実行する", 185, 111, 120, 10, true},
    {-1, "Button", "ファイルパス", 18, 177, 328, 103, true},
    {1010, "Edit", "", 117, 210, 186, 14, true},
    {1011, "Button", "参照", 305, 210, 31, 14, true},
    {1012, "Edit", "", 117, 225, 187, 14, true},
    {1013, "Button", "参照", 304, 225, 31, 14, true},
    {-1, "Static", "修正前フォルダパス", 25, 214, 52, 8, true},
    {-1, "Static", "修正後フォルダパス", 25, 230, 52, 8, true},
    {1014, "Edit", "", 117, 241, 187, 14, true},
    {1015, "Button", "参照", 304, 241, 31, 14, true},
    {-1, "Static", "入力XMLファイル", 25, 246, 47, 8, true},
    {1016, "Button", "ブレークポイント生成", 66, 290, 65, 14, true},
    {1018, "Button", "終了", 208, 290, 50, 14, true},
    {-1, "Static", "Breakpoint Version", 26, 130, 57, 8, true},
    {1019, "Edit", "15", 125, 124, 19, 14, true},
    {-1, "Static", "TextPosition Version", 26, 145, 62, 8, true},
    {1020, "Edit", "4", 125, 139, 19, 14, true},
    {-1, "Static", "Checksum Version", 185, 126, 56, 8, true},
    {1021, "Edit", "1", 284, 120, 19, 14, true},
    {-1, "Static", "ブレークポイントのラベル", 26, 161, 64, 8, true},
    {1022, "Edit", "", 102, 155, 42, 14, true},
    {-1, "Static", "AddressLocation Version", 185, 144, 74, 8, true},
    {1024, "Edit", "0", 284, 138, 19, 14, true},
    {1023, "Edit", "", 117, 259, 187, 14, true},
    {1025, "Button", "参照", 304, 259, 31, 14, true},
    {-1, "Static", "出力XMLファイル", 25, 265, 47, 8, true},
    {1017, "Edit", "", 117, 192, 186, 14, true},
    {1026, "Button", "参照", 305, 192, 31, 14, true},
    {-1, "Static", "修正後と同梱のslnフォルダ", 25, 196, 74, 8, true},
    {-1, "Button", "ブレークポイントの絞り込み", 18, 310, 328, 58, true},
    {1028, "Button", "コードのある行だけ", 25, 321, 80, 10, true},
    {1029, "Button", "変更ブロックごとに1つ", 117, 321, 90, 10, true},
    {1030, "Button", "対象ファイル", 25, 335, 80, 10, true},
    {1031, "Edit", nullptr, 117, 333, 219, 14, true},
    {-1, "Static", "除外するファイル", 25, 353, 80, 8, true},
    {1032, "Edit", "", 117, 350, 219, 14, true},
    {1034, "Button", "トレースポイントで書き込む", 25, 373, 110, 10, true},
    {1035, "Button", "入力のブレークポイントをコードに追従させる", 140, 373, 196, 10, true},
    {-1, "Button", "到達レポート", 18, 388, 328, 87, true},
    {-1, "Static", "保存したデバッグ出力", 25, 402, 80, 8, true},
    {1036, "Edit", "", 117, 399, 186, 14, true},
    {1037, "Button", "参照", 304, 399, 31, 14, true},
    {-1, "Static", "またはテストプログラム", 25, 420, 88, 8, true},
    {1041, "Edit", "", 117, 417, 186, 14, true},
    {1042, "Button", "参照", 304, 417, 31, 14, true},
    {-1, "Static", "その引数", 25, 438, 80, 8, true},
    {1043, "Edit", "", 117, 435, 218, 14, true},
    {-1, "Static", "レポートファイル", 25, 456, 80, 8, true},
    {1038, "Edit", "", 117, 453, 130, 14, true},
    {1039, "Button", "参照", 249, 453, 31, 14, true},
    {1040, "Button", "作成して開く", 283, 453, 52, 14, true},
    {1033, "Static", "", 18, 480, 328, 8, true},
};

}  // namespace

TEST_F(MainDialogTest, FirstStartShowsEveryControlInTemplateOrder) {
    CHitmapperDlg dialog;
    Open(dialog);
    HWND window = dialog.Handle();
    EXPECT_EQ(testing_support::WindowText(window), "Hitmapper");
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE((style & WS_SYSMENU) && (style & WS_CAPTION) && !(style & WS_MINIMIZEBOX) && !(style & WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    // The children of a dialog are linked in the order the template creates them, so stepping from
    // the first child to each next sibling must meet the rows of kControls one for one.
    HWND child = GetWindow(window, GW_CHILD);
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(child, nullptr);
        char kind[64] = {};
        GetClassNameA(child, kind, sizeof kind);
        EXPECT_STRCASEEQ(kind, row.kind);
        EXPECT_EQ(GetDlgCtrlID(child), row.id);
        if (row.text) EXPECT_EQ(testing_support::WindowText(child), row.text);
        EXPECT_EQ(IsWindowEnabled(child) != FALSE, row.enabled);
        EXPECT_TRUE(IsWindowVisible(child));
        bool label = std::string(kind) == "Static" || (row.id == -1);
        EXPECT_EQ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) != 0, !label);
        // Position and size are each turned from dialog units into pixels.
        RECT expected = {row.x, row.y, row.width, row.height};
        // MapDialogRect scales each of the four numbers on its own, so a width handed over as
        // "right" comes back as a width. Scaling the edges and subtracting could be a pixel off:
        // at 6 pixels to 4 units, x 31 becomes 47 and width 123 becomes 185, but the right edge
        // 154 becomes 231, which leaves 184.
        MapDialogRect(window, &expected);
        RECT actual;
        GetWindowRect(child, &actual);
        // Turns the rectangle from screen into client coordinates, as the template's positions
        // count from the client area; the 2 is for its two corner points.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        // A combo box's template height includes its dropped-down list, while the window rectangle
        // covers the closed box, so the two cannot be compared.
        if (std::string(kind) != "ComboBox") EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // After the last row no sibling may be left, so a control added to the template without a row
    // here fails.
    EXPECT_EQ(child, nullptr);

    // No settings file: both lists at their first item, every check box clear.
    EXPECT_EQ(dialog.Selection(IDC_MAIN_WHITESPACE), 0);
    EXPECT_EQ(dialog.Selection(IDC_MAIN_ALGORITHM), 0);
    EXPECT_EQ(dialog.ItemText(IDC_MAIN_ALGORITHM), "default");
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1008, 1009}) EXPECT_FALSE(dialog.IsChecked(id)) << id;
    EXPECT_EQ(dialog.m_Run, nullptr);
}

TEST_F(MainDialogTest, ListsAreSortedAsTheirItemsReadInTheLocale) {
    CHitmapperDlg dialog;
    Open(dialog);
    const char* algorithms[] = {"default", "histogram", "minimal", "patience"};
    // The settings file keeps the position in the list and not the name, so this order is part of
    // the file's meaning: a saved 3 selects "patience" only as long as the sorting stays as it is
    // here.
    for (int i = 0; i < 4; ++i) {
        dialog.SetSelection(IDC_MAIN_ALGORITHM, i);
        EXPECT_EQ(dialog.ItemText(IDC_MAIN_ALGORITHM), algorithms[i]);
    }
    EXPECT_EQ(SendMessageA(dialog.Item(IDC_MAIN_WHITESPACE), CB_GETCOUNT, 0, 0), 3);
}

TEST_F(MainDialogTest, SettingsFileApplied) {
    struct Row {
        const char* name;
        std::string content;
        // -1 stands for a list without a selection, which differs from a start without a file,
        // where both lists show their first item. It is saved as -1 as well.
        int whitespace, algorithm;
        std::vector<int> checked;
        std::vector<std::string> texts;  // 1019, 1021, 1020, 1024, 1022
        // The file as written back from the controls: always the full twelve lines, with defaults
        // for texts the input did not reach.
        std::string savedAgain;
    } rows[] = {
        {"all twelve lines",
         "2\n1\n1\n0\n1\n3\n1\n16\n2\n5\n1\nRun1\n",
         2,
         3,
         {1002, 1001, 1009, 1008},
         {"16", "2", "5", "1", "Run1"},
         "2\n1\n1\n0\n1\n3\n1\n16\n2\n5\n1\nRun1\n"},
        {"seven numbers and a line feed: the first text becomes empty",
         "1\n0\n0\n1\n0\n2\n0\n",
         1,
         2,
         {1003},
         {"", "1", "4", "0", ""},
         "1\n0\n0\n1\n0\n2\n0\n\n1\n4\n0\n\n"},
        {"six numbers and a line feed: the seventh reads 0",
         "0\n1\n1\n1\n1\n1\n",
         0,
         1,
         {1002, 1001, 1003, 1009},
         {"15", "1", "4", "0", ""},
         "0\n1\n1\n1\n1\n1\n0\n15\n1\n4\n0\n\n"},
        {"fewer than seven lines: nothing applied, the lists have no selection",
         "1\n1\n1\n1\n1\n",
         -1,
         -1,
         {},
         {"15", "1", "4", "0", ""},
         "-1\n0\n0\n0\n0\n-1\n0\n15\n1\n4\n0\n\n"},
        {"positions outside the lists leave no selection",
         "7\n0\n0\n0\n0\n-1\n0\n",
         -1,
         -1,
         {},
         {"", "1", "4", "0", ""},
         "-1\n0\n0\n0\n0\n-1\n0\n\n1\n4\n0\n\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::WriteBytes(m_Ini, row.content);
        // The dialog of the previous row has cleared the flag, and SetUp runs once per test and
        // not once per row.
        g_FirstPaint = true;
        {
            CHitmapperDlg dialog;
            Open(dialog);
            EXPECT_EQ(dialog.Selection(IDC_MAIN_WHITESPACE), row.whitespace);
            EXPECT_EQ(dialog.Selection(IDC_MAIN_ALGORITHM), row.algorithm);
            for (int id : {1001, 1002, 1003, 1008, 1009}) {
                bool expected = std::find(row.checked.begin(), row.checked.end(), id) != row.checked.end();
                EXPECT_EQ(dialog.IsChecked(id), expected) << id;
            }
            const int textIds[] = {1019, 1021, 1020, 1024, 1022};
            for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.ItemText(textIds[i]), row.texts[i]) << textIds[i];
            dialog.SaveSettings();
        }
        EXPECT_EQ(testing_support::ReadAll(m_Ini), row.savedAgain);
    }
}

TEST_F(MainDialogTest, EnterAndEscNeverEndTheDialogOrStartARun) {
    // Taken before the second thread starts, because that thread looks for windows belonging to
    // the thread that runs the dialog.
    DWORD thread = GetCurrentThreadId();
    std::thread driver([thread] {
        HWND window = WaitForReadyDialog(thread);
        // One control of each sort that could treat the keys differently: an edit field, a list,
        // the generate button itself and a check box.
        for (int id : {1019, 1000, 1016, 1001}) {
            for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
                PostMessageA(GetDlgItem(window, id), WM_KEYDOWN, key, 1);
                // The lParam of a real key release: a repeat count of 1, with the two top bits
                // saying that the key was down and is now going up.
                PostMessageA(GetDlgItem(window, id), WM_KEYUP, key, 0xC0000001);
            }
        }
        // Posted messages are taken in order, so the close is handled after all the keys. If a key
        // had ended the dialog, the result below would tell it from this close or the settings
        // would show it.
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    CHitmapperDlg dialog;
    INT_PTR result = dialog.RunModal();
    driver.join();
    EXPECT_EQ(result, IDCANCEL);  // ended by the close, not by Enter (IDOK) or a run
    EXPECT_FALSE(testing_support::FileExists(PathOf("LogFile.txt")));
    EXPECT_TRUE(testing_support::FileExists(m_Ini));
}

// Closed before its first paint, the dialog has not read the settings and leaves their file as
// it was, instead of writing its empty controls over them.
TEST_F(MainDialogTest, ClosingBeforeTheFirstPaintKeepsTheSettings) {
    const std::string saved = "0\n0\n1\n0\n0\n0\n0\n15\n1\n4\n0\nmine\n";
    testing_support::WriteBytes(m_Ini, saved);
    CHitmapperDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // Sent and not posted, so the window procedure runs at once without the message queue being
    // read, and no paint can slip in before the close. The flag still being true confirms that.
    SendMessageA(dialog.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(g_FirstPaint);
    EXPECT_EQ(testing_support::ReadAll(m_Ini), saved);
}

TEST_F(MainDialogTest, ExitButtonPostsCloseLogsAndSaves) {
    DWORD thread = GetCurrentThreadId();
    std::thread driver([thread] {
        HWND window = WaitForReadyDialog(thread);
        // Setting the text waits for the dialog's thread to take it, so the label is in place
        // before the click posted next starts the save.
        SetWindowTextA(GetDlgItem(window, IDC_MAIN_LABEL), "ラベル");
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_EXIT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_MAIN_EXIT)));
    });
    CHitmapperDlg dialog;
    EXPECT_EQ(dialog.RunModal(), IDCANCEL);
    driver.join();
    EXPECT_EQ(testing_support::ReadAll(m_Ini), "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\nラベル\n");
    std::string log = ReadAll("LogFile.txt");
    // Only the first 23 characters of the log may vary from run to run. The comparison takes
    // everything after them to the end of the file, so a second log line would fail as well.
    EXPECT_EQ(log.substr(23), " ->WindowProc WM_CLOSE\n");
}

TEST_F(MainDialogTest, ASaveThatFailsIsReportedAndTheDialogStaysOpen) {
    testing_support::MakeFolder(m_Ini);  // a folder where the file must go
    DWORD thread = GetCurrentThreadId();
    std::string reported;
    bool openAfterReport = false;
    std::thread driver([&] {
        HWND window = WaitForReadyDialog(thread);
        PostMessageA(window, WM_CLOSE, 0, 0);
        HWND box = testing_support::WaitForMessageBox(thread, "Hitmapper");
        reported = testing_support::MessageBoxText(box);
        testing_support::CloseMessageBox(box);
        // Answered only once the dialog has finished with the close that showed the box.
        SendMessageA(window, WM_NULL, 0, 0);
        openAfterReport = IsWindowVisible(window) != FALSE;
        // With the folder gone the second close can save. While it stands, every close is refused,
        // RunModal would not return and the join below would not be reached.
        RemoveDirectoryA(m_Ini.c_str());
        PostMessageA(window, WM_CLOSE, 0, 0);
    });
    CHitmapperDlg dialog;
    EXPECT_EQ(dialog.RunModal(), IDCANCEL);
    driver.join();
    // The two results are written by the driver thread and read only after the join, so they need
    // no lock.
    EXPECT_NE(reported.find(m_Ini), std::string::npos) << reported;
    EXPECT_TRUE(openAfterReport);
    EXPECT_TRUE(testing_support::FileExists(m_Ini));
}

TEST_F(MainDialogTest, ASaveThatFailsPartWayKeepsTheSettingsFileAsItWas) {
    const std::string previous = "1\n0\n0\n0\n0\n1\n0\n16\n2\n5\n1\nRun1\n";
    testing_support::WriteBytes(m_Ini, previous);
    {
        CHitmapperDlg dialog;
        Open(dialog);
        dialog.SetItemText(IDC_MAIN_LABEL, "changed");
        // Switched on only once the dialog is open and reset right after the save, so that just
        // the writes of SaveSettings are hit. The old content must survive to the byte, which
        // rules out a save that empties the settings file first and then fills it.
        platform::faults::FailWritesAfter(5);
        EXPECT_THROW(dialog.SaveSettings(), platform::FileError);
        platform::faults::Reset();
    }
    EXPECT_EQ(testing_support::ReadAll(m_Ini), previous);
}

TEST_F(MainDialogTest, EnableInputsLeavesTheLists) {
    CHitmapperDlg dialog;
    Open(dialog);
    // The heuristic box and the browse buttons go with the other inputs.
    const int inputs[] = {1016, 1018, 1017, 1010, 1012, 1014, 1023, 1001, 1002, 1003, 1009, 1019,
                          1020, 1021, 1022, 1024, 1008, 1004, 1011, 1013, 1015, 1025, 1026, 1027};
    dialog.EnableInputs(false);
    for (int id : inputs) EXPECT_FALSE(IsWindowEnabled(dialog.Item(id))) << id;
    EXPECT_TRUE(IsWindowEnabled(dialog.Item(1000)));
    EXPECT_TRUE(IsWindowEnabled(dialog.Item(1007)));
    dialog.EnableInputs(true);
    for (int id : inputs) EXPECT_TRUE(IsWindowEnabled(dialog.Item(id))) << id;
    // The template creates 1005 disabled, and enabling the inputs after a run must not switch it
    // on.
    EXPECT_FALSE(IsWindowEnabled(dialog.Item(1005)));
}

TEST_F(MainDialogTest, StatusWindowCountsPairsAndTakesTheAbort) {
    CHitmapperDlg dialog;
    Open(dialog);
    StatusDialog& status = dialog.m_StatusDialog;
    bool stopped = false;
    // The first action is what the abort button calls; the others only need to be present here.
    // The 3000 is the same as the default of m_StopOfferMilliseconds.
    status.SetActions({[&] { stopped = true; }, [] { return 0; }, [](std::int32_t) {}, 3000});
    ASSERT_TRUE(status.Create(dialog.Handle()));
    status.Show();
    EXPECT_EQ(status.ItemText(IDC_STATUS_TEXT), "スタティック");
    EXPECT_EQ(testing_support::WindowText(status.Handle()), "Status");
    EXPECT_FALSE(GetWindowLongA(status.Handle(), GWL_STYLE) & WS_SYSMENU);

    auto shows = [&](const std::string& text) {
        // The progress messages are posted, so the text changes only once this thread has pumped
        // them; a direct comparison would still see the old text.
        return PumpUntil([&] { return status.ItemText(IDC_STATUS_TEXT) == text; }, 5000);
    };
    PostMessageA(status.Handle(), kStatusReset, 0, 0);
    EXPECT_TRUE(shows("現在の進捗：0／0"));
    PostMessageA(status.Handle(), kStatusPairCount, 12, 0);
    EXPECT_TRUE(shows("現在の進捗：0／12"));
    for (int pair = 1; pair <= 12; ++pair) {
        // The message carries the number of the pair, counted from 1, and the window shows that
        // number instead of counting messages.
        PostMessageA(status.Handle(), kStatusPairStarted, static_cast<WPARAM>(pair), 0);
        EXPECT_TRUE(shows("現在の進捗：" + std::to_string(pair) + "／12"));
    }
    // A new total leaves the progress alone: after twelve started pairs the line reads 12 of
    // 1234567 and does not go back to 0.
    PostMessageA(status.Handle(), kStatusPairCount, 1234567, 0);
    EXPECT_TRUE(shows("現在の進捗：12／1234567"));

    // The fourth message is the dialog's default OK, which hides the window.
    SendMessageA(status.Handle(), kStatusDefaultOk, 0, 0);
    EXPECT_FALSE(IsWindowVisible(status.Handle()));
    status.Show();

    SendMessageA(status.Handle(), WM_COMMAND, MAKEWPARAM(IDC_STATUS_ABORT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(status.Item(IDC_STATUS_ABORT)));
    EXPECT_TRUE(stopped);
    // The button is disabled by the first press, so one run cannot be aborted twice. As that state
    // would otherwise carry over, the window is destroyed and created anew for the next run, which
    // the lines below check.
    EXPECT_FALSE(IsWindowEnabled(status.Item(IDC_STATUS_ABORT)));
    status.DestroyWindow();
    EXPECT_EQ(status.Handle(), nullptr);
    ASSERT_TRUE(status.Create(dialog.Handle()));  // the next run gets a fresh window
    EXPECT_TRUE(IsWindowEnabled(status.Item(IDC_STATUS_ABORT)));
    status.DestroyWindow();
}

TEST_F(MainDialogTest, EachBrowseButtonOpensItsPickerWhereItsFieldPoints) {
    CHitmapperDlg dialog;
    Open(dialog);
    std::string temp = Folder();
    // A Japanese folder whose names end in second bytes 0x5C.
    std::string folder = temp + "表示\\ソース\\";
    testing_support::MakeFolder(folder);
    testing_support::WriteBytes(folder + "in.xml", "x");
    std::vector<platform::PickerRequest> asked;
    std::string answer;
    // Stands in for the system's pickers, records each request and returns the prepared answer; an
    // empty answer plays the user's cancel. It holds references to the locals of this test, so it
    // must be removed before they go out of scope.
    platform::AnswerPickers([&](const platform::PickerRequest& request) -> std::optional<std::string> {
        asked.push_back(request);
        if (answer.empty()) return std::nullopt;
        return answer;
    });
    // What the field holds decides where the picker opens. An existing folder is used itself; for
    // one that is missing, as "gone" is, its parent is taken; an empty field gives no start. A
    // file path is split into folder and name, and the file need not exist, as with tests.exe. The
    // folder's names make a split that looks for the byte 0x5C without regard to double-byte
    // characters cut in the wrong place.
    struct Row {
        int button, edit;
        platform::PickerKind kind;
        std::string before, startIn, fileName, chosen;
    } rows[] = {
        {1026, 1017, platform::PickerKind::kFolder, folder, folder, "", temp + "表示"},
        {1011, 1010, platform::PickerKind::kFolder, folder + "gone", folder, "", folder},
        {1013, 1012, platform::PickerKind::kFolder, "", "", "", folder + "x"},
        {1015, 1014, platform::PickerKind::kOpenFile, folder + "in.xml", folder, "in.xml", folder + "in.xml"},
        {1025, 1023, platform::PickerKind::kSaveFile, folder + "out.xml", folder, "out.xml", folder + "新.xml"},
        {1042, 1041, platform::PickerKind::kOpenFile, folder + "tests.exe", folder, "tests.exe", folder + "表.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        dialog.SetItemText(row.edit, row.before);
        answer = row.chosen;
        asked.clear();
        SendMessageA(dialog.Handle(), WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(dialog.Item(row.button)));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, row.kind);
        EXPECT_EQ(asked[0].owner, static_cast<void*>(dialog.Handle()));
        EXPECT_EQ(asked[0].startIn, row.startIn);
        EXPECT_EQ(asked[0].fileName, row.fileName);
        // File pickers must bring a filter, folder pickers must not.
        EXPECT_EQ(asked[0].filter.empty(), row.kind == platform::PickerKind::kFolder);
        EXPECT_EQ(dialog.ItemText(row.edit), row.chosen);
        // Cancelling changes nothing.
        answer.clear();
        SendMessageA(dialog.Handle(), WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(dialog.Item(row.button)));
        EXPECT_EQ(dialog.ItemText(row.edit), row.chosen);
    }
    platform::AnswerPickers(nullptr);
}

namespace {

// A drop of these paths at the centre of a control, as the shell sends it.
void Drop(CHitmapperDlg& dialog, int id, const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += path + '\0';
    list += '\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size());
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    RECT rect;
    GetWindowRect(dialog.Item(id), &rect);
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(dialog.Handle(), &centre);
    drop->pt = centre;
    drop->fNC = FALSE;
    drop->fWide = FALSE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(memory);
    // The block is not freed here, as by the convention of this message the window that receives a
    // drop releases it.
    SendMessageA(dialog.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

}  // namespace

TEST_F(MainDialogTest, AFolderOrAFileDroppedOnItsKindOfFieldFillsIt) {
    CHitmapperDlg dialog;
    Open(dialog);
    std::string temp = Folder();
    std::string folder = temp + "drop表\\";
    testing_support::MakeFolder(folder);
    testing_support::WriteBytes(folder + "a.xml", "x");
    std::string file = folder + "a.xml";
    // The path without its closing backslash, the form in which the field is expected to show a
    // dropped folder.
    std::string bare = folder.substr(0, folder.size() - 1);
    struct Row {
        int edit;
        std::vector<std::string> paths;
        bool fills;
    } rows[] = {
        {1010, {bare}, true},           {1012, {bare}, true},        {1017, {bare}, true},
        {1014, {file}, true},           {1023, {file}, true},        {1010, {file}, false},
        {1014, {bare}, false},          {1012, {bare, bare}, false}, {1023, {folder + "none.xml"}, false},
        {1019, {file}, false},  // not a path field
        // The saved panes take one file or several; a folder among them changes nothing.
        {1036, {file}, true},
        {1036, {bare}, false},
        {1038, {file}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        // A marker text, so that a refused drop can be told from one that emptied the field.
        dialog.SetItemText(row.edit, "before");
        Drop(dialog, row.edit, row.paths);
        EXPECT_EQ(dialog.ItemText(row.edit), row.fills ? row.paths[0] : "before");
    }
    dialog.SetItemText(1036, "before");
    // A drop of several files counts as a whole: one missing path refuses all of it, and the field
    // does not take the part that exists.
    Drop(dialog, 1036, {file, folder + "b.txt"});
    EXPECT_EQ(dialog.ItemText(1036), "before");  // b.txt does not exist
    testing_support::WriteBytes(folder + "b.txt", "y");
    Drop(dialog, 1036, {file, folder + "b.txt"});
    EXPECT_EQ(dialog.ItemText(1036), file + ";" + folder + "b.txt");
    // Not during a run.
    dialog.m_Run = std::make_unique<RunSession>(RunRequest());
    dialog.SetItemText(1010, "before");
    Drop(dialog, 1010, {bare});
    EXPECT_EQ(dialog.ItemText(1010), "before");
    dialog.m_Run.reset();
}

TEST_F(MainDialogTest, TheLaterControlsGoThroughTheSettingsFileAndBack) {
    const std::string twelve = "0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n";
    testing_support::WriteBytes(m_Ini, twelve);
    {
        CHitmapperDlg dialog;
        Open(dialog);
        // Files without the later lines: every later control at its default.
        for (int id : {1004, 1027, 1028, 1029, 1030}) EXPECT_FALSE(dialog.IsChecked(id)) << id;
        EXPECT_EQ(dialog.ItemText(IDC_MAIN_FILES), kDefaultFilePatterns);
        EXPECT_EQ(dialog.ItemText(IDC_MAIN_EXCLUDE), "");
        dialog.SaveSettings();
        // As long as every later control is at its default, the save writes no later lines, so a
        // file of twelve lines stays byte for byte the same after being loaded and saved.
        EXPECT_EQ(testing_support::ReadAll(m_Ini), twelve);
        for (int id : {1004, 1027, 1029}) dialog.SetChecked(id, true);
        dialog.SetItemText(IDC_MAIN_FILES, "*.cpp");
        dialog.SaveSettings();
    }
    // Once a later control differs, all seven later lines are written, those at their defaults
    // included, because a line's place is what says which control it belongs to.
    EXPECT_EQ(testing_support::ReadAll(m_Ini), twelve + "1\n0\n1\n0\n*.cpp\n\n1\n");
    g_FirstPaint = true;
    CHitmapperDlg again;
    Open(again);
    for (int id : {1004, 1027, 1029}) EXPECT_TRUE(again.IsChecked(id)) << id;
    for (int id : {1028, 1030}) EXPECT_FALSE(again.IsChecked(id)) << id;
    EXPECT_EQ(again.ItemText(IDC_MAIN_FILES), "*.cpp");
}

namespace {

// How much of a control's client width its text may take: a check box or radio button gives part
// of it to its box, a push button to its frame, a group box to the line on either side of its title.
int TextRoom(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    int width = client.right - client.left;
    char kind[64] = {};
    GetClassNameA(control, kind, sizeof kind);
    // Only buttons give up part of their width; a static text has its whole client area.
    if (lstrcmpiA(kind, "Button") != 0) return width;
    switch (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            // The width of the check mark stands for the box, with 4 pixels for the gap before the
            // text.
            return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;
        case BS_GROUPBOX:
            return width - 16;
        default:
            // Takes off the frame on both sides and one more pixel each: with an edge of 2 pixels,
            // a button 100 pixels wide leaves 94 for its text.
            return width - 2 * GetSystemMetrics(SM_CXEDGE) - 2;
    }
}

bool HoldsText(HWND control) {
    char kind[64] = {};
    GetClassNameA(control, kind, sizeof kind);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    // The styles up to SS_RIGHT are the left, centred and right-aligned texts; the values after
    // them include icons and frames, which have no text to measure. Edit fields and lists are left
    // out altogether, since their content can scroll or change.
    if (lstrcmpiA(kind, "Static") == 0)
        return (style & SS_TYPEMASK) <= SS_RIGHT || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP;
    return lstrcmpiA(kind, "Button") == 0;
}

// The text's extent in the control's own font, in pixels.
SIZE TextExtent(HWND control, const std::string& text) {
    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    // A control that was never given a font answers null and draws in the system font. The device
    // context does not take over the control's font by itself, so measuring without this step
    // would give the wrong widths.
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // The control's font must not stay selected in a context that is given back.
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size;
}

// Every text control of the window whose text does not fit, with the texts it is also given while
// the program runs.
std::vector<std::string> TextsCut(HWND window, const std::vector<std::pair<int, std::string>>& laterTexts) {
    std::vector<std::string> cut;
    auto check = [&](HWND control, const std::string& text) {
        if (text.empty()) return;
        SIZE size = TextExtent(control, text);
        int room = TextRoom(control);
        // A text exactly as wide as the room still counts as fitting.
        if (size.cx > room) {
            cut.push_back(text + " (id " + std::to_string(GetDlgCtrlID(control)) + "): " + std::to_string(size.cx) +
                          " px in " + std::to_string(room) + " px");
        }
    };
    int texts = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!HoldsText(child)) continue;
        check(child, testing_support::WindowText(child));
        ++texts;
    }
    // These texts are not on the controls yet, so they are measured against controls that still
    // show something else.
    for (const auto& [id, text] : laterTexts) check(GetDlgItem(window, id), text);
    // Guards against an empty pass: if the walk found no text control, the list of cut texts would
    // be empty too and look like success.
    EXPECT_GT(texts, 0);
    return cut;
}

}  // namespace

// Under the test prefix's fonts, every label, check box and button shows its whole text.
TEST_F(MainDialogTest, EveryTextFitsItsControl) {
    CHitmapperDlg dialog;
    Open(dialog);
    std::vector<std::string> cut = TextsCut(dialog.Handle(), {});
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);

    StatusDialog& status = dialog.m_StatusDialog;
    ASSERT_TRUE(status.Create(dialog.Handle()));
    // Five-digit counts make the progress lines long, and the abort button is also measured with
    // the text it changes to, which the walk over the fresh window would not see.
    cut = TextsCut(status.Handle(), {{IDC_STATUS_TEXT, "現在の進捗：12345／12345"},
                                     {IDC_STATUS_TEXT, "比較の完了待ち：12345／12345"},
                                     {IDC_STATUS_ABORT, "今すぐ停止"}});
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    status.DestroyWindow();
}
