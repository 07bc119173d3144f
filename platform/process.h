// Threads, events and hidden child processes, each with an owning type.
#ifndef HITMAPPER_PLATFORM_PROCESS_H_
#define HITMAPPER_PLATFORM_PROCESS_H_

#include <string>

namespace platform {

using ThreadRoutine = unsigned long(__stdcall*)(void*);

// The value of one of this process's environment variables (ANSI); "" when it is not set.
std::string EnvironmentVariable(const std::string& name);

// A thread that belongs to the object holding it: the destructor waits for it to end, so the
// owner must first make it leave (post it a quit message, set an event).
class Thread {
  public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // Starts routine(parameter) with the given initial stack commit. False when the system cannot
    // create the thread.
    bool Start(ThreadRoutine routine, void* parameter, unsigned long stackSize);
    // The system's identifier, 0 when not started.
    unsigned long Id() const { return m_Id; }
    bool Started() const { return m_Handle != nullptr; }
    // Waits for the thread to end; does nothing when it was not started or has been joined.
    void Join();

  private:
    void* m_Handle = nullptr;
    unsigned long m_Id = 0;
};

// A manual-reset event.
class Event {
  public:
    Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();
    void Set();
    void Reset();
    void* Handle() const { return m_Handle; }

  private:
    void* m_Handle;
};

class Process {
  public:
    // Starts program (a full path; nothing is searched) with the command line, its window hidden.
    // A start refused for a passing reason (the system short of resources, the program file held
    // for a moment) is tried again a few times, within a second. Returns false and the system's
    // error code when it cannot be started, or cannot be tied to this program (then it was ended
    // before it ran): the process ends at the latest with this program.
    static bool StartHidden(const std::string& program, const std::string& commandLine, Process& process,
                            unsigned long& error);

    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // The process handle, to wait on; null when there is no process.
    void* Handle() const { return m_Handle; }
    bool HasExited() const;
    unsigned long ExitCode() const;
    // Ends the process and waits until it is gone, so it posts nothing more.
    void Terminate();

  private:
    void* m_Handle = nullptr;
};

// Runs a program to its end (at most timeoutMilliseconds; then it is ended) with its standard output
// read into output, its input empty and its errors discarded. False and the system's error code
// when it cannot be started; exitCode is its code.
bool RunForOutput(const std::string& program, const std::string& commandLine, unsigned long timeoutMilliseconds,
                  std::string& output, unsigned long& exitCode, unsigned long& error);

// Ends this program at once, with the processes it started (any thread; never returns).
[[noreturn]] void EndThisProgram(unsigned code);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_PROCESS_H_
