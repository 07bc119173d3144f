// The report as Markdown for a pull request comment: the totals and a table of files, worst first,
// with the lines not hit as ranges ("12-15, 20").
#ifndef HITMAPPER_REPORT_MARKDOWN_REPORT_H_
#define HITMAPPER_REPORT_MARKDOWN_REPORT_H_

#include <string>
#include <vector>

#include "report/report.h"

namespace report {

std::string FormatMarkdown(const Report& report);

// Ascending line numbers as ranges: consecutive lines joined ("12-15, 20").
std::string LineRanges(const std::vector<std::int32_t>& lines);

}  // namespace report

#endif  // HITMAPPER_REPORT_MARKDOWN_REPORT_H_
