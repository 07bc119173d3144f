// The report as JSON, for scripts: the totals, and per file the lines hit with their counts and
// the lines not hit (editor line numbers), worst file first. See docs/report.md for the fields.
#ifndef HITMAPPER_REPORT_JSON_REPORT_H_
#define HITMAPPER_REPORT_JSON_REPORT_H_

#include <string>

#include "report/report.h"

namespace report {

std::string FormatJson(const Report& report);

}  // namespace report

#endif  // HITMAPPER_REPORT_JSON_REPORT_H_
