// A program for the collector's tests: its first argument chooses what it does, and the test knows
// from this source how often each marked line runs. It never throws: under this Wine a debugged
// program's exceptions break.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inline.h"
#include "second.h"

extern "C" __declspec(dllimport) int StartDllWork(int value);

namespace {

volatile long g_Sink = 0;
volatile long g_Arrived = 0;
volatile long g_Go = 0;

void Once() {
    g_Sink = g_Sink + 1;  // @once
}

void NeverCalled() {
    g_Sink = g_Sink + 100;  // @never
}

void Loop(int times) {
    for (int i = 0; i < times; ++i) {
        g_Sink = g_Sink + i;  // @loop
    }
}

DWORD WINAPI Racer(void*) {
    InterlockedIncrement(&g_Arrived);
    while (g_Go == 0) {
    }
    g_Sink = g_Sink + 1;  // @race
    return 0;
}

// Every thread waits at the line before the measured one until all are there, so they reach it at
// the same moment.
void Threads(int count) {
    HANDLE threads[64];
    for (int i = 0; i < count; ++i) threads[i] = CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr);
    while (g_Arrived < count) {
    }
    g_Go = 1;
    WaitForMultipleObjects(count, threads, TRUE, INFINITE);
    for (int i = 0; i < count; ++i) CloseHandle(threads[i]);
}

int LateDll(const char* folder, int loads) {
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%slate_dll.dll", folder);
    int sum = 0;
    for (int i = 0; i < loads; ++i) {
        HMODULE module = LoadLibraryA(path);
        if (module == nullptr) return -1;
        auto work = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "LateDllWork"));
        sum += work(i);
        FreeLibrary(module);
    }
    return sum;
}

int Child(const char* self) {
    char line[MAX_PATH + 16];
    std::snprintf(line, sizeof line, "\"%s\" once", self);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(self, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 10;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "once";
    int number = argc > 2 ? std::atoi(argv[2]) : 0;
    if (std::strcmp(mode, "once") == 0) {
        Once();
        g_Sink = FromSecondFile(1) + Twice(2);
        std::printf("once done\n");  // @printed
        return 0;
    }
    if (std::strcmp(mode, "loop") == 0) {
        Loop(number);
        return 0;
    }
    if (std::strcmp(mode, "threads") == 0) {
        Threads(number);
        return 0;
    }
    if (std::strcmp(mode, "dlls") == 0) {
        // The folder of this program, where the DLLs lie.
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        *(std::strrchr(self, '\\') + 1) = '\0';
        g_Sink = StartDllWork(1);
        return LateDll(self, number) < 0 ? 5 : 0;
    }
    if (std::strcmp(mode, "child") == 0) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        return Child(self);
    }
    if (std::strcmp(mode, "crash") == 0) {
        Once();
        volatile int* nowhere = nullptr;
        *nowhere = 1;  // @crash
        return 0;
    }
    if (std::strcmp(mode, "sleep") == 0) {
        Once();
        std::printf("sleeping\n");
        std::fflush(stdout);
        Sleep(600000);
        NeverCalled();
        return 0;
    }
    if (std::strcmp(mode, "exit") == 0) {
        Once();
        return number;
    }
    return 99;
}
