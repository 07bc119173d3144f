// Processes of the system as tests see them, to check that nothing a test started is left running.
#ifndef HITMAPPER_TESTING_PROCESSES_H_
#define HITMAPPER_TESTING_PROCESSES_H_

#include <functional>
#include <string>

namespace testing_support {

// How many running processes that this process started have this executable name (letter case
// does not count). Other test programs running at the same time are not counted.
int CountChildProcesses(const std::string& executableName);

// What a console program did: its exit code and everything it wrote to standard output and error.
struct ProgramResult {
    unsigned long exitCode = 0;
    std::string out;
    std::string err;
    bool finished = false;  // false: it did not end within the time given and was ended
};

// The same for the processes started by this process or by any process it started.
int CountDescendantProcesses(const std::string& executableName);
// How many running processes run this executable (a full path, letter case aside), whoever started
// them: one left behind by a program that has ended counts too.
int CountProcessesOf(const std::string& executablePath);

// Runs program (a full path) with the command line (the program's own field first), with no
// standard input, and waits for it at most the given time.
ProgramResult RunProgram(const std::string& program, const std::string& commandLine,
                         unsigned long milliseconds = 120000);
// The same for as long as the program moves: it is ended only once it has written nothing to its
// standard output or error for the given time (a run that prints its progress may take longer).
ProgramResult RunProgramWhileMoving(const std::string& program, const std::string& commandLine,
                                    unsigned long quietMilliseconds = 120000);

// A console program started and left running, its output gathered meanwhile. Interruptible ones
// share this process's console (made when there is none) in a process group of their own, so
// that Interrupt reaches them alone, as Ctrl+C in their window would.
class RunningProgram {
  public:
    RunningProgram(const std::string& program, const std::string& commandLine, bool interruptible);
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    // Ends the program if it still runs.
    ~RunningProgram();

    bool Started() const { return m_Process != nullptr; }
    // Ctrl+C; false when it could not be sent.
    bool Interrupt();
    // What it has written to standard error so far.
    std::string ErrSoFar();

    // Waits at most the given time; a program that has not ended by then is ended.
    ProgramResult Wait(unsigned long milliseconds = 120000);
    // Waits for as long as the program moves: it is ended only once it has written nothing to its
    // standard output or error for the given time.
    ProgramResult WaitWhileMoving(unsigned long quietMilliseconds = 120000);

  private:
    // Waits until the program ends, or until stalled (the time it has been waited for, and the
    // time since its output last grew) says to end it.
    ProgramResult WaitUntil(const std::function<bool(unsigned long waited, unsigned long quiet)>& stalled);

    struct Pipes;
    void* m_Process = nullptr;
    unsigned long m_Id = 0;
    Pipes* m_Pipes = nullptr;
};

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_PROCESSES_H_
