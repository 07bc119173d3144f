// The Win32 debug loop as plain values: a program started under this process's debugger (its child
// processes too) inside a job that ends them all, its events one at a time, and the few operations
// a breakpoint needs (memory, registers, trap flag, other threads held). Every call comes from the
// thread that started the program: Windows delivers the events to that thread alone.
#ifndef HITMAPPER_PLATFORM_DEBUG_LOOP_H_
#define HITMAPPER_PLATFORM_DEBUG_LOOP_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/debug_event.h"

namespace platform {

class DebugLoop {
  public:
    DebugLoop() = default;
    DebugLoop(const DebugLoop&) = delete;
    DebugLoop& operator=(const DebugLoop&) = delete;
    // Ends whatever still runs of the program (the job is closed) and closes every handle, those of
    // processes whose exit was never reported too.
    ~DebugLoop();

    // Starts the program file application with the command line (its own field first) in
    // workingFolder ("" for ours), under the debugger and in a job of its own. outputFile ""
    // passes this program's standard handles on; otherwise output and error go to that file
    // (created anew) and input is empty. False and the system's error code when it cannot start.
    bool Start(const std::string& application, const std::string& commandLine, const std::string& workingFolder,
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

    // The registers of a stopped thread.
    bool Registers(std::uint32_t threadId, ThreadRegisters& registers) const;
    // Sets a stopped thread's instruction pointer and, with trap, its trap flag: it then stops again
    // after one instruction with a single-step exception.
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) const;
    // Holds every thread of the process but those named, so they can step over a restored
    // breakpoint byte without another thread running past it unseen; an empty list lets all go.
    void RunOnly(std::uint32_t processId, const std::vector<std::uint32_t>& threadIds);

    // Makes the process see no debugger, as it runs without one. Called once its loader has
    // stopped at its first breakpoint (its system DLLs are mapped then).
    void HideDebugger(std::uint32_t processId);
    // The command line the process was started with, as UTF-8; "" when it cannot be read.
    std::string CommandLine(std::uint32_t processId) const;

  private:
    struct Thread {
        void* handle = nullptr;
        std::uint32_t processId = 0;
        bool held = false;
    };
    void* m_Job = nullptr;
    std::map<std::uint32_t, void*> m_Processes;  // handles the system gave with the events
    std::map<std::uint32_t, Thread> m_Threads;
    // Per process, the bases of the system DLLs that answer whether a debugger is present.
    std::map<std::uint32_t, std::map<std::string, std::uint64_t>> m_SystemModules;
    void* m_Pending = nullptr;  // the file handle of the last event, closed when it is continued
};

// The folders the system's own DLLs are loaded from: the system folder and its 32-bit sibling,
// and the side-by-side store below the Windows folder. Comparable form is the caller's business.
std::vector<std::string> SystemFolders();

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_DEBUG_LOOP_H_
