// The report as Cobertura XML, which coverage tools and build servers read: only the measured
// (changed) lines, each with its hit count; one package per folder, one class per file.
#ifndef HITMAPPER_REPORT_COBERTURA_REPORT_H_
#define HITMAPPER_REPORT_COBERTURA_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report.h"

namespace report {

// sourceFolder: the folder the file names are relative to (the solution folder, UTF-8), written as
// sources/source; timestamp: when the report was made, in milliseconds since 1970.
std::string FormatCobertura(const Report& report, std::string_view sourceFolder, std::int64_t timestamp);

}  // namespace report

#endif  // HITMAPPER_REPORT_COBERTURA_REPORT_H_
