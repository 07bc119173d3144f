#include "platform/debug_loop.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

namespace {

// The full path of an open image file (ANSI), without the "\\?\" the system puts before it. The
// wide calls, because the path may be longer than the ANSI calls take; where the final path fails
// for such a path (as under Wine), the name the object manager knows the file by.
std::string PathOfFile(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) return {};
    std::wstring path(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length != 0 && length < path.size()) {
        path.resize(length);
    } else {
        using Query = LONG(WINAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
        static const Query query =
            reinterpret_cast<Query>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject"));
        std::vector<std::uint64_t> name(8192);  // aligned for the counted string at its start
        ULONG size = 0;
        constexpr auto kObjectName = static_cast<OBJECT_INFORMATION_CLASS>(1);
        if (query == nullptr || query(file, kObjectName, name.data(), name.size() * 8, &size) != 0) return {};
        const auto* counted = reinterpret_cast<const UNICODE_STRING*>(name.data());
        path.assign(counted->Buffer, counted->Length / sizeof(wchar_t));
        if (path.rfind(L"\\??\\", 0) != 0) return {};  // a device path: no name a program can open
        path = L"\\\\?\\" + path.substr(4);
    }
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        path = L"\\" + path.substr(7);
    } else if (path.rfind(L"\\\\?\\", 0) == 0) {
        path = path.substr(4);
    }
    const int size =
        WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &ansi[0], size, nullptr, nullptr);
    return ansi;
}

// An inheritable handle for the child's standard handles.
HANDLE Inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

std::string LowerFileName(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Where the process's environment block lies.
std::uint64_t PebOf(HANDLE process) {
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    static const Query query =
        reinterpret_cast<Query>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess"));
    PROCESS_BASIC_INFORMATION basic{};
    ULONG length = 0;
    if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return 0;
    return reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
}

}  // namespace

DebugLoop::~DebugLoop() {
    if (m_Pending != nullptr) CloseHandle(m_Pending);
    if (m_Job != nullptr) {
        TerminateJobObject(m_Job, 1);
        CloseHandle(m_Job);
    }
    // The system closes a process's and its threads' handles when their exit events are continued;
    // those of processes whose exit never came are ours to close.
    for (const auto& thread : m_Threads) CloseHandle(thread.second.handle);
    for (const auto& process : m_Processes) CloseHandle(process.second);
}

bool DebugLoop::Start(const std::string& application, const std::string& commandLine, const std::string& workingFolder,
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
    BOOL started = CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, TRUE,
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
        case LOAD_DLL_DEBUG_EVENT: {
            event.kind = DebugEvent::Kind::kLoadModule;
            event.base = reinterpret_cast<std::uintptr_t>(raw.u.LoadDll.lpBaseOfDll);
            event.image = PathOfFile(raw.u.LoadDll.hFile);
            event.imageFile = raw.u.LoadDll.hFile;
            m_Pending = raw.u.LoadDll.hFile;
            const std::string name = LowerFileName(event.image);
            if (name == "kernel32.dll" || name == "kernelbase.dll") m_SystemModules[raw.dwProcessId][name] = event.base;
            break;
        }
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
        m_SystemModules.erase(event.processId);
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

bool DebugLoop::Registers(std::uint32_t threadId, ThreadRegisters& registers) const {
    auto found = m_Threads.find(threadId);
    if (found == m_Threads.end()) return false;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    if (!GetThreadContext(found->second.handle, &context)) return false;
    registers.instructionPointer = context.Rip;
    registers.stackPointer = context.Rsp;
    registers.integers = {
        context.Rax, context.Rcx, context.Rdx, context.Rbx, context.Rbp, context.Rsi, context.Rdi, context.R8,
        context.R9,  context.R10, context.R11, context.R12, context.R13, context.R14, context.R15, 0};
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

void DebugLoop::HideDebugger(std::uint32_t processId) {
    HANDLE process = ProcessHandle(processId);
    if (process == nullptr) return;
    if (!RunningUnderWine()) {
        // The flag IsDebuggerPresent reads, third byte of the process environment block.
        const std::uint64_t peb = PebOf(process);
        const BYTE none = 0;
        if (peb != 0) WriteCode(processId, peb + 2, &none, 1);
        return;
    }
    // Wine sends a process's exceptions to its debugger only while that flag is set, and our
    // breakpoints are exceptions: the flag stays, and IsDebuggerPresent answers "no" instead. The
    // system DLLs are the same files in every process, so their functions lie at the same offsets.
    const BYTE answerNo[] = {0x31, 0xC0, 0xC3};  // xor eax, eax; ret
    for (const auto& [name, base] : m_SystemModules[processId]) {
        HMODULE own = GetModuleHandleA(name.c_str());
        FARPROC function = own == nullptr ? nullptr : GetProcAddress(own, "IsDebuggerPresent");
        HMODULE holder = nullptr;
        if (function == nullptr ||
            !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(function), &holder) ||
            holder != own)
            continue;  // forwarded to the other DLL, which is patched in its own turn
        const std::uint64_t offset = reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(own);
        WriteCode(processId, base + offset, answerNo, sizeof answerNo);
    }
}

std::string DebugLoop::CommandLine(std::uint32_t processId) const {
    HANDLE process = ProcessHandle(processId);
    const std::uint64_t peb = process == nullptr ? 0 : PebOf(process);
    // The environment block points to the process parameters, which hold the command line as a
    // counted UTF-16 string (length in bytes, then the buffer's address).
    std::uint64_t parameters = 0;
    if (peb == 0 || !Read(processId, peb + 0x20, &parameters, sizeof parameters) || parameters == 0) return {};
    struct {
        USHORT length;
        USHORT maximum;
        ULONG padding;
        std::uint64_t buffer;
    } text{};
    if (!Read(processId, parameters + 0x70, &text, sizeof text) || text.buffer == 0) return {};
    std::wstring wide(text.length / sizeof(wchar_t), L'\0');
    if (!wide.empty() && !Read(processId, text.buffer, &wide[0], wide.size() * sizeof(wchar_t))) return {};
    if (wide.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

std::vector<std::string> SystemFolders() {
    std::vector<std::string> folders;
    char buffer[MAX_PATH];
    UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
    if (length != 0 && length < sizeof buffer) folders.emplace_back(buffer, length);
    length = GetSystemWow64DirectoryA(buffer, sizeof buffer);
    if (length != 0 && length < sizeof buffer) folders.emplace_back(buffer, length);
    length = GetSystemWindowsDirectoryA(buffer, sizeof buffer);
    if (length != 0 && length < sizeof buffer) folders.push_back(std::string(buffer, length) + "\\WinSxS");
    return folders;
}

}  // namespace platform
