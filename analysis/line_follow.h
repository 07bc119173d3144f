// Input breakpoints that follow their text through one pair's line alignment (the follow mode): a
// before line maps to the after line that holds the same text, or, when its text is gone, to where
// the deleted lines stood, and never off the after file.
#ifndef HITMAPPER_ANALYSIS_LINE_FOLLOW_H_
#define HITMAPPER_ANALYSIS_LINE_FOLLOW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/diff_info.h"
#include "breakpoints/breakpoint_xml_data.h"

// The lines of a text without their ends, split as the comparer splits them (at LF, CR LF and a lone
// CR), so that line n here is line n of its blocks. Views into text.
std::vector<std::string_view> SplitLineTexts(std::string_view text);

// What became of a before line.
enum class FollowOutcome : std::uint8_t {
    kUnchanged,   // outside every block: the line its unchanged neighbours put it on (the same text,
                  // up to what the comparison options ignore)
    kMatched,     // inside a changed block, on a line with the same text that no other before line holds:
                  // where a longest common subsequence of the lines around keeps it, or in the block
    kShared,      // inside a changed block, on the line with the same text where a longest common
                  // subsequence of the lines around keeps it, which another before line also holds
    kGone,        // inside a changed block that no such reading keeps and whose after range has no
                  // free line of its text: where the block stands
    kNoSuchLine,  // below 0 or past the before file's last line: moved by the shift at that end
};

struct FollowedLine {
    std::int32_t line = 0;  // in the after file: 0 to its last line; 0 when it has no line
    FollowOutcome outcome = FollowOutcome::kUnchanged;
};

// The alignment of one pair, worked out once for every before line.
class LineFollower {
  public:
    // beforeRanges[n] and afterRanges[n] form block n, in file order, as the comparer reports them
    // (an empty side is (n, n - 1); inserted ignored lines are (n, n - 1 - q) / (m, m - 1)); ranges
    // without a partner are ignored, as are lines of a range past either file. Texts are compared
    // byte for byte, so both files' lines must be in one encoding. The views are not kept.
    // askedLines, when not empty, names the before lines that will be asked about: the changed
    // blocks far from all of them are not read again (a line asked about comes out the same).
    LineFollower(const std::vector<DiffInfo>& beforeRanges, const std::vector<DiffInfo>& afterRanges,
                 const std::vector<std::string_view>& beforeLines, const std::vector<std::string_view>& afterLines,
                 const std::vector<std::int32_t>& askedLines = {});

    // Where a before line is now. A changed block's line that some longest common subsequence of
    // the block and the short unchanged stretches around it keeps (the edit read another way, as
    // another tool may read it) is found on such a line; the other lines of one text take the
    // block's free after lines of that text in order, each at most once.
    FollowedLine Follow(std::int32_t beforeLine) const;

    std::int32_t AfterLineCount() const { return m_AfterCount; }

  private:
    std::int64_t Clamp(std::int64_t line) const;

    std::vector<FollowedLine> m_Lines;  // one per before line
    std::int64_t m_EndShift = 0;        // after line minus before line below the last block
    std::int32_t m_AfterCount = 0;
};

// The start and end lines of breakpoints, as askedLines of a LineFollower that moves them.
std::vector<std::int32_t> BreakpointLines(const std::vector<const BreakpointXMLData*>& breakpoints);

// The moved input breakpoints of one pair, in input order.
struct FollowedBreakpoints {
    std::vector<BreakpointXMLData> moved;
    std::vector<FollowOutcome> outcomes;  // one per moved record: that of its start line
    std::int32_t boundLeftOut = 0;        // bound entries, which are not written
};

// Moves the pair's input breakpoints (the records whose file names this pair, in input order):
// startLine and EndLine are mapped separately and rewritten with "%d" (an end above its start becomes
// the start), FileName becomes fileName (element text). A breakpoint whose start line is gone is kept
// disabled (IsEnabled 0) with the label kGoneLineLabel added (AddLabel). Bound entries are left out.
FollowedBreakpoints FollowInputBreakpoints(const std::vector<const BreakpointXMLData*>& breakpoints,
                                           const LineFollower& follower, const std::string& fileName);

// A Labels field with one more label, in the form it already has: another <String> child after the
// last one, indented like it, when it holds children; ", " and the label after plain text (the form
// new breakpoints of this tool carry); a <String> child on a line of its own, indented as the writer
// indents a breakpoint's elements, when it is empty or white space. Unchanged when it already holds
// the label. label is element text.
std::string AddLabel(std::string_view labels, std::string_view label);

#endif  // HITMAPPER_ANALYSIS_LINE_FOLLOW_H_
