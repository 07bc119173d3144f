// HitmapperCmd.exe's arguments: what they ask of a run, read with CLI11. Window-free.
#ifndef HITMAPPER_CLI_COMMAND_ARGUMENTS_H_
#define HITMAPPER_CLI_COMMAND_ARGUMENTS_H_

#include <string>
#include <vector>

#include "run/run_request.h"

// The usage text that --help prints.
extern const char kUsage[];

enum class ArgumentsResult {
    kRun,   // request holds the run
    kHelp,     // print the usage
    kVersion,  // print the version
    kBad,   // message says what is wrong
};

// arguments: the fields after the program name. Defaults are the dialog's at its first start;
// request.jobs stays 0 (one per hardware thread) unless --jobs is given.
ArgumentsResult ParseCommandArguments(const std::vector<std::string>& arguments, RunRequest& request,
                                      std::string& message);

#endif  // HITMAPPER_CLI_COMMAND_ARGUMENTS_H_
