#include "analysis/line_follow.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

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

namespace {

// Where the unchanged lines around a run of blocks are short, another reading of the edit may keep
// a block's line on one of them (a comparer's blocks need not be the ones another tool shows): the
// run of blocks and the short unchanged stretches between them are read again as one region. A
// stretch this long is taken to stand in every reading.
constexpr std::int64_t kAnchorLines = 32;
// Rows times 64-bit words of a region's common-subsequence search beyond which the region shrinks
// to its block, and a block beyond which no line is read again (about a quarter of a second).
constexpr std::int64_t kRegionWork = std::int64_t{1} << 26;

// The row of a bit-parallel longest common subsequence over a region's after lines: bit j is 0
// where the subsequence length steps up at after line j, so the length over after lines [0, j) is
// the number of 0 bits below j. Bits past the last after line are never read.
class LcsRow {
  public:
    LcsRow(std::uint64_t* words, std::size_t count) : m_Words(words), m_Count(count) {}

    // Takes in one more before line, given the after lines that hold its text.
    void Add(const std::int32_t* matches, const std::int32_t* matchesEnd, std::uint64_t* scratch) {
        if (matches == matchesEnd) return;
        for (const std::int32_t* j = matches; j != matchesEnd; ++j) {
            scratch[static_cast<std::size_t>(*j) / 64] |= std::uint64_t{1} << (*j % 64);
        }
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < m_Count; ++w) {
            std::uint64_t v = m_Words[w], u = v & scratch[w];
            // v + u with the carry; v - u never borrows, as u only holds bits of v.
            std::uint64_t sum = v + u;
            std::uint64_t carryOut = sum < v ? 1 : 0;
            sum += carry;
            carryOut |= sum < carry ? 1 : 0;
            carry = carryOut;
            m_Words[w] = sum | (v & ~u);
        }
        for (const std::int32_t* j = matches; j != matchesEnd; ++j) scratch[static_cast<std::size_t>(*j) / 64] = 0;
    }

    // The 0 bits below each word, for ZerosBelow.
    void CountZeros(std::vector<std::int32_t>& below) const {
        below.resize(m_Count + 1);
        std::int32_t count = 0;
        for (std::size_t w = 0; w < m_Count; ++w) {
            below[w] = count;
            count += 64 - __builtin_popcountll(m_Words[w]);
        }
        below[m_Count] = count;
    }

    std::int32_t ZerosBelow(std::int32_t j, const std::vector<std::int32_t>& below) const {
        std::size_t w = static_cast<std::size_t>(j) / 64;
        std::int32_t count = below[w];
        if (j % 64 != 0) count += __builtin_popcountll(~m_Words[w] & ((std::uint64_t{1} << (j % 64)) - 1));
        return count;
    }

  private:
    std::uint64_t* m_Words;
    std::size_t m_Count;
};

