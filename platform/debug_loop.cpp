#include "platform/debug_loop.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

namespace {

// The full path of an open image file, without the "\\?\" the system puts before it.
std::string PathOfFile(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) return {};
    char buffer[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof buffer) return {};
    std::string path(buffer, length);
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\" + path.substr(7);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// An inheritable handle for the child's standard handles.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c == '/') c = '\\';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

DebugLoop::~DebugLoop() {
    if (m_Pending != nullptr) CloseHandle(m_Pending);
    if (m_Job != nullptr) {
        TerminateJobObject(m_Job, 1);
        CloseHandle(m_Job);
    }
    // The event handles belong to the system (it closes them with the exit events); we opened none.
}

bool DebugLoop::Start(const std::string& program, const std::string& commandLine, const std::string& workingFolder,
                      const std::string& outputFile, unsigned long& error) {
    m_Job = CreateJobObjectA(nullptr, nullptr);
    if (m_Job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(m_Job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    HANDLE in = nullptr, out = nullptr, err = nullptr;
    if (outputFile.empty()) {
        in = Inheritable(GetStdHandle(STD_INPUT_HANDLE));
        out = Inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
        err = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    } else {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return false;
        }
        err = Inheritable(out);
        in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        if (in == INVALID_HANDLE_VALUE) in = nullptr;
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    // Ctrl+C in the console is the collector's to answer (it ends the program and keeps what it
    // reached): in a process group of its own the program does not end itself on the same key first.
    BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                  DEBUG_PROCESS | CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr,
                                  workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info);
    error = started ? 0 : GetLastError();
    for (HANDLE handle : {in, out, err}) {
        if (handle != nullptr) CloseHandle(handle);
    }
    if (!started) return false;
    // In the job before it runs an instruction, so everything it starts is in the job too.
    if (m_Job != nullptr) AssignProcessToJobObject(m_Job, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool DebugLoop::Wait(unsigned long milliseconds, DebugEvent& event) {
    DEBUG_EVENT raw{};
    if (!WaitForDebugEvent(&raw, milliseconds)) return false;
    event = DebugEvent{};
    event.processId = raw.dwProcessId;
    event.threadId = raw.dwThreadId;
    switch (raw.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT: {
            const CREATE_PROCESS_DEBUG_INFO& created = raw.u.CreateProcessInfo;
            event.kind = DebugEvent::Kind::kCreateProcess;
            event.base = reinterpret_cast<std::uintptr_t>(created.lpBaseOfImage);
            event.image = PathOfFile(created.hFile);
            event.imageFile = created.hFile;
            m_Pending = created.hFile;
            m_Processes[raw.dwProcessId] = created.hProcess;
            m_Threads[raw.dwThreadId] = Thread{created.hThread, raw.dwProcessId, false};
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            event.kind = DebugEvent::Kind::kExitProcess;
            event.exitCode = raw.u.ExitProcess.dwExitCode;
            break;
        case CREATE_THREAD_DEBUG_EVENT:
            event.kind = DebugEvent::Kind::kCreateThread;
            m_Threads[raw.dwThreadId] = Thread{raw.u.CreateThread.hThread, raw.dwProcessId, false};
            break;
        case EXIT_THREAD_DEBUG_EVENT:
            event.kind = DebugEvent::Kind::kExitThread;
            event.exitCode = raw.u.ExitThread.dwExitCode;
            m_Threads.erase(raw.dwThreadId);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            event.kind = DebugEvent::Kind::kLoadModule;
            event.base = reinterpret_cast<std::uintptr_t>(raw.u.LoadDll.lpBaseOfDll);
            event.image = PathOfFile(raw.u.LoadDll.hFile);
            event.imageFile = raw.u.LoadDll.hFile;
            m_Pending = raw.u.LoadDll.hFile;
            break;
        case UNLOAD_DLL_DEBUG_EVENT:
            event.kind = DebugEvent::Kind::kUnloadModule;
            event.base = reinterpret_cast<std::uintptr_t>(raw.u.UnloadDll.lpBaseOfDll);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& record = raw.u.Exception.ExceptionRecord;
            event.kind = DebugEvent::Kind::kException;
            event.exceptionCode = record.ExceptionCode;
            event.exceptionAddress = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
            event.firstChance = raw.u.Exception.dwFirstChance != 0;
            break;
        }
        default:
            event.kind = DebugEvent::Kind::kOther;
            break;
    }
    return true;
}

void DebugLoop::Continue(const DebugEvent& event, bool handled) {
    if (m_Pending != nullptr && m_Pending != INVALID_HANDLE_VALUE) CloseHandle(m_Pending);
    m_Pending = nullptr;
    if (event.kind == DebugEvent::Kind::kExitProcess) {
        // The system closes the process's handles once the exit event is continued.
        m_Processes.erase(event.processId);
        for (auto it = m_Threads.begin(); it != m_Threads.end();) {
            it = it->second.processId == event.processId ? m_Threads.erase(it) : std::next(it);
        }
    }
    ContinueDebugEvent(event.processId, event.threadId, handled ? DBG_CONTINUE : DBG_EXCEPTION_NOT_HANDLED);
}

void DebugLoop::EndAll(std::uint32_t exitCode) {
    if (m_Job != nullptr) TerminateJobObject(m_Job, exitCode);
    // A process outside the job (the system refused to put it there) is ended by hand.
    for (const auto& process : m_Processes) TerminateProcess(process.second, exitCode);
}

void* DebugLoop::ProcessHandle(std::uint32_t processId) const {
    auto found = m_Processes.find(processId);
    return found == m_Processes.end() ? nullptr : found->second;
}

bool DebugLoop::Read(std::uint32_t processId, std::uint64_t address, void* buffer, std::size_t size) const {
    HANDLE process = ProcessHandle(processId);
    SIZE_T done = 0;
    return process != nullptr && ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), buffer, size, &done) &&
           done == size;
}

bool DebugLoop::WriteCode(std::uint32_t processId, std::uint64_t address, const void* bytes, std::size_t size) const {
    HANDLE process = ProcessHandle(processId);
    SIZE_T done = 0;
    if (process == nullptr || !WriteProcessMemory(process, reinterpret_cast<LPVOID>(address), bytes, size, &done) ||
        done != size)
        return false;
    FlushInstructionCache(process, reinterpret_cast<LPCVOID>(address), size);
    return true;
}

bool DebugLoop::InstructionPointer(std::uint32_t threadId, std::uint64_t& address) const {
    auto found = m_Threads.find(threadId);
    if (found == m_Threads.end()) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(found->second.handle, &context)) return false;
    address = context.Rip;
    return true;
}

bool DebugLoop::SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) const {
    auto found = m_Threads.find(threadId);
    if (found == m_Threads.end()) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (!GetThreadContext(found->second.handle, &context)) return false;
    context.Rip = address;
    constexpr DWORD kTrapFlag = 0x100;
    context.EFlags = trap ? (context.EFlags | kTrapFlag) : (context.EFlags & ~kTrapFlag);
    return SetThreadContext(found->second.handle, &context) != 0;
}

void DebugLoop::RunOnly(std::uint32_t processId, const std::vector<std::uint32_t>& threadIds) {
    for (auto& entry : m_Threads) {
        Thread& thread = entry.second;
        if (thread.processId != processId) continue;
        bool hold = !threadIds.empty() && std::find(threadIds.begin(), threadIds.end(), entry.first) == threadIds.end();
        if (hold == thread.held) continue;
        if (hold) {
            if (SuspendThread(thread.handle) != static_cast<DWORD>(-1)) thread.held = true;
        } else {
            ResumeThread(thread.handle);
            thread.held = false;
        }
    }
}

bool IsSystemFile(const std::string& path) {
    char folder[MAX_PATH];
    UINT length = GetSystemWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return false;
    std::string windows = Lower(std::string(folder, length));
    if (windows.empty() || windows.back() != '\\') windows += '\\';
    if (Lower(path).rfind(windows, 0) == 0) return true;
    // Wine maps some of its own DLLs from its installation folder rather than the system folder,
    // which holds a stand-in of the same name.
    length = GetSystemDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return false;
    std::size_t slash = path.find_last_of("\\/");
    std::string standIn = std::string(folder, length) + "\\" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    return GetFileAttributesA(standIn.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
