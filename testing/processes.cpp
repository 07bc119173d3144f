#include "testing/processes.h"

#include <windows.h>

#include <tlhelp32.h>

namespace testing_support {

int CountChildProcesses(const std::string& executableName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == GetCurrentProcessId() &&
            lstrcmpiA(entry.szExeFile, executableName.c_str()) == 0) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

namespace {

// A pipe the program writes to and this process reads from. The write end is handed to the
// program; reading never waits for the pipe's end, because under Wine a process the program starts
// (the desktop process) may keep the write end open long after the program has ended.
class OutputPipe {
  public:
    OutputPipe() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        CreatePipe(&m_Read, &m_Write, &inherit, 1 << 16);
        SetHandleInformation(m_Read, HANDLE_FLAG_INHERIT, 0);
    }
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;
    ~OutputPipe() {
        CloseWriteEnd();
        CloseHandle(m_Read);
    }
    HANDLE WriteEnd() const { return m_Write; }
    void CloseWriteEnd() {
        if (m_Write != nullptr) CloseHandle(m_Write);
        m_Write = nullptr;
    }
    // Takes what is waiting in the pipe, without waiting for more.
    void Drain() {
        DWORD waiting = 0;
        while (PeekNamedPipe(m_Read, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(m_Read, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &read, nullptr) ||
                read == 0) {
                break;
            }
            m_Text.append(buffer, read);
        }
    }
    const std::string& Text() const { return m_Text; }

  private:
    HANDLE m_Read = nullptr;
    HANDLE m_Write = nullptr;
    std::string m_Text;
};

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::string& commandLine, unsigned long milliseconds) {
    ProgramResult result;
    OutputPipe out;
    OutputPipe err;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.WriteEnd();
    startup.hStdError = err.WriteEnd();
    PROCESS_INFORMATION process{};
    std::string line = commandLine;
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        result.exitCode = static_cast<unsigned long>(-1);
        return result;
    }
    CloseHandle(process.hThread);
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    // The pipes are emptied while the program runs, so it never waits for room in them.
    DWORD waited = 0;
    constexpr DWORD kPoll = 5;
    while (WaitForSingleObject(process.hProcess, kPoll) == WAIT_TIMEOUT) {
        out.Drain();
        err.Drain();
        waited += kPoll;
        if (waited >= milliseconds) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    result.finished = waited < milliseconds;
    out.Drain();
    err.Drain();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = code;
    CloseHandle(process.hProcess);
    result.out = out.Text();
    result.err = err.Text();
    return result;
}

}  // namespace testing_support
