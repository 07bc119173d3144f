// The file update of one compared pair: a new breakpoint on every changed line of the after file,
// plus the input breakpoints of that file moved by the line shifts, merged, sorted by line and
// reduced to one breakpoint per line.
#ifndef HITMAPPER_ANALYSIS_BREAKPOINT_SYNTHESIS_H_
#define HITMAPPER_ANALYSIS_BREAKPOINT_SYNTHESIS_H_

#include <string>
#include <string_view>
#include <vector>

#include "analysis/diff_info.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "breakpoints/new_breakpoint.h"
#include "text/cp932.h"

// A dialog or file-system text in the form records hold and the debugger reads: UTF-8, escaped.
// toUtf8 converts the ANSI code page (the platform supplies it; tests fake it).
std::string ToElementText(const std::string& ansi, const text::Cp932ToUtf8& toUtf8);

// The five texts as element text.
NewBreakpointTexts ToElementTexts(const NewBreakpointTexts& texts, const text::Cp932ToUtf8& toUtf8);

// Everything one file update reads. relPath is ".\" plus the after path below the solution folder
// (empty when it lies outside it), in the ANSI code page.
struct FileUpdateInput {
    const std::vector<DiffInfo>& beforeRanges;
    const std::vector<DiffInfo>& afterRanges;
    const std::string& curAfterFile;
    const std::string& curRelPath;
    const std::string& noneFilePath;
    const std::vector<BreakpointXMLData>& inputBreakpoints;
    const NewBreakpointTexts& texts;
    const text::Cp932ToUtf8& toUtf8;
    // When given, new breakpoints go on the lines of these ranges instead of every line of the after
    // ranges (the run's switches for fewer breakpoints); the line shifts still come from all ranges.
    const std::vector<DiffInfo>* newBreakpointRanges = nullptr;
};

// One enabled breakpoint per line of every after range, in range order, ascending within a range;
// none when the after side is NoneFile.dat. fileName and the texts are already element text.
std::vector<BreakpointXMLData> MakeChangedLineBreakpoints(const std::string& curAfterFile,
                                                          const std::string& noneFilePath,
                                                          const std::vector<DiffInfo>& afterRanges,
                                                          const std::string& fileName,
                                                          const NewBreakpointTexts& elementTexts);

// Appends to dest a copy of every source record whose TextPosition.FileName equals filePath exactly.
void AppendBreakpointsOfFile(const std::string& filePath, std::vector<BreakpointXMLData>& dest,
                             const std::vector<BreakpointXMLData>& source);

// Removes one record of the first pair of neighbours with the same numeric startLine: the earlier
// one when its IsEnabled is "0", else the later one. False when there is no such pair.
bool RemoveOneDuplicateBreakpoint(std::vector<BreakpointXMLData>& list);

// Appends the pair's breakpoints, in ascending numeric startLine, to output. Returns how many of
// them are new ones (the others are moved input breakpoints); newFlags, when given, gets a flag per
// appended breakpoint, 1 for a new one.
std::int32_t UpdateFileBreakpoints(const FileUpdateInput& input, std::vector<BreakpointXMLData>& output,
                                   std::vector<std::uint8_t>* newFlags = nullptr);

#endif  // HITMAPPER_ANALYSIS_BREAKPOINT_SYNTHESIS_H_
