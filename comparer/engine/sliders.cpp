#include <algorithm>
#include <vector>

#include "comparer/engine/sequence_diff.h"

namespace comparer {
namespace {

// How good a place between two lines is for a block edge, from the blank lines and indentation
// around it. Lower is better. The weights were tuned by others on a large body of real diffs.
constexpr int kStartOfFilePenalty = 1;
constexpr int kEndOfFilePenalty = 21;
constexpr int kTotalBlankWeight = -30;
constexpr int kPostBlankWeight = 6;
constexpr int kRelativeIndentPenalty = -4;
constexpr int kRelativeIndentWithBlankPenalty = 10;
constexpr int kRelativeOutdentPenalty = 24;
constexpr int kRelativeOutdentWithBlankPenalty = 17;
constexpr int kRelativeDedentPenalty = 23;
constexpr int kRelativeDedentWithBlankPenalty = 17;
constexpr int kIndentWeight = 60;
constexpr int kMaxBlanks = 20;
constexpr std::int64_t kMaxSliding = 100;

struct EdgeScore {
    int effectiveIndent = 0;
    int penalty = 0;
};

// The lines around the place just before line `at`.
struct Surroundings {
    bool endOfFile;
    int indent;       // of line `at`, -1 when blank
    int blankAbove;   // blank lines right above
    int indentAbove;  // of the first non-blank line above, -1 when none
    int blankBelow;   // blank lines right below line `at`
    int indentBelow;  // of the first non-blank line below line `at`, -1 when none
};

Surroundings Measure(const std::int16_t* indents, std::int64_t n, std::int64_t at) {
    Surroundings s{};
    s.endOfFile = at >= n;
    s.indent = s.endOfFile ? -1 : indents[at];
    s.indentAbove = -1;
    for (std::int64_t i = at - 1; i >= 0; --i) {
        if (indents[i] != -1) {
            s.indentAbove = indents[i];
            break;
        }
        if (++s.blankAbove == kMaxBlanks) {
            s.indentAbove = 0;
            break;
        }
    }
    s.indentBelow = -1;
    for (std::int64_t i = at + 1; i < n; ++i) {
        if (indents[i] != -1) {
            s.indentBelow = indents[i];
            break;
        }
        if (++s.blankBelow == kMaxBlanks) {
            s.indentBelow = 0;
            break;
        }
    }
    return s;
}

void AddEdge(const Surroundings& s, EdgeScore& score) {
    if (s.indentAbove == -1 && s.blankAbove == 0) score.penalty += kStartOfFilePenalty;
    if (s.endOfFile) score.penalty += kEndOfFilePenalty;
    int blankBelow = s.indent == -1 ? 1 + s.blankBelow : 0;
    int totalBlank = s.blankAbove + blankBelow;
    score.penalty += kTotalBlankWeight * totalBlank + kPostBlankWeight * blankBelow;
    int indent = s.indent != -1 ? s.indent : s.indentBelow;
    bool anyBlanks = totalBlank != 0;
    score.effectiveIndent += indent;
    if (indent == -1 || s.indentAbove == -1 || indent == s.indentAbove) {
        return;
    }
    if (indent > s.indentAbove) {
        score.penalty += anyBlanks ? kRelativeIndentWithBlankPenalty : kRelativeIndentPenalty;
    } else if (s.indentBelow != -1 && s.indentBelow > indent) {
        score.penalty += anyBlanks ? kRelativeOutdentWithBlankPenalty : kRelativeOutdentPenalty;
    } else {
        score.penalty += anyBlanks ? kRelativeDedentWithBlankPenalty : kRelativeDedentPenalty;
    }
}

// Negative when a is the better place, positive when b is.
int Compare(const EdgeScore& a, const EdgeScore& b) {
    int indents = (a.effectiveIndent > b.effectiveIndent) - (a.effectiveIndent < b.effectiveIndent);
    return kIndentWeight * indents + (a.penalty - b.penalty);
}

// A run of changed lines [start, end) of a, with `before` the number of unchanged lines above it;
// the unchanged lines of both sides pair up in order, so `before` also tells which gap of b it faces.
struct Group {
    std::int64_t start, end, before;
};

class SliderPlacer {
  public:
    SliderPlacer(const std::uint32_t* a, std::uint8_t* changed, std::int64_t n, const std::uint8_t* changedB,
                 std::int64_t m)
        : m_A(a), m_Changed(changed), m_N(n) {
        // Where each gap of b lies: gap k is between its (k-1)-th and k-th unchanged lines.
        m_UnchangedB.reserve(static_cast<std::size_t>(m) + 1);
        for (std::int64_t j = 0; j < m; ++j) {
            if (!changedB[j]) m_UnchangedB.push_back(static_cast<std::int32_t>(j));
        }
        m_UnchangedB.push_back(static_cast<std::int32_t>(m));
    }

