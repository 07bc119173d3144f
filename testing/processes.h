// Processes of the system as tests see them, to check that nothing a test started is left running.
#ifndef HITMAPPER_TESTING_PROCESSES_H_
#define HITMAPPER_TESTING_PROCESSES_H_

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

// Runs program (a full path) with the command line (the program's own field first), with no
// standard input, and waits for it at most the given time.
ProgramResult RunProgram(const std::string& program, const std::string& commandLine,
                         unsigned long milliseconds = 120000);

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_PROCESSES_H_
