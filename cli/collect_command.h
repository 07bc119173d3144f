// HitmapperCmd collect: runs a test program under the collector with a breakpoint on each line a
// --trace file measures, and writes the report's documents from what it reached. The program's
// standard input, output and error are its own; the summary goes to standard error.
#ifndef HITMAPPER_CLI_COLLECT_COMMAND_H_
#define HITMAPPER_CLI_COLLECT_COMMAND_H_

#include <string>
#include <vector>

// arguments: the fields after "collect". Gives the exit code (cli/collect_report.h). Takes the
// console's Ctrl+C for itself while it runs: the first ends the program and the report of what it
// reached is written (exit code 2); the second ends HitmapperCmd at once.
int RunCollectCommand(const std::vector<std::string>& arguments);

#endif  // HITMAPPER_CLI_COLLECT_COMMAND_H_
