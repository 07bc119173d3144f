#include "run/run_log.h"

#include <windows.h>

#include <mutex>

#include "platform/file.h"
#include "run/log_line.h"

void WriteLog(std::string logString) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    SYSTEMTIME sys;
    GetLocalTime(&sys);
    std::string line = FormatLogLine(
        {sys.wYear, sys.wMonth, sys.wDay, sys.wHour, sys.wMinute, sys.wSecond, sys.wMilliseconds}, logString);
    try {
        platform::File file = platform::File::OpenForWriting(kLogFileName);
        file.SeekToEnd();
        file.Write(line);
        file.Flush();
    } catch (const platform::FileError&) {
        // The log is a trace for people; a run never fails because of it.
    }
}

void PostAndLog(void* window, unsigned message, std::uintptr_t wParam, const std::string& logString) {
    PostMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(wParam), 0);
    WriteLog(logString);
}

void PostThreadAndLog(unsigned long thread, unsigned message, const std::string& logString) {
    PostThreadMessageA(thread, message, 0, 0);
    WriteLog(logString);
}
