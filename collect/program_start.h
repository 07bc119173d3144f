// How a program named on a command line is started, as a shell would start it: a name without a
// folder is looked for in the current folder and then along PATH, with PATHEXT's extensions when
// it has none; a batch file runs through the system's command interpreter; a path too long for
// the system's start call is started by its short form. Window-free: the file system is asked
// through ProgramEnvironment.
#ifndef HITMAPPER_COLLECT_PROGRAM_START_H_
#define HITMAPPER_COLLECT_PROGRAM_START_H_

#include <functional>
#include <string>
#include <vector>

namespace collect {

struct ProgramEnvironment {
    std::string currentFolder;   // full path of this process's current folder: relative names start there
    std::string path;            // the PATH variable
    std::string pathExtensions;  // the PATHEXT variable; empty: ".COM;.EXE;.BAT;.CMD"
    std::string systemFolder;    // where the command interpreter lies
    std::function<bool(const std::string& path)> isFile;
    // The short form of a long path ("" when there is none).
    std::function<std::string(const std::string& path)> shortPath;
};

struct ProgramStart {
    std::string application;  // the file to start
    std::string commandLine;  // its command line, its own name first
    std::string refusal;      // "" or why it cannot be started so (an argument a batch file cannot take)
};

// program and arguments as the user gave them (ANSI). A program that is not found is started by
// the name given, so the system's own error names the fault.
ProgramStart PlanProgramStart(const std::string& program, const std::vector<std::string>& arguments,
                              const ProgramEnvironment& environment);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_PROGRAM_START_H_
