#include "analysis/line_shifts.h"

#include <algorithm>

namespace {

// GetLineShift for many lines at once: the records sorted by line with running sums, so that a
// lookup is a binary search instead of a walk over every record. Wrapping sums do not depend on
// the order of adding, so the result is exactly GetLineShift's.
class LineShifter {
  public:
    explicit LineShifter(const std::vector<ChangeInfo>& changeInfoList) : m_Changes(changeInfoList) {
        std::sort(m_Changes.begin(), m_Changes.end(),
                  [](const ChangeInfo& a, const ChangeInfo& b) { return a.m_Line < b.m_Line; });
        m_Sums.reserve(m_Changes.size());
        std::int32_t sum = 0;
        for (const ChangeInfo& change : m_Changes) {
            sum = WrapAdd(sum, change.m_Delta);
            m_Sums.push_back(sum);
        }
    }

    std::int32_t ShiftAt(std::int32_t line) const {
        auto end = std::upper_bound(m_Changes.begin(), m_Changes.end(), line,
                                    [](std::int32_t value, const ChangeInfo& change) { return value < change.m_Line; });
        return end == m_Changes.begin() ? 0 : m_Sums[static_cast<std::size_t>(end - m_Changes.begin()) - 1];
    }

  private:
    std::vector<ChangeInfo> m_Changes;
    std::vector<std::int32_t> m_Sums;
};

}  // namespace

std::vector<ChangeInfo> MakeChangeInfoList(const std::vector<DiffInfo>& beforeRanges,
                                           const std::vector<DiffInfo>& afterRanges) {
    std::vector<ChangeInfo> changeInfoList;
    std::size_t count = std::min(beforeRanges.size(), afterRanges.size());
    changeInfoList.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const DiffInfo& before = beforeRanges[i];
        const DiffInfo& after = afterRanges[i];
        std::int32_t delta = WrapSub(WrapSub(after.m_Last, after.m_First), WrapSub(before.m_Last, before.m_First));
        changeInfoList.push_back({before.m_First, delta});
    }
    return changeInfoList;
}

std::int32_t GetLineShift(const std::vector<ChangeInfo>& changeInfoList, std::int32_t line) {
    std::int32_t shift = 0;
    for (const ChangeInfo& change : changeInfoList) {
        if (change.m_Line <= line) {
            shift = WrapAdd(shift, change.m_Delta);
        }
    }
    return shift;
}

std::vector<BreakpointXMLData> ShiftInputBreakpoints(const std::string& filePath,
                                                     const std::vector<ChangeInfo>& changeInfoList,
                                                     const std::vector<BreakpointXMLData>& breakpoints) {
    LineShifter shifter(changeInfoList);
    std::vector<BreakpointXMLData> moved;
    for (const BreakpointXMLData& breakpoint : breakpoints) {
        // A bound entry is where the debugger bound its pending parent in a run now over; it binds
        // again when the program runs, and its parentIndex would point elsewhere in the new file.
        if (breakpoint.TextPosition.FileName != filePath || breakpoint.BreakpointType == kBoundBreakpoint) {
            continue;
        }
        BreakpointXMLData copy = breakpoint;
        std::int32_t start = LenientInt(breakpoint.TextPosition.startLine);
        std::int32_t end = LenientInt(breakpoint.TextPosition.EndLine);
        // The shift is taken at the start line only and moves both ends alike.
        std::int32_t shift = shifter.ShiftAt(start);
        copy.TextPosition.startLine = std::to_string(WrapAdd(start, shift));
        copy.TextPosition.EndLine = std::to_string(WrapAdd(end, shift));
        moved.push_back(std::move(copy));
    }
    return moved;
}
