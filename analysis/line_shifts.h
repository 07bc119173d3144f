// Line shifts of one file pair: the comparer's blocks become change records, and the input
// breakpoints of the file follow them into the after version. Nothing is clamped.
#ifndef HITMAPPER_ANALYSIS_LINE_SHIFTS_H_
#define HITMAPPER_ANALYSIS_LINE_SHIFTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/diff_info.h"
#include "breakpoints/breakpoint_xml_data.h"

// One change record per block, in block order; ranges without a partner on the other side are ignored.
std::vector<ChangeInfo> MakeChangeInfoList(const std::vector<DiffInfo>& beforeRanges,
                                           const std::vector<DiffInfo>& afterRanges);

// The sum of m_Delta over every record whose m_Line is at most line; the order does not matter.
std::int32_t GetLineShift(const std::vector<ChangeInfo>& changeInfoList, std::int32_t line);

// The BreakpointType of an entry that records where a pending breakpoint was bound.
inline constexpr char kBoundBreakpoint[] = "BoundBreakpoint";

// Moved copies of the breakpoints whose TextPosition.FileName equals filePath exactly, in list
// order: startLine and EndLine both move by the shift at startLine and are rewritten with "%d".
// Bound entries are left out.
std::vector<BreakpointXMLData> ShiftInputBreakpoints(const std::string& filePath,
                                                     const std::vector<ChangeInfo>& changeInfoList,
                                                     const std::vector<BreakpointXMLData>& breakpoints);

#endif  // HITMAPPER_ANALYSIS_LINE_SHIFTS_H_
