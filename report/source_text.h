// The after sources a report shows: read through a function the caller supplies (the solution
// folder and the platform's files), decoded to UTF-8 lines.
#ifndef HITMAPPER_REPORT_SOURCE_TEXT_H_
#define HITMAPPER_REPORT_SOURCE_TEXT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932.h"

namespace report {

// The bytes of the source a tracepoint's file name names, given that name decoded (UTF-8, as
// stored: ".\src\a.cpp"); nothing when it cannot be read.
using SourceReader = std::function<std::optional<std::string>(const std::string& path)>;

// The lines of a source as UTF-8 without their line ends, the first line first: code page 932,
// UTF-8 with or without a byte-order mark and UTF-16 with one, split where the comparer splits
// (LF, CR LF, a lone CR), so line numbers are the breakpoints' own.
std::vector<std::string> SourceLines(std::string_view bytes, const text::Cp932ToUtf8& fromCp932);

}  // namespace report

#endif  // HITMAPPER_REPORT_SOURCE_TEXT_H_
