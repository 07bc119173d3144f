// Between the collector and the report, for every front end that runs a program under the
// collector: the lines a trace run measured as the collector takes them, its outcomes as the
// report's hits, and the program's command line. Window-free.
#ifndef HITMAPPER_COLLECT_COLLECT_HITS_H_
#define HITMAPPER_COLLECT_COLLECT_HITS_H_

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

// The program and its arguments as one line for the documents: a field with a space, a tab or a
// quote, or an empty one, is quoted.
std::string CommandText(const std::string& program, const std::vector<std::string>& arguments);

// A line of arguments as the C runtime of the started program splits it (the collector quotes each
// field back that way): blanks separate fields, quotes group them, backslashes escape a quote.
std::vector<std::string> SplitArguments(const std::string& line);

#endif  // HITMAPPER_COLLECT_COLLECT_HITS_H_
