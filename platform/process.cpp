#include "platform/process.h"

#include <windows.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fault_injection.h"

namespace platform {

Thread::~Thread() {
    Join();
}

std::string EnvironmentVariable(const std::string& name) {
    const DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::string value(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name.c_str(), &value[0], size);
    value.resize(length < size ? length : 0);
    return value;
}

bool Thread::Start(ThreadRoutine routine, void* parameter, unsigned long stackSize) {
    if (m_Handle != nullptr || faults::ThreadStartFails()) return false;
    DWORD id = 0;
    HANDLE thread =
        CreateThread(nullptr, stackSize, reinterpret_cast<LPTHREAD_START_ROUTINE>(routine), parameter, 0, &id);
    if (thread == nullptr) return false;
    m_Handle = thread;
    m_Id = id;
    return true;
}

void Thread::Join() {
    if (m_Handle == nullptr) return;
    WaitForSingleObject(m_Handle, INFINITE);
    CloseHandle(m_Handle);
    m_Handle = nullptr;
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

namespace {

// Held while a process is started and put into the job: the program never ends (EndThisProgram)
// between the two, which would leave the process created, suspended and outside the job. It also
// lets one start go at a time: under Wine, processes started from several threads at once now and
// then fail with an internal error (seen about once in a few hundred starts).
std::mutex& Starting() {
    static std::mutex starting;
    return starting;
}

// Every process this program starts belongs to one job that ends them all when the program ends,
// however it ends: no comparer outlives its run's program. Null when the system has no job for us.
HANDLE ChildrenJob() {
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectA(nullptr, nullptr);
        if (created == nullptr) return created;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

}  // namespace

namespace {

// Errors a start may give for a passing reason: the system short of something for a moment, a
// virus scanner or the loader still holding the program file, or Wine's server busy. Such a start
// is tried again; any other error is final.
bool PassingStartError(DWORD error) {
    switch (error) {
        case ERROR_INTERNAL_ERROR:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ACCESS_DENIED:
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES:
        case ERROR_NONPAGED_SYSTEM_RESOURCES:
        case ERROR_PAGED_SYSTEM_RESOURCES:
        case ERROR_WORKING_SET_QUOTA:
        case ERROR_PAGEFILE_QUOTA:
        case ERROR_NOT_ENOUGH_QUOTA:
        case ERROR_COMMITMENT_LIMIT:
            return true;
        default:
            return false;
    }
}

// One try: the process created suspended, put into the job, and let go. A process that cannot be
// put into the job is ended before it runs an instruction, and the start fails with that error,
// which is final (a job that forbids ours says so every time).
bool TryStart(const std::string& program, const std::string& commandLine, HANDLE& process, DWORD& error, bool& final) {
    final = false;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    std::lock_guard<std::mutex> guard(Starting());
    if (DWORD injected = faults::ProcessStartFault()) {
        error = injected;
        return false;
    }
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &info)) {
        error = GetLastError();
        return false;
    }
    // In the job before it runs a single instruction, so it cannot start anything outside it either.
    if (HANDLE job = ChildrenJob()) {
        DWORD injected = faults::JobAssignmentFault();
        if (injected != 0 || !AssignProcessToJobObject(job, info.hProcess)) {
            error = injected != 0 ? injected : GetLastError();
            final = true;
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, INFINITE);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
            return false;
        }
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process = info.hProcess;
    return true;
}

}  // namespace

bool Process::StartHidden(const std::string& program, const std::string& commandLine, Process& process,
                          unsigned long& error) {
    // Five tries, 0.75 s of pauses in all; the lock is not held while pausing, so ending the
    // program never waits for them.
    constexpr int kTries = 5;
    DWORD pause = 50;
    for (int attempt = 1;; ++attempt) {
        HANDLE started = nullptr;
        DWORD failure = 0;
        bool final = false;
        if (TryStart(program, commandLine, started, failure, final)) {
            process = Process();
            process.m_Handle = started;
            return true;
        }
        if (attempt == kTries || final || !PassingStartError(failure)) {
            error = failure;
            return false;
        }
        Sleep(pause);
        pause *= 2;
    }
}

bool RunForOutput(const std::string& program, const std::string& commandLine, unsigned long timeoutMilliseconds,
                  std::string& output, unsigned long& exitCode, unsigned long& error) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        error = GetLastError();
        return false;
    }
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = write;
    startup.hStdError = nothing;
    PROCESS_INFORMATION info{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &info);
    error = started ? 0 : GetLastError();
    CloseHandle(write);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) {
        CloseHandle(read);
        return false;
    }
    CloseHandle(info.hThread);
    // The output is read on a thread of its own, so that a program that writes much never waits on
    // a full pipe while we wait for its end.
    std::thread reader([&] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    });
    if (WaitForSingleObject(info.hProcess, timeoutMilliseconds) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    exitCode = code;
    CloseHandle(info.hProcess);
    reader.join();
    CloseHandle(read);
    return true;
}

void EndThisProgram(unsigned code) {
    // Never between a start and its process's entry into the job.
    Starting().lock();
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);
}

Process::Process(Process&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (m_Handle != nullptr) CloseHandle(m_Handle);
        m_Handle = std::exchange(other.m_Handle, nullptr);
    }
    return *this;
}

Process::~Process() {
    if (m_Handle != nullptr) CloseHandle(m_Handle);
}

bool Process::HasExited() const {
    return m_Handle == nullptr || WaitForSingleObject(m_Handle, 0) == WAIT_OBJECT_0;
}

unsigned long Process::ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(m_Handle, &code);
    return code;
}

void Process::Terminate() {
    if (m_Handle == nullptr) return;
    TerminateProcess(m_Handle, 1);
    WaitForSingleObject(m_Handle, INFINITE);
}

}  // namespace platform