// For each sought row of a region (n before lines from rows, m after lines from columns), the after
// lines of its text that some longest common subsequence of the region pairs it with, appended as
// (row, column) to found; the rows found are no longer sought on return. Forward rows are kept only
// at every s-th row (s about the square root of n) and worked out again a stretch at a time from the
// bottom, so a region costs about 2 s rows of memory, never rows times columns.
void FindKeptReadings(const std::string_view* rows, std::int32_t n, const std::string_view* columns, std::int32_t m,
                      std::vector<std::uint8_t>& sought, std::vector<std::pair<std::int32_t, std::int32_t>>& found) {
    // Each column's text as a number, its columns in order (first[text] to first[text + 1]), and
    // each row's text (-1: in no column), through an open-addressing table of the columns' texts.
    const std::hash<std::string_view> hash;
    std::size_t slots = 16;
    while (slots < 2 * static_cast<std::size_t>(m)) slots *= 2;
    std::vector<std::int32_t> table(slots, -1);  // a column of each text
    std::vector<std::size_t> hashOfColumn(static_cast<std::size_t>(m));
    std::vector<std::int32_t> textOfColumn(static_cast<std::size_t>(m));
    std::int32_t texts = 0;
    // The slot of a text: the one holding a column of that text, or the empty one where it would go.
    auto slotOf = [&](std::string_view text, std::size_t textHash) {
        std::size_t slot = textHash & (slots - 1);
        while (table[slot] >= 0 &&
               (hashOfColumn[static_cast<std::size_t>(table[slot])] != textHash || columns[table[slot]] != text)) {
            slot = (slot + 1) & (slots - 1);
        }
        return slot;
    };
    for (std::int32_t j = 0; j < m; ++j) {
        hashOfColumn[static_cast<std::size_t>(j)] = hash(columns[j]);
        std::size_t slot = slotOf(columns[j], hashOfColumn[static_cast<std::size_t>(j)]);
        if (table[slot] < 0) {
            table[slot] = j;
            textOfColumn[static_cast<std::size_t>(j)] = texts++;
        } else {
            textOfColumn[static_cast<std::size_t>(j)] = textOfColumn[static_cast<std::size_t>(table[slot])];
        }
    }
    std::vector<std::int32_t> textOfRow(static_cast<std::size_t>(n), -1);
    bool anySought = false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::size_t slot = slotOf(rows[i], hash(rows[i]));
        if (table[slot] >= 0) {
            textOfRow[static_cast<std::size_t>(i)] = textOfColumn[static_cast<std::size_t>(table[slot])];
            anySought |= sought[static_cast<std::size_t>(i)] != 0;
        }
    }
    if (!anySought) return;
    std::vector<std::int32_t> first(static_cast<std::size_t>(texts) + 1, 0), forward(static_cast<std::size_t>(m)),
        backward(static_cast<std::size_t>(m));
    for (std::int32_t text : textOfColumn) ++first[static_cast<std::size_t>(text) + 1];
    for (std::size_t t = 0; t < static_cast<std::size_t>(texts); ++t) first[t + 1] += first[t];
    {
        std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
        for (std::int32_t j = 0; j < m; ++j) forward[static_cast<std::size_t>(fill[textOfColumn[j]]++)] = j;
        // The same columns counted from the end, for the rows read from the bottom.
        for (std::size_t t = 0; t < static_cast<std::size_t>(texts); ++t) {
            for (std::int32_t k = first[t]; k < first[t + 1]; ++k) {
                backward[static_cast<std::size_t>(k)] =
                    m - 1 - forward[static_cast<std::size_t>(first[t + 1] - 1 - (k - first[t]))];
            }
        }
    }
    auto matches = [&](const std::vector<std::int32_t>& order, std::int32_t row, bool end) {
        std::int32_t text = textOfRow[static_cast<std::size_t>(row)];
        if (text < 0) return order.data();
        return order.data() + first[static_cast<std::size_t>(text) + (end ? 1 : 0)];
    };

    auto search = [&] {
        const std::size_t words = (static_cast<std::size_t>(m) + 63) / 64;
        std::vector<std::uint64_t> scratch(words, 0);
        std::int32_t stride = 1;
        while (static_cast<std::int64_t>(stride) * stride < n) ++stride;
        const std::size_t checkpointCount = static_cast<std::size_t>((n + stride - 1) / stride);
        std::vector<std::uint64_t> checkpoints(checkpointCount * words), current(words, ~std::uint64_t{0});
        LcsRow row(current.data(), words);
        for (std::int32_t i = 0; i < n; ++i) {
            if (i % stride == 0) std::copy(current.begin(), current.end(), checkpoints.begin() + (i / stride) * words);
            row.Add(matches(forward, i, false), matches(forward, i, true), scratch.data());
        }
        std::vector<std::int32_t> zeros, backZeros;
        row.CountZeros(zeros);
        const std::int32_t length = row.ZerosBelow(m, zeros);

        std::vector<std::uint64_t> backWords(words, ~std::uint64_t{0});
        LcsRow back(backWords.data(), words);  // over the rows below, read from the end
        std::vector<std::uint64_t> stretch(static_cast<std::size_t>(stride) * words);
        for (std::int32_t top = (n - 1) / stride * stride; top >= 0 && n > 0; top -= stride) {
            const std::int32_t end = std::min(n, top + stride);
            std::copy(checkpoints.begin() + (top / stride) * words, checkpoints.begin() + (top / stride + 1) * words,
                      stretch.begin());
            for (std::int32_t i = top; i + 1 < end; ++i) {
                std::uint64_t* words0 = stretch.data() + static_cast<std::size_t>(i - top) * words;
                std::copy(words0, words0 + words, words0 + words);
                LcsRow(words0 + words, words)
                    .Add(matches(forward, i, false), matches(forward, i, true), scratch.data());
            }
            for (std::int32_t i = end - 1; i >= top; --i) {
                if (sought[static_cast<std::size_t>(i)] && textOfRow[static_cast<std::size_t>(i)] >= 0) {
                    LcsRow above(stretch.data() + static_cast<std::size_t>(i - top) * words, words);
                    above.CountZeros(zeros);
                    back.CountZeros(backZeros);
                    for (const std::int32_t* j = matches(forward, i, false); j != matches(forward, i, true); ++j) {
                        if (above.ZerosBelow(*j, zeros) + 1 + back.ZerosBelow(m - 1 - *j, backZeros) == length) {
                            found.push_back({i, *j});
                        }
                    }
                }
                back.Add(matches(backward, i, false), matches(backward, i, true), scratch.data());
            }
        }
    };
    const std::size_t foundBefore = found.size();
    search();
    // Another tool may set aside the lines that occur many times (blank lines, braces) and keep the
    // rarer ones in their place: the rarer lines are read again on their own, for those not yet found.
    for (std::size_t k = foundBefore; k < found.size(); ++k) sought[static_cast<std::size_t>(found[k].first)] = 0;
    std::int32_t limit = 1;
    while (static_cast<std::int64_t>(limit) * limit < m) ++limit;
    bool anyFrequent = false;
    anySought = false;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t text = textOfRow[static_cast<std::size_t>(i)];
        if (text < 0) continue;
        if (first[static_cast<std::size_t>(text) + 1] - first[static_cast<std::size_t>(text)] > limit) {
            textOfRow[static_cast<std::size_t>(i)] = -1;
            anyFrequent = true;
        } else {
            anySought |= sought[static_cast<std::size_t>(i)] != 0;
        }
    }
    if (anyFrequent && anySought) search();
}

}  // namespace

