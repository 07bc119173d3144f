#include "platform/process.h"

#include <windows.h>

#include <vector>

namespace platform {

unsigned long StartThread(ThreadRoutine routine, void* parameter, unsigned long stackSize) {
    DWORD id = 0;
    HANDLE thread =
        CreateThread(nullptr, stackSize, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine), parameter, 0, &id);
    if (thread == nullptr) return 0;
    CloseHandle(thread);
    return id;
}

Event::Event() : m_Handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

Event::~Event() {
    if (m_Handle != nullptr) CloseHandle(m_Handle);
}

void Event::Set() {
    SetEvent(m_Handle);
}

void Event::Reset() {
    ResetEvent(m_Handle);
}

bool Process::StartHidden(const std::string& program, const std::string& commandLine, Process& process,
                          unsigned long& error) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        error = GetLastError();
        return false;
    }
    CloseHandle(info.hThread);
    if (process.m_Handle != nullptr) CloseHandle(process.m_Handle);
    process.m_Handle = info.hProcess;
    return true;
}

Process::~Process() {
    if (m_Handle != nullptr) CloseHandle(m_Handle);
}

Process::Wait Process::WaitForExit(const Event* event, unsigned long milliseconds) {
    HANDLE handles[2] = {m_Handle, event != nullptr ? event->Handle() : nullptr};
    DWORD result = WaitForMultipleObjects(event != nullptr ? 2 : 1, handles, FALSE, milliseconds);
    if (result == WAIT_OBJECT_0) return Wait::kExited;
    if (result == WAIT_OBJECT_0 + 1) return Wait::kEvent;
    return Wait::kTimeout;
}

unsigned long Process::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_Handle, &code);
    return code;
}

void Process::Terminate() {
    TerminateProcess(m_Handle, 1);
    WaitForSingleObject(m_Handle, INFINITE);
}

}  // namespace platform
