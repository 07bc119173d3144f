// Between the collector and the report: the lines a trace run measured as the collector takes them,
// its outcomes as the report's hits, and the exit code of HitmapperCmd collect. Window-free.
#ifndef HITMAPPER_CLI_COLLECT_REPORT_H_
#define HITMAPPER_CLI_COLLECT_REPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "collect/collector.h"
#include "report/report.h"

// The report's measured lines, in its order, as the collector's request lists them.
std::vector<collect::MeasuredLine> CollectorLines(const std::vector<report::MeasuredLine>& lines);

// The collector's result for these lines (the request's, in its order) as the report's hits, the
// program named by command (UTF-8). ansiToUtf8 converts the module names the collector gives.
// stopAsked: the user asked for a stop; a program that exited meanwhile (the console's Ctrl+C
// reaches it too) is named stopped. Only for a program that started.
report::CollectedHits HitsOfCollection(const std::vector<collect::MeasuredLine>& lines,
                                       const collect::CollectResult& result, const std::string& command,
                                       const std::function<std::string(const std::string&)>& ansiToUtf8,
                                       bool stopAsked = false);

constexpr int kCollectWritten = 0;
constexpr int kCollectRefused = 1;
constexpr int kCollectFailed = 2;
constexpr int kCollectBelowLimit = 3;
constexpr int kCollectProgramFailed = 4;

// The exit code once the documents are written: 2 for a stop (stopAsked: the user asked for one,
// even when the program ended by itself meanwhile) or no debug information for any measured line,
// then 4 for a program that did not exit with 0, then 3 below the gate.
int CollectExitCode(const collect::CollectResult& result, bool anyLineMeasured, bool belowGate, bool stopAsked);

// The program and its arguments as one line for the documents: a field with a space, a tab or a
// quote, or an empty one, is quoted.
std::string CommandText(const std::string& program, const std::vector<std::string>& arguments);

#endif  // HITMAPPER_CLI_COLLECT_REPORT_H_
