// The Win32 debug loop as plain values: a program started under this process's debugger (its child
// processes too) inside a job that ends them all, its events one at a time, and the few operations
// a breakpoint needs (memory, instruction pointer, trap flag, other threads held). Every call comes
// from the thread that started the program: Windows delivers the events to that thread alone.
#ifndef HITMAPPER_PLATFORM_DEBUG_LOOP_H_
#define HITMAPPER_PLATFORM_DEBUG_LOOP_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct DebugEvent {
    enum class Kind {
        kCreateProcess,  // a new process (the program or a child): image = its executable
        kExitProcess,    // exitCode holds its code
        kCreateThread,
        kExitThread,
        kLoadModule,    // a DLL mapped at base: image = its file
        kUnloadModule,  // the DLL at base is gone
        kException,
        kOther,  // debug output and the like: continued as handled
    };
    Kind kind = Kind::kOther;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::uint64_t base = 0;     // kCreateProcess, kLoadModule, kUnloadModule
    std::string image;          // kCreateProcess, kLoadModule: the file's full path (ANSI), "" if unknown
    void* imageFile = nullptr;  // kCreateProcess, kLoadModule: the open file, valid until continued
    std::uint32_t exitCode = 0;
    std::uint32_t exceptionCode = 0;  // kException
    std::uint64_t exceptionAddress = 0;
    bool firstChance = true;
};

// The codes of the exceptions the loop tells apart.
constexpr std::uint32_t kExceptionBreakpoint = 0x80000003u;
constexpr std::uint32_t kExceptionSingleStep = 0x80000004u;

class DebugLoop {
  public:
    DebugLoop() = default;
    DebugLoop(const DebugLoop&) = delete;
    DebugLoop& operator=(const DebugLoop&) = delete;
    // Ends whatever still runs of the program (the job is closed) and closes every handle.
    ~DebugLoop();

    // Starts program with the command line (its own field first) in workingFolder ("" for ours),
    // under the debugger and in a job of its own. outputFile "" passes this program's standard
    // handles on; otherwise output and error go to that file (created anew) and input is empty.
    // False and the system's error code when it cannot be started.
    bool Start(const std::string& program, const std::string& commandLine, const std::string& workingFolder,
               const std::string& outputFile, unsigned long& error);

    // Waits at most the given time for the next event. False when none came. Every event returned
    // must be answered by Continue before the next wait.
    bool Wait(unsigned long milliseconds, DebugEvent& event);
    // Lets the stopped process go on; handled false passes an exception on to the program.
    void Continue(const DebugEvent& event, bool handled);

    // Ends the program and all its children (they still deliver their exit events).
    void EndAll(std::uint32_t exitCode);

    void* ProcessHandle(std::uint32_t processId) const;
    bool Read(std::uint32_t processId, std::uint64_t address, void* buffer, std::size_t size) const;
    // Writes code bytes and flushes the processor's instruction cache for them.
    bool WriteCode(std::uint32_t processId, std::uint64_t address, const void* bytes, std::size_t size) const;

    // The instruction pointer of a stopped thread.
    bool InstructionPointer(std::uint32_t threadId, std::uint64_t& address) const;
    // Sets a stopped thread's instruction pointer and, with trap, its trap flag: it then stops again
    // after one instruction with a single-step exception.
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) const;
    // Holds every thread of the process but those named, so they can step over a restored
    // breakpoint byte without another thread running past it unseen; an empty list lets all go.
    void RunOnly(std::uint32_t processId, const std::vector<std::uint32_t>& threadIds);

  private:
    struct Thread {
        void* handle = nullptr;
        std::uint32_t processId = 0;
        bool held = false;
    };
    void* m_Job = nullptr;
    std::map<std::uint32_t, void*> m_Processes;  // handles the system gave with the events
    std::map<std::uint32_t, Thread> m_Threads;
    void* m_Pending = nullptr;  // the file handle of the last event, closed when it is continued
    std::uint32_t m_PendingProcess = 0;
    bool m_PendingExit = false;
};

// True for the system's own DLLs: in the Windows folder, or named like a file of the system folder.
bool IsSystemFile(const std::string& path);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_DEBUG_LOOP_H_