LineFollower::LineFollower(const std::vector<DiffInfo>& beforeRanges, const std::vector<DiffInfo>& afterRanges,
                           const std::vector<std::string_view>& beforeLines,
                           const std::vector<std::string_view>& afterLines, const std::vector<std::int32_t>& askedLines)
    : m_Lines(beforeLines.size()), m_AfterCount(static_cast<std::int32_t>(afterLines.size())) {
    const std::int64_t beforeCount = static_cast<std::int64_t>(beforeLines.size());
    const std::int64_t afterCount = static_cast<std::int64_t>(afterLines.size());
    // 64-bit line numbers: a block from another comparer may name any 32-bit line.
    std::int64_t next = 0;                                  // the first before line not yet placed
    std::int64_t shift = 0;                                 // after line minus before line for unchanged lines at next
    std::vector<std::uint8_t> taken(afterLines.size(), 0);  // after lines a before line already holds
    const auto placeUnchanged = [&](std::int64_t end) {
        for (end = std::min(end, beforeCount); next < end; ++next) {
            std::int32_t line = static_cast<std::int32_t>(Clamp(next + shift));
            m_Lines[static_cast<std::size_t>(next)] = {line, FollowOutcome::kUnchanged};
            if (afterCount > 0) taken[static_cast<std::size_t>(line)] = 1;
        }
    };

    // The lines of each block, and the unchanged stretch above it.
    struct Block {
        std::int64_t stretchFirst, stretchShift;  // the unchanged lines above: before [stretchFirst, first)
        std::int64_t first, end;                  // before lines [first, end) inside the block
        std::int64_t afterFirst, afterEnd;        // after lines [afterFirst, afterEnd) of the block
    };
    std::vector<Block> blocks;
    std::size_t blockCount = std::min(beforeRanges.size(), afterRanges.size());
    for (std::size_t block = 0; block < blockCount; ++block) {
        const std::int64_t beforeFirst = beforeRanges[block].m_First, beforeLast = beforeRanges[block].m_Last;
        const std::int64_t afterFirst = afterRanges[block].m_First, afterLast = afterRanges[block].m_Last;
        const std::int64_t stretchFirst = next, stretchShift = shift;
        placeUnchanged(beforeFirst);
        const std::int64_t insideEnd = std::min(beforeLast + 1, beforeCount);
        // Every block, those that only insert included: their lines are part of the region around.
        const std::int64_t afterBlockFirst = std::min(std::max<std::int64_t>(afterFirst, 0), afterCount);
        blocks.push_back({stretchFirst, stretchShift, next, std::max(next, insideEnd), afterBlockFirst,
                          std::max(std::min(afterLast + 1, afterCount), afterBlockFirst)});
        const std::int32_t gone = static_cast<std::int32_t>(Clamp(afterFirst));
        for (; next < insideEnd; ++next) m_Lines[static_cast<std::size_t>(next)] = {gone, FollowOutcome::kGone};
        // Below a block its two ends line up, whatever the block holds (an inserted run of ignored
        // lines has a before range of negative length).
        shift = afterLast - beforeLast;
    }
    const std::int64_t tailFirst = next, tailShift = shift;
    placeUnchanged(beforeCount);
    m_EndShift = shift;
    if (blocks.empty()) return;

    // Each block's lines read again with the unchanged stretches around it that are short (see
    // kAnchorLines): a line that some longest common subsequence of the region keeps is found.
    // (before line, after line) of every reading found, sorted once all regions are read.
    std::vector<std::pair<std::int32_t, std::int32_t>> readings;
    // The before and after lines where an unchanged stretch of a region's edge starts or ends.
    struct Stretch {
        std::int64_t first, end, shift;
    };
    auto stretchAt = [&](std::size_t block) {  // the stretch above block `block`, or below the last
        if (block < blocks.size()) {
            return Stretch{blocks[block].stretchFirst, blocks[block].first, blocks[block].stretchShift};
        }
        return Stretch{tailFirst, beforeCount, tailShift};
    };
    auto clampAfter = [&](std::int64_t line) { return std::max<std::int64_t>(0, std::min(line, afterCount)); };
    std::vector<std::pair<std::int32_t, std::int32_t>> found;
    auto readAgain = [&](std::int64_t rowFirst, std::int64_t rowEnd, std::int64_t columnFirst, std::int64_t columnEnd,
                         std::size_t fromBlock, std::size_t toBlock) {
        columnEnd = std::max(columnEnd, columnFirst);
        std::vector<std::uint8_t> sought(static_cast<std::size_t>(rowEnd - rowFirst), 0);
        bool any = false;
        for (std::size_t b = fromBlock; b < toBlock; ++b) {
            for (std::int64_t line = blocks[b].first; line < blocks[b].end; ++line) {
                sought[static_cast<std::size_t>(line - rowFirst)] = 1;
                any = true;
            }
        }
        if (!any || columnEnd == columnFirst) return;
        found.clear();
        FindKeptReadings(beforeLines.data() + rowFirst, static_cast<std::int32_t>(rowEnd - rowFirst),
                         afterLines.data() + columnFirst, static_cast<std::int32_t>(columnEnd - columnFirst), sought,
                         found);
        for (const auto& [row, column] : found) {
            readings.push_back(
                {static_cast<std::int32_t>(rowFirst + row), static_cast<std::int32_t>(columnFirst + column)});
        }
    };
    auto work = [](std::int64_t rows, std::int64_t columns) { return rows * ((columns + 63) / 64 + 1); };
    // Regions never share a line, so what a line becomes does not hang on which others are asked.
    std::vector<std::int32_t> asked(askedLines);
    std::sort(asked.begin(), asked.end());
    std::int64_t rowsTaken = 0, columnsTaken = 0;
    for (std::size_t from = 0; from < blocks.size();) {
        std::size_t to = from + 1;
        while (to < blocks.size() && blocks[to].first - blocks[to].stretchFirst < kAnchorLines) ++to;
        auto above = stretchAt(from), below = stretchAt(to);
        const std::int64_t rowFirst = std::max({above.first, above.end - kAnchorLines + 1, rowsTaken});
        const std::int64_t rowEnd = std::max(rowFirst, std::min(below.end, below.first + kAnchorLines - 1));
        const std::int64_t columnFirst = std::max(clampAfter(rowFirst + above.shift), columnsTaken);
        const std::int64_t columnEnd = std::max(columnFirst, clampAfter(rowEnd + below.shift));
        rowsTaken = rowEnd;
        columnsTaken = columnEnd;
        // A line asked about inside one of the blocks.
        auto firstAsked = std::lower_bound(asked.begin(), asked.end(), blocks[from].first);
        bool wanted = askedLines.empty();
        for (std::size_t b = from; b < to && !wanted && firstAsked != asked.end(); ++b) {
            while (firstAsked != asked.end() && *firstAsked < blocks[b].first) ++firstAsked;
            wanted = firstAsked != asked.end() && *firstAsked < blocks[b].end;
        }
        if (!wanted) {
            from = to;
            continue;
        }
        if (work(rowEnd - rowFirst, columnEnd - columnFirst) <= kRegionWork) {
            readAgain(rowFirst, rowEnd, columnFirst, columnEnd, from, to);
        } else {
            // Too large to read as one: each block on its own, if it fits.
            for (std::size_t b = from; b < to; ++b) {
                if (work(blocks[b].end - blocks[b].first, blocks[b].afterEnd - blocks[b].afterFirst) <= kRegionWork) {
                    readAgain(blocks[b].first, blocks[b].end, blocks[b].afterFirst, blocks[b].afterEnd, b, b + 1);
                }
            }
        }
        from = to;
    }

    // A found line takes a line of its reading that no other before line holds; failing that, one
    // of its block with its text (the block may hold lines a longer reading would keep); failing
    // that, it shares the line of its reading with the unchanged or matched line there.
    std::sort(readings.begin(), readings.end());
    readings.erase(std::unique(readings.begin(), readings.end()), readings.end());
    for (std::size_t k = 0; k < readings.size(); ++k) {
        const auto [line, after] = readings[k];
        FollowedLine& followed = m_Lines[static_cast<std::size_t>(line)];
        if (followed.outcome == FollowOutcome::kGone && !taken[static_cast<std::size_t>(after)]) {
            taken[static_cast<std::size_t>(after)] = 1;
            followed = {after, FollowOutcome::kMatched};
        }
    }
    auto reading = readings.begin();
    for (const Block& block : blocks) {
        bool anyGone = false;
        for (std::int64_t line = block.first; line < block.end && !anyGone; ++line) {
            anyGone = m_Lines[static_cast<std::size_t>(line)].outcome == FollowOutcome::kGone;
        }
        if (!anyGone) continue;
        // Each text's free after lines of this block in order, taken from the back once reversed.
        // A map of its own per block: clearing one map would cost its largest size for every block.
        std::unordered_map<std::string_view, std::vector<std::int32_t>> afterLinesOf;
        for (std::int64_t line = block.afterEnd - 1; line >= block.afterFirst; --line) {
            if (!taken[static_cast<std::size_t>(line)]) {
                afterLinesOf[afterLines[static_cast<std::size_t>(line)]].push_back(static_cast<std::int32_t>(line));
            }
        }
        for (std::int64_t line = block.first; line < block.end; ++line) {
            FollowedLine& followed = m_Lines[static_cast<std::size_t>(line)];
            if (followed.outcome != FollowOutcome::kGone) continue;
            while (reading != readings.end() && reading->first < line) ++reading;
            auto found = afterLinesOf.find(beforeLines[static_cast<std::size_t>(line)]);
            if (found != afterLinesOf.end() && !found->second.empty()) {
                followed = {found->second.back(), FollowOutcome::kMatched};
                taken[static_cast<std::size_t>(found->second.back())] = 1;
                found->second.pop_back();
            } else if (reading != readings.end() && reading->first == line) {
                followed = {reading->second, FollowOutcome::kShared};
            }
        }
    }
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

std::vector<std::int32_t> BreakpointLines(const std::vector<const BreakpointXMLData*>& breakpoints) {
    std::vector<std::int32_t> lines;
    lines.reserve(2 * breakpoints.size());
    for (const BreakpointXMLData* breakpoint : breakpoints) {
        lines.push_back(LenientInt(breakpoint->TextPosition.startLine));
        lines.push_back(LenientInt(breakpoint->TextPosition.EndLine));
    }
    return lines;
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
