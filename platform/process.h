// Worker threads, events and hidden child processes, each with an owning type.
#ifndef HITMAPPER_PLATFORM_PROCESS_H_
#define HITMAPPER_PLATFORM_PROCESS_H_

#include <string>

namespace platform {

using ThreadRoutine = unsigned long(__stdcall*)(void*);

// Starts a thread running routine(parameter) with the given initial stack commit; the thread is
// not joined and ends with the process. Returns its identifier, 0 when it could not be created.
unsigned long StartThread(ThreadRoutine routine, void* parameter, unsigned long stackSize);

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
    enum class Wait { kExited, kEvent, kTimeout };

    // Starts program (a full path; nothing is searched) with the command line, its window hidden.
    // Returns false and the system's error code when it cannot be started.
    static bool StartHidden(const std::string& program, const std::string& commandLine, Process& process,
                            unsigned long& error);

    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // Waits for the process to end, for the event (when given) or for the time-out in milliseconds.
    Wait WaitForExit(const Event* event, unsigned long milliseconds);
    unsigned long ExitCode() const;
    void Terminate();

  private:
    void* m_Handle = nullptr;
};

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_PROCESS_H_
