#include "analysis/breakpoint_synthesis.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "analysis/line_shifts.h"
#include "text/escape.h"

namespace {

bool SameLine(const BreakpointXMLData& a, const BreakpointXMLData& b) {
    return LenientInt(a.TextPosition.startLine) == LenientInt(b.TextPosition.startLine);
}

std::vector<std::int32_t> StartLines(const std::vector<BreakpointXMLData>& list) {
    std::vector<std::int32_t> keys;
    keys.reserve(list.size());
    for (const BreakpointXMLData& data : list) {
        keys.push_back(LenientInt(data.TextPosition.startLine));
    }
    return keys;
}

// The records that survive de-duplication when the list is visited in the given order: of each
// run of neighbours on one line, the first enabled record, or the last when none is enabled.
std::vector<std::size_t> Survivors(const std::vector<BreakpointXMLData>& list, const std::vector<std::size_t>& order,
                                   const std::vector<std::int32_t>& keys) {
    std::vector<std::size_t> survivors;
    survivors.reserve(order.size());
    std::size_t runStart = 0;
    while (runStart < order.size()) {
        std::size_t runEnd = runStart + 1;
        while (runEnd < order.size() && keys[order[runEnd]] == keys[order[runStart]]) {
            ++runEnd;
        }
        std::size_t survivor = order[runEnd - 1];
        for (std::size_t i = runStart; i < runEnd; ++i) {
            if (list[order[i]].IsEnabled != "0") {
                survivor = order[i];
                break;
            }
        }
        survivors.push_back(survivor);
        runStart = runEnd;
    }
    return survivors;
}

}  // namespace

std::string ToElementText(const std::string& ansi, const text::Cp932ToUtf8& toUtf8) {
    return text::Escape(toUtf8(ansi), text::EscapeFor::kXmlText);
}

NewBreakpointTexts ToElementTexts(const NewBreakpointTexts& texts, const text::Cp932ToUtf8& toUtf8) {
    return {ToElementText(texts.breakpointVersion, toUtf8), ToElementText(texts.checksumVersion, toUtf8),
            ToElementText(texts.textPositionVersion, toUtf8), ToElementText(texts.addressLocationVersion, toUtf8),
            ToElementText(texts.label, toUtf8)};
}

std::vector<BreakpointXMLData> MakeChangedLineBreakpoints(const std::string& curAfterFile,
                                                          const std::string& noneFilePath,
                                                          const std::vector<DiffInfo>& afterRanges,
                                                          const std::string& fileName,
                                                          const NewBreakpointTexts& elementTexts) {
    std::vector<BreakpointXMLData> result;
    if (curAfterFile == noneFilePath) {
        return result;  // an after side that does not exist gets no breakpoints
    }
    // Every new breakpoint is the same record but for its line.
    const BreakpointXMLData data = NewBreakpointTemplate(elementTexts, fileName);
    for (const DiffInfo& range : afterRanges) {
        // A 64-bit counter, so that a range ending at the largest line number still ends.
        for (std::int64_t line = range.m_First; line <= range.m_Last; ++line) {
            std::string breakPointLine = std::to_string(line);
            result.push_back(data);
            result.back().TextPosition.startLine = breakPointLine;
            result.back().TextPosition.EndLine = std::move(breakPointLine);
        }
    }
    return result;
}

void AppendBreakpointsOfFile(const std::string& filePath, std::vector<BreakpointXMLData>& dest,
                             const std::vector<BreakpointXMLData>& source) {
    for (const BreakpointXMLData& data : source) {
        if (data.TextPosition.FileName == filePath) {
            dest.push_back(data);
        }
    }
}

bool RemoveOneDuplicateBreakpoint(std::vector<BreakpointXMLData>& list) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (SameLine(list[i - 1], list[i])) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(list[i - 1].IsEnabled == "0" ? i - 1 : i));
            return true;
        }
    }
    return false;
}

std::int32_t UpdateFileBreakpoints(const FileUpdateInput& input, std::vector<BreakpointXMLData>& output,
                                   std::vector<std::uint8_t>* newFlags) {
    std::vector<ChangeInfo> changeInfoList = MakeChangeInfoList(input.beforeRanges, input.afterRanges);

    // New records hold the dialog's and the file system's texts in the form the file holds them,
    // and input records are selected by the relative path in that same form.
    std::string fileName = ToElementText(input.curRelPath, input.toUtf8);
    NewBreakpointTexts elementTexts = ToElementTexts(input.texts, input.toUtf8);

    std::vector<BreakpointXMLData> tmpBreakDataList = MakeChangedLineBreakpoints(
        input.curAfterFile, input.noneFilePath,
        input.newBreakpointRanges ? *input.newBreakpointRanges : input.afterRanges, fileName, elementTexts);
    const std::size_t newCount = tmpBreakDataList.size();
    std::vector<BreakpointXMLData> chaseBreakDataList =
        ShiftInputBreakpoints(fileName, changeInfoList, input.inputBreakpoints);
    AppendBreakpointsOfFile(fileName, tmpBreakDataList, chaseBreakDataList);

    // A stable sort by numeric start line (new breakpoints first on a shared line, moved ones in
    // input order) and the removal of duplicates, done on indices so that each record moves once.
    std::vector<std::int32_t> keys = StartLines(tmpBreakDataList);
    std::vector<std::size_t> order(tmpBreakDataList.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::size_t> survivors = Survivors(tmpBreakDataList, order, keys);
    std::int32_t newWritten = 0;
    for (std::size_t index : survivors) {
        if (index < newCount) ++newWritten;
        if (newFlags != nullptr) newFlags->push_back(index < newCount ? 1 : 0);
        output.push_back(std::move(tmpBreakDataList[index]));
    }
    return newWritten;
}