    bool FacesChange(const Group& g) const {
        std::int64_t from = g.before == 0 ? -1 : m_UnchangedB[static_cast<std::size_t>(g.before - 1)];
        return m_UnchangedB[static_cast<std::size_t>(g.before)] - from > 1;
    }

    bool SlideUp(Group& g) {
        if (g.start == 0 || m_A[g.start - 1] != m_A[g.end - 1]) return false;
        m_Changed[--g.start] = 1;
        m_Changed[--g.end] = 0;
        --g.before;
        while (g.start > 0 && m_Changed[g.start - 1]) --g.start;
        return true;
    }

    bool SlideDown(Group& g) {
        if (g.end == m_N || m_A[g.end] != m_A[g.start]) return false;
        m_Changed[g.start++] = 0;
        m_Changed[g.end++] = 1;
        ++g.before;
        while (g.end < m_N && m_Changed[g.end]) ++g.end;
        return true;
    }

    void Place(Group& g, const std::int16_t* indents, bool indentHeuristic) {
        std::int64_t size = 0;
        std::int64_t earliestEnd = 0;
        std::int64_t endFacingChange = -1;
        // Slide up and down as far as the lines allow, merging with runs met on the way, until
        // the run stops growing.
        do {
            size = g.end - g.start;
            endFacingChange = -1;
            while (SlideUp(g)) {
            }
            earliestEnd = g.end;
            if (FacesChange(g)) endFacingChange = g.end;
            while (SlideDown(g)) {
                if (FacesChange(g)) endFacingChange = g.end;
            }
        } while (size != g.end - g.start);

        if (g.end == earliestEnd) {
            return;  // nowhere to slide
        }
        if (endFacingChange != -1) {
            // Facing a change of the other side, the two make one block.
            while (g.end > endFacingChange) SlideUp(g);
        } else if (indentHeuristic) {
            std::int64_t shift = std::max({earliestEnd, g.end - size - 1, g.end - kMaxSliding});
            std::int64_t bestShift = -1;
            EdgeScore best;
            for (; shift <= g.end; ++shift) {
                EdgeScore score;
                AddEdge(Measure(indents, m_N, shift), score);
                AddEdge(Measure(indents, m_N, shift - size), score);
                if (bestShift == -1 || Compare(score, best) <= 0) {
                    best = score;
                    bestShift = shift;
                }
            }
            while (g.end > bestShift) SlideUp(g);
        }
    }

  private:
    const std::uint32_t* m_A;
    std::uint8_t* m_Changed;
    std::int64_t m_N;
    std::vector<std::int32_t> m_UnchangedB;
};

}  // namespace

void PlaceSliders(const std::uint32_t* a, std::uint8_t* changedA, const std::int16_t* indents, std::size_t n,
                  const std::uint8_t* changedB, std::size_t m, bool indentHeuristic) {
    const std::int64_t count = static_cast<std::int64_t>(n);
    SliderPlacer placer(a, changedA, count, changedB, static_cast<std::int64_t>(m));
    std::int64_t unchangedAbove = 0;
    std::int64_t i = 0;
    while (i < count) {
        if (!changedA[i]) {
            ++unchangedAbove;
            ++i;
            continue;
        }
        Group g{i, i, unchangedAbove};
        while (g.end < count && changedA[g.end]) ++g.end;
        placer.Place(g, indents, indentHeuristic);
        // Lines above the run's new end are settled; go on after it.
        unchangedAbove = g.before;
        i = g.end;
    }
}

}  // namespace comparer
