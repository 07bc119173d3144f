/*
 * Counts processes from a snapshot of the system's process list, and runs console programs with
 * their output captured. A RunningProgram owns a process handle and two pipes: its constructor
 * starts the program, the waits empty the pipes while polling the process, and its destructor ends
 * whatever still runs. Both public waits go through WaitUntil and differ only in the condition for
 * giving up. RunProgram and RunProgramWhileMoving wrap a start and one wait in a single call.
 */
#include "testing/processes.h"

#include <windows.h>

#include <tlhelp32.h>

#include <set>
#include <vector>

namespace testing_support {

// Compares parent ids, so only direct children count; -1 means that no snapshot could be taken,
// which differs from 0 found.
int CountChildProcesses(const std::string& executableName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the structure's size is filled in beforehand.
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

int CountDescendantProcesses(const std::string& executableName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    // The list is kept because it is gone over several times, which one walk of the snapshot would
    // not allow.
    std::vector<PROCESSENTRY32> entries;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        entries.push_back(entry);
    }
    CloseHandle(snapshot);
    // With this process 10, and 30 (parent 20) listed before 20 (parent 10), the first pass adds
    // 20, the second adds 30 and the third adds nothing, which ends the loop.
    std::set<DWORD> ours = {GetCurrentProcessId()};
    // Parents come before or after their children in the list: go over it until nothing is added.
    for (bool added = true; added;) {
        added = false;
        for (const PROCESSENTRY32& e : entries) {
            // insert reports true only for an id not yet in the set, so the passes come to an end.
            if (ours.count(e.th32ParentProcessID) && e.th32ProcessID != GetCurrentProcessId() &&
                ours.insert(e.th32ProcessID).second) {
                added = true;
            }
        }
    }
    int count = 0;
    for (const PROCESSENTRY32& e : entries) {
        // This process is in the set as the root of the search, but is not its own descendant.
        if (e.th32ProcessID != GetCurrentProcessId() && ours.count(e.th32ProcessID) &&
            lstrcmpiA(e.szExeFile, executableName.c_str()) == 0) {
            ++count;
        }
    }
    return count;
}

int CountProcessesOf(const std::string& executablePath) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    // For C:\bin\a.exe this is a.exe; without a backslash, npos + 1 wraps to 0 and the whole
    // string is the name.
    const std::string name = executablePath.substr(executablePath.find_last_of('\\') + 1);
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, name.c_str()) != 0) continue;
        // The snapshot holds only file names, so the full path is asked of the process itself; one
        // that cannot be opened is not counted.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        char path[MAX_PATH * 2] = {};
        // Goes in as the room in the buffer and comes back as the length of the path.
        DWORD length = sizeof path;
        if (QueryFullProcessImageNameA(process, 0, path, &length) && lstrcmpiA(path, executablePath.c_str()) == 0) {
            ++count;
        }
        CloseHandle(process);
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
        // Both ends are created inheritable; the next call takes that from the read end, so that
        // the program inherits the write end alone.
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
        // Null marks the end as closed, so the destructor does not close it a second time.
        m_Write = nullptr;
    }
    // Takes what is waiting in the pipe, without waiting for more.
    void Drain() {
        DWORD waiting = 0;
        // Peeking returns at once, while ReadFile on an empty pipe would block; it fails once the
        // pipe is empty and its write ends are closed.
        while (PeekNamedPipe(m_Read, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
            char buffer[4096];
            DWORD read = 0;
            // Asks for no more than is waiting: 5000 bytes are taken as 4096 and then 904.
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

struct RunningProgram::Pipes {
    OutputPipe out;
    OutputPipe err;
};

RunningProgram::RunningProgram(const std::string& program, const std::string& commandLine, bool interruptible)
    : m_Pipes(new Pipes) {
    DWORD flags = CREATE_NO_WINDOW;
    if (interruptible) {
        // The program must share a console with this process for Ctrl+C to reach it. Under Wine a
        // program started from a shell has a console of the shell's that takes no Ctrl+C events:
        // this process gets one of its own, once.
        static bool console = [] {
            // A process can have only one console, so AllocConsole would fail while the old one is
            // attached.
            FreeConsole();
            return AllocConsole() != FALSE;
        }();
        (void)console;
        // The new group's id is the program's process id, the number Interrupt passes on.
        flags = CREATE_NEW_PROCESS_GROUP;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = m_Pipes->out.WriteEnd();
    startup.hStdError = m_Pipes->err.WriteEnd();
    PROCESS_INFORMATION process{};
    // CreateProcessA takes the command line as a writable buffer, hence the copy.
    std::string line = commandLine;
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        m_Process = process.hProcess;
        m_Id = process.dwProcessId;
    }
    // The program has its own inherited handles by now; copies left open here would keep the pipes
    // from ever reporting their end. This runs after a failed start too.
    m_Pipes->out.CloseWriteEnd();
    m_Pipes->err.CloseWriteEnd();
}

RunningProgram::~RunningProgram() {
    if (m_Process != nullptr) {
        if (WaitForSingleObject(m_Process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_Process, 1);
            // TerminateProcess only begins the ending; after this wait the process is really gone.
            WaitForSingleObject(m_Process, INFINITE);
        }
        CloseHandle(m_Process);
    }
    delete m_Pipes;
}

bool RunningProgram::Interrupt() {
    return m_Process != nullptr && GenerateConsoleCtrlEvent(CTRL_C_EVENT, m_Id) != FALSE;
}

std::string RunningProgram::ErrSoFar() {
    // Both pipes are emptied although only one is returned, or a program with much standard output
    // could block while a test polls its errors.
    m_Pipes->err.Drain();
    m_Pipes->out.Drain();
    return m_Pipes->err.Text();
}

ProgramResult RunningProgram::Wait(unsigned long milliseconds) {
    return WaitUntil([milliseconds](unsigned long waited, unsigned long) { return waited >= milliseconds; });
}

ProgramResult RunningProgram::WaitWhileMoving(unsigned long quietMilliseconds) {
    return WaitUntil([quietMilliseconds](unsigned long, unsigned long quiet) { return quiet >= quietMilliseconds; });
}

// Polls the process, empties the pipes after each poll and asks stalled whether to give up;
// finished stays true only if the program ended by itself.
ProgramResult RunningProgram::WaitUntil(const std::function<bool(unsigned long waited, unsigned long quiet)>& stalled) {
    ProgramResult result;
    if (m_Process == nullptr) {
        // A program that never started is reported with the largest exit code and finished left
        // false.
        result.exitCode = static_cast<unsigned long>(-1);
        return result;
    }
    // The pipes are emptied while the program runs, so it never waits for room in them.
    DWORD waited = 0;
    std::size_t written = 0;
    ULONGLONG moved = GetTickCount64();
    constexpr DWORD kPoll = 5;
    result.finished = true;
    while (WaitForSingleObject(m_Process, kPoll) == WAIT_TIMEOUT) {
        m_Pipes->out.Drain();
        m_Pipes->err.Drain();
        // Adds up the nominal poll times, so the real time may be somewhat longer; the quiet time
        // comes from the tick count instead.
        waited += kPoll;
        // The gathered texts only grow, so a changed total means new output.
        const std::size_t now = m_Pipes->out.Text().size() + m_Pipes->err.Text().size();
        if (now != written) {
            written = now;
            moved = GetTickCount64();
        }
        if (stalled(waited, static_cast<unsigned long>(GetTickCount64() - moved))) {
            TerminateProcess(m_Process, 1);
            WaitForSingleObject(m_Process, INFINITE);
            result.finished = false;
            break;
        }
    }
    // Output written between the last poll and the program's end is still in the pipes.
    m_Pipes->out.Drain();
    m_Pipes->err.Drain();
    DWORD code = 0;
    GetExitCodeProcess(m_Process, &code);
    result.exitCode = code;
    result.out = m_Pipes->out.Text();
    result.err = m_Pipes->err.Text();
    return result;
}

ProgramResult RunProgram(const std::string& program, const std::string& commandLine, unsigned long milliseconds) {
    // The temporary lives until the end of the statement, so the result is complete before the
    // destructor runs.
    return RunningProgram(program, commandLine, false).Wait(milliseconds);
}

ProgramResult RunProgramWhileMoving(const std::string& program, const std::string& commandLine,
                                    unsigned long quietMilliseconds) {
    return RunningProgram(program, commandLine, false).WaitWhileMoving(quietMilliseconds);
}

}  // namespace testing_support
