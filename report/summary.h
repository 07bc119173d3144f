// The report's summary for standard output: totals, the logs read, and what was not counted
// (other runs' lines, cut lines, numbers of no tracepoint). English, several lines, each ending
// in a line feed.
#ifndef HITMAPPER_REPORT_SUMMARY_H_
#define HITMAPPER_REPORT_SUMMARY_H_

#include <string>

#include "report/report.h"

namespace report {

std::string FormatSummary(const Report& report);

}  // namespace report

#endif  // HITMAPPER_REPORT_SUMMARY_H_
