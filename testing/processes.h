// Processes of the system as tests see them, to check that nothing a test started is left running.
#ifndef HITMAPPER_TESTING_PROCESSES_H_
#define HITMAPPER_TESTING_PROCESSES_H_

#include <string>

namespace testing_support {

// How many running processes that this process started have this executable name (letter case
// does not count). Other test programs running at the same time are not counted.
int CountChildProcesses(const std::string& executableName);

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_PROCESSES_H_
