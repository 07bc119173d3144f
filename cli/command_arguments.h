// HitmapperCmd.exe's arguments: what they ask of a run, read with CLI11. Window-free.
#ifndef HITMAPPER_CLI_COMMAND_ARGUMENTS_H_
#define HITMAPPER_CLI_COMMAND_ARGUMENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/run_request.h"

// The usage text that --help prints.
extern const char kUsage[];

enum class ArgumentsResult {
    kRun,      // request holds the run
    kHelp,     // print the usage
    kVersion,  // print the version
    kBad,      // message says what is wrong
};

// arguments: the fields after the program name. Defaults are the dialog's at its first start;
// request.jobs stays 0 (one per hardware thread) unless --jobs is given.
ArgumentsResult ParseCommandArguments(const std::vector<std::string>& arguments, RunRequest& request,
                                      std::string& message);

// What `HitmapperCmd report` is asked to do.
struct ReportRequest {
    std::string breakpointFile;
    std::vector<std::string> logs;
    std::string slnFolder;  // empty: the working folder
    std::string html;       // the documents to write; empty: not written
    std::string json;
    std::string cobertura;
    std::string markdown;
    std::optional<double> failUnder;  // percent
    std::string runId;                // the run to measure; empty: the one that wrote the file
    std::string files;                // ';'-separated patterns of the files to measure and to leave out
    std::string exclude;
};

// arguments: the fields after "report".
ArgumentsResult ParseReportArguments(const std::vector<std::string>& arguments, ReportRequest& request,
                                     std::string& message);

// What `HitmapperCmd collect` is asked to do.
struct CollectCommand {
    std::string breakpointFile;
    std::string slnFolder;  // empty: the working folder
    std::string html;       // the documents to write; empty: not written
    std::string json;
    std::string cobertura;
    std::string markdown;
    std::optional<double> failUnder;     // percent
    bool count = false;                  // count every entry to a line (also set by --max-hits)
    std::uint64_t maxHits = 0;           // 0: no cap
    std::uint32_t timeoutSeconds = 0;    // 0: none; with eachTest, per test
    bool eachTest = false;               // each GoogleTest test in a process of its own
    std::uint32_t jobs = 0;              // with eachTest: tests at once; 0: one per hardware thread
    std::string program;                 // the first field after "--"
    std::vector<std::string> arguments;  // the fields after it, as they are
};

// arguments: the fields after "collect"; the program and its arguments follow "--".
ArgumentsResult ParseCollectArguments(const std::vector<std::string>& arguments, CollectCommand& command,
                                      std::string& message);

#endif  // HITMAPPER_CLI_COMMAND_ARGUMENTS_H_
