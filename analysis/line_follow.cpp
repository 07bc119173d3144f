#include "analysis/line_follow.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/line_shifts.h"
#include "analysis/ui_texts.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// True when one of the ','-separated pieces of a plain-text Labels field is the label.
bool HasPlainLabel(std::string_view labels, std::string_view label) {
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = labels.find(',', start);
        if (Trimmed(labels.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)) ==
            label) {
            return true;
        }
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

}  // namespace

std::vector<std::string_view> SplitLineTexts(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

LineFollower::LineFollower(const std::vector<DiffInfo>& beforeRanges, const std::vector<DiffInfo>& afterRanges,
                           const std::vector<std::string_view>& beforeLines,
                           const std::vector<std::string_view>& afterLines)
    : m_Lines(beforeLines.size()), m_AfterCount(static_cast<std::int32_t>(afterLines.size())) {
    const std::int64_t beforeCount = static_cast<std::int64_t>(beforeLines.size());
    const std::int64_t afterCount = static_cast<std::int64_t>(afterLines.size());
    // 64-bit line numbers: a block from another comparer may name any 32-bit line.
    std::int64_t next = 0;   // the first before line not yet placed
    std::int64_t shift = 0;  // after line minus before line for unchanged lines at next
    const auto placeUnchanged = [&](std::int64_t end) {
        for (end = std::min(end, beforeCount); next < end; ++next) {
            m_Lines[static_cast<std::size_t>(next)] = {static_cast<std::int32_t>(Clamp(next + shift)),
                                                       FollowOutcome::kUnchanged};
        }
    };

    std::size_t blockCount = std::min(beforeRanges.size(), afterRanges.size());
    for (std::size_t block = 0; block < blockCount; ++block) {
        const std::int64_t beforeFirst = beforeRanges[block].m_First, beforeLast = beforeRanges[block].m_Last;
        const std::int64_t afterFirst = afterRanges[block].m_First, afterLast = afterRanges[block].m_Last;
        placeUnchanged(beforeFirst);
        const std::int64_t insideEnd = std::min(beforeLast + 1, beforeCount);
        if (next < insideEnd) {
            // Each text's after lines of this block in order, taken from the back once reversed. A map
            // of its own per block: clearing one map would cost its largest size for every block.
            std::unordered_map<std::string_view, std::vector<std::int32_t>> afterLinesOf;
            for (std::int64_t line = std::min(afterLast, afterCount - 1); line >= std::max<std::int64_t>(afterFirst, 0);
                 --line) {
                afterLinesOf[afterLines[static_cast<std::size_t>(line)]].push_back(static_cast<std::int32_t>(line));
            }
            const std::int32_t gone = static_cast<std::int32_t>(Clamp(afterFirst));
            for (; next < insideEnd; ++next) {
                FollowedLine& followed = m_Lines[static_cast<std::size_t>(next)];
                auto found = afterLinesOf.find(beforeLines[static_cast<std::size_t>(next)]);
                if (found != afterLinesOf.end() && !found->second.empty()) {
                    followed = {found->second.back(), FollowOutcome::kMatched};
                    found->second.pop_back();
                } else {
                    followed = {gone, FollowOutcome::kGone};
                }
            }
        }
        // Below a block its two ends line up, whatever the block holds (an inserted run of ignored
        // lines has a before range of negative length).
        shift = afterLast - beforeLast;
    }
    placeUnchanged(beforeCount);
    m_EndShift = shift;
}

std::int64_t LineFollower::Clamp(std::int64_t line) const {
    return std::max<std::int64_t>(0, std::min<std::int64_t>(line, static_cast<std::int64_t>(m_AfterCount) - 1));
}

FollowedLine LineFollower::Follow(std::int32_t beforeLine) const {
    if (beforeLine >= 0 && static_cast<std::size_t>(beforeLine) < m_Lines.size()) {
        return m_Lines[static_cast<std::size_t>(beforeLine)];
    }
    // Above the first block nothing has shifted; below the last one the end shift holds.
    std::int64_t shift = beforeLine < 0 ? 0 : m_EndShift;
    return {static_cast<std::int32_t>(Clamp(beforeLine + shift)), FollowOutcome::kNoSuchLine};
}

FollowedBreakpoints FollowInputBreakpoints(const std::vector<const BreakpointXMLData*>& breakpoints,
                                           const LineFollower& follower, const std::string& fileName) {
    FollowedBreakpoints result;
    result.moved.reserve(breakpoints.size());
    result.outcomes.reserve(breakpoints.size());
    for (const BreakpointXMLData* breakpoint : breakpoints) {
        // A bound entry binds again when the program runs, and its parentIndex would point elsewhere.
        if (breakpoint->BreakpointType == kBoundBreakpoint) {
            ++result.boundLeftOut;
            continue;
        }
        FollowedLine start = follower.Follow(LenientInt(breakpoint->TextPosition.startLine));
        FollowedLine end = follower.Follow(LenientInt(breakpoint->TextPosition.EndLine));
        BreakpointXMLData moved = *breakpoint;
        moved.TextPosition.FileName = fileName;
        moved.TextPosition.startLine = std::to_string(start.line);
        moved.TextPosition.EndLine = std::to_string(std::max(start.line, end.line));
        if (start.outcome == FollowOutcome::kGone) {
            moved.IsEnabled = "0";
            moved.Labels = AddLabel(moved.Labels, kGoneLineLabel);
        }
        result.moved.push_back(std::move(moved));
        result.outcomes.push_back(start.outcome);
    }
    return result;
}

std::string AddLabel(std::string_view labels, std::string_view label) {
    const std::string child = "<String>" + std::string(label) + "</String>";
    std::size_t lastOpen = labels.rfind("<String>");
    if (lastOpen != std::string_view::npos) {
        if (labels.find(child) != std::string_view::npos) return std::string(labels);
        std::size_t indentStart = lastOpen;
        while (indentStart > 0 && IsBlank(labels[indentStart - 1])) --indentStart;
        std::size_t lastClose = labels.find("</String>", lastOpen);
        // The new child goes right after the last one, preceded by the white space that preceded it.
        std::size_t at = lastClose == std::string_view::npos ? labels.size() : lastClose + 9;
        std::string result(labels.substr(0, at));
        result.append(labels.substr(indentStart, lastOpen - indentStart));
        result += child;
        result.append(labels.substr(at));
        return result;
    }
    if (Trimmed(labels).empty()) {
        // The writer puts a breakpoint's elements at three tabs, so a child line is at four.
        return "\n\t\t\t\t" + child + "\n\t\t\t";
    }
    if (HasPlainLabel(labels, label)) return std::string(labels);
    return std::string(labels) + ", " + std::string(label);
}
