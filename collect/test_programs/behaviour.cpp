// A program for the collector's tests of how a program runs and ends under it: its first argument
// chooses what it does. Built with frame pointers (as -O0 builds are) and without.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

volatile long g_Sink = 0;
char* g_Pages = nullptr;
constexpr int kPageSize = 4096;

// Throws and catches: under this Wine a debugged program built with frame pointers dies in the
// system's unwinder here.
int ThrowAndCatch() {
    try {
        throw std::runtime_error("thrown");  // @throw
    } catch (const std::exception& error) {
        g_Sink = g_Sink + 1;  // @caught
        return 0;
    }
}

// Committed on first touch: the touching instruction faults once and runs again.
LONG CALLBACK CommitOnTouch(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    char* at = reinterpret_cast<char*>(record->ExceptionInformation[1]);
    if (at < g_Pages || at >= g_Pages + 64 * kPageSize) return EXCEPTION_CONTINUE_SEARCH;
    VirtualAlloc(at, 1, MEM_COMMIT, PAGE_READWRITE);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Optimised so that the line's first instruction is the store that faults.
__attribute__((noinline, optimize("O2"))) void Touch(char* page) {
    *page = 1;  // @touch
}

int Retried(int pages) {
    g_Pages = static_cast<char*>(VirtualAlloc(nullptr, 64 * kPageSize, MEM_RESERVE, PAGE_READWRITE));
    AddVectoredExceptionHandler(1, CommitOnTouch);
    for (int i = 0; i < pages; ++i) Touch(g_Pages + i * kPageSize);
    for (int i = 0; i < pages; ++i) Touch(g_Pages + i * kPageSize);  // committed now: no fault
    return 0;
}

// Starts itself to sleep, and leaves the sleeper behind.
int LeaveAChild(const char* self) {
    char line[MAX_PATH + 16];
    std::snprintf(line, sizeof line, "\"%s\" sleep", self);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(self, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 10;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 7;  // @left
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    const int number = argc > 2 ? std::atoi(argv[2]) : 0;
    if (std::strcmp(mode, "throw") == 0) return ThrowAndCatch();
    if (std::strcmp(mode, "debugger") == 0) {
        // A program that breaks into a debugger only when one is there.
        if (IsDebuggerPresent()) DebugBreak();
        g_Sink = g_Sink + 1;  // @plain
        return 0;
    }
    if (std::strcmp(mode, "retry") == 0) return Retried(number);
    if (std::strcmp(mode, "child") == 0) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        return LeaveAChild(self);
    }
    if (std::strcmp(mode, "sleep") == 0) {
        Sleep(600000);
        return 0;
    }
    return 99;
}
