// A stand-in for DuomatchU_Tool.exe in run tests. It takes the same command line and behaves as
// the variable HITMAPPER_STAND_IN says:
//   one           reports the block (0,0)/(0,0), completes and ends (the default)
//   slow          does that after 300 ms
//   gate          does that once the event named by HITMAPPER_STAND_IN_GATE is set (at most a minute later)
//   fail          reports a block and ends with exit code 3 without completing
//   hang          never finishes (ends by itself after a minute)
//   linger        completes, then stays for a minute
//   linger-short  completes, then stays for two seconds
//   complete-then-fail  completes, then ends with exit code 3
//   burst         reports the block 300 times, completes and ends at once
// HITMAPPER_STAND_IN_FILES ("name=mode;name=mode") gives a mode per file: the after file's name, or
// the before file's when there is no after file; other files take HITMAPPER_STAND_IN's.
// With HITMAPPER_STAND_IN_RECORD set it appends its command line there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/messages.h"
#include "testing/comparer_stand_in.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* mode = std::getenv("HITMAPPER_STAND_IN");
    std::string behaviour = mode != nullptr ? mode : "one";
    if (const char* record = std::getenv("HITMAPPER_STAND_IN_RECORD")) {
        if (FILE* file = std::fopen(record, "ab")) {
            std::fprintf(file, "%s\n", GetCommandLineA());
            std::fclose(file);
        }
    }
    if (__argc != 11 && __argc != 12) return 2;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(__argv[3], nullptr, 10)));
    if (const char* files = std::getenv("HITMAPPER_STAND_IN_FILES")) {
        std::string path = __argv[2];
        if (path.size() >= 12 && path.compare(path.size() - 12, 12, "NoneFile.dat") == 0) path = __argv[1];
        std::string name = path.substr(path.find_last_of('\\') + 1);
        std::string list = std::string(";") + files + ";";
        std::size_t at = list.find(";" + name + "=");
        if (at != std::string::npos) {
            std::size_t from = at + name.size() + 2;
            behaviour = list.substr(from, list.find(';', from) - from);
        }
    }
    if (behaviour == "hang") {
        Sleep(60000);
        return 5;
    }
    if (behaviour == "slow") Sleep(300);
    if (behaviour == "gate") {
        const char* name = std::getenv(kStandInGateVariable);
        if (HANDLE gate = name != nullptr ? OpenEventA(SYNCHRONIZE, FALSE, name) : nullptr) {
            WaitForSingleObject(gate, 60000);
            CloseHandle(gate);
        }
    }
    for (int i = behaviour == "burst" ? 300 : 1; i > 0; --i) {
        PostMessageA(window, kMainBeforeRange, 0, 0);
        PostMessageA(window, kMainAfterRange, 0, 0);
    }
    if (behaviour == "fail") return 3;
    PostMessageA(window, kMainAdvanceRun, 0, 0);
    if (behaviour == "linger") Sleep(60000);
    if (behaviour == "linger-short") Sleep(2000);
    if (behaviour == "complete-then-fail") return 3;
    return 0;
}
