// The comparer's command line (docs/comparer.md), window-free. Paths are quoted by the system's
// argument rules, so spaces and quotes in a path can never shift or add fields.
#ifndef HITMAPPER_RUN_COMPARER_COMMAND_H_
#define HITMAPPER_RUN_COMPARER_COMMAND_H_

#include <array>
#include <cstdint>
#include <string>

#include "text/command_line.h"

inline constexpr char kComparerFileName[] = "DuomatchU_Tool.exe";

// The argument as the system's splitting reads it back (text/command_line.h).
using text::QuoteArgument;

// program, before, after, the window handle, then the seven options in their order: white-space
// position, ignore case, ignore blank lines, ignore line ends, ignore comments, algorithm position,
// indent heuristic.
// With ignoreCodePage a last field 1 asks the comparer to ignore code page differences; without
// it the line is the ten fields it always was.
std::string MakeComparerCommandLine(const std::string& program, const std::string& beforeFile,
                                    const std::string& afterFile, std::int64_t window,
                                    const std::array<int, 7>& options, bool ignoreCodePage = false);

#endif  // HITMAPPER_RUN_COMPARER_COMMAND_H_
