// Drives Hitmapper.exe as a user would: starts it, fills the dialog, presses the Generate button,
// waits for the run to end and closes the dialog. Prints how many breakpoints the file holds.
//   run_example.exe BEFORE AFTER SLN INPUT OUTPUT LABEL [--fill-only] [--start-only] [--builtin]
//                   [--program PATH]
// With --fill-only it leaves the filled dialog open (for a screenshot), with --start-only it also
// presses Generate and leaves the run going; --builtin runs with the built-in comparison, which is
// otherwise switched off; --program starts that Hitmapper.exe instead of the one beside it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/resource.h"
#include "breakpoints/breakpoint_file.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

struct Found {
    DWORD process;
    const char* caption;
    bool messageBox;
    HWND window;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    Found* found = reinterpret_cast<Found*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof caption);
    bool isBox = GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, IDC_MAIN_GENERATE) == nullptr &&
                 GetDlgItem(window, IDC_STATUS_ABORT) == nullptr;
    if (process == found->process && IsWindowVisible(window) && std::string(caption) == found->caption &&
        isBox == found->messageBox) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowOf(DWORD process, const char* caption, bool messageBox) {
    Found found{process, caption, messageBox, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

std::string ItemText(HWND dialog, int id) {
    char text[4096] = {};
    SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "run_example: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return Fail("usage: run_example BEFORE AFTER SLN INPUT OUTPUT LABEL [--fill-only] [--builtin]");
    bool fillOnly = false;
    bool startOnly = false;
    bool builtIn = false;
    std::string program = platform::ExecutableFolder() + "Hitmapper.exe";
    for (int i = 7; i < argc; ++i) {
        std::string argument = argv[i];
        fillOnly = fillOnly || argument == "--fill-only";
        startOnly = startOnly || argument == "--start-only";
        builtIn = builtIn || argument == "--builtin";
        if (argument == "--program" && i + 1 < argc) program = argv[++i];
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::string command = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return Fail("cannot start " + program);
    }
    CloseHandle(process.hThread);

    HWND dialog = nullptr;
    for (int i = 0; i < 300 && dialog == nullptr; ++i) {
        dialog = FindWindowOf(process.dwProcessId, "Hitmapper", false);
        if (dialog == nullptr) Sleep(100);
    }
    if (dialog == nullptr) return Fail("the dialog did not appear");
    // The first paint sets the defaults; wait for it before typing.
    for (int i = 0; i < 100 && ItemText(dialog, IDC_MAIN_BREAKPOINT_VERSION).empty(); ++i) Sleep(50);

    const int fields[] = {IDC_MAIN_BEFORE_FOLDER, IDC_MAIN_AFTER_FOLDER, IDC_MAIN_SLN_FOLDER,
                          IDC_MAIN_INPUT_FILE,    IDC_MAIN_OUTPUT_FILE,  IDC_MAIN_LABEL};
    for (int i = 0; i < 6; ++i) {
        SendMessageA(GetDlgItem(dialog, fields[i]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[1 + i]));
    }
    SendMessageA(GetDlgItem(dialog, IDC_MAIN_BUILTIN_COMPARISON), BM_SETCHECK, builtIn ? BST_CHECKED : BST_UNCHECKED,
                 0);
    if (fillOnly) return 0;

    DeleteFileA(argv[5]);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MAIN_GENERATE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_MAIN_GENERATE)));
    if (startOnly) return 0;
    // The run is over when the button is enabled again and no status window is left. Looked at every
    // few milliseconds only: looking costs the system as much as a little of the run itself.
    while (IsWindowEnabled(GetDlgItem(dialog, IDC_MAIN_GENERATE))) Sleep(1);
    std::string refusal;
    for (int i = 0; i < 120000; ++i) {
        if (HWND box = FindWindowOf(process.dwProcessId, "Hitmapper", true)) {
            refusal = ItemText(box, 0xFFFF);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            break;
        }
        if (IsWindowEnabled(GetDlgItem(dialog, IDC_MAIN_GENERATE)) &&
            FindWindowOf(process.dwProcessId, "Status", false) == nullptr) {
            break;
        }
        Sleep(5);
    }
    QueryPerformanceCounter(&end);
    // A run that cannot go on says so in a message box right after it has ended.
    for (int i = 0; i < 50 && refusal.empty(); ++i) {
        if (HWND box = FindWindowOf(process.dwProcessId, "Hitmapper", true)) {
            refusal = ItemText(box, 0xFFFF);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        Sleep(10);
    }
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    if (!refusal.empty()) return Fail("Hitmapper said: " + refusal);

    std::vector<BreakpointXMLData> breakpoints;
    try {
        if (!ReadBreakpointXML(argv[5], breakpoints)) return Fail("the output is not a breakpoint file");
    } catch (const platform::FileError& error) {
        return Fail(error.what());
    }
    double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    std::printf("%zu breakpoints, the run took %.2f s\n", breakpoints.size(), seconds);
    return 0;
}
