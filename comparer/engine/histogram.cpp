/*
 * Marks the changed lines of two key sequences by splitting them at rare common runs. The equal
 * head and tail are trimmed first, then a solver works through a stack of ranges. Each range is
 * marked whole, split around the run FindRarestRun picks, or passed to DiffMyers when its common
 * lines occur too often. Results go into changedA and changedB. The per-key tables are allocated
 * once and must be empty again after each search, because the next range reuses them.
 */
#include <algorithm>
#include <vector>

#include "comparer/engine/sequence_diff.h"

namespace comparer {
namespace {

// A line found more often than this in a's range cannot start a run, though a run grown from
// another line may include it.
constexpr std::uint32_t kMaxOccurrences = 64;

// Both ranges are half-open, so a0 == a1 means that side has no lines.
struct Range {
    std::size_t a0, a1, b0, b1;
};

void MarkAll(const Sequences& s, const Range& r) {
    std::fill(s.changedA + r.a0, s.changedA + r.a1, 1);
    std::fill(s.changedB + r.b0, s.changedB + r.b1, 1);
}

class HistogramSolver {
  public:
    explicit HistogramSolver(const Sequences& s)
        : m_S(s),
          m_Count(s.keyCount, 0),
          m_First(s.keyCount, kNone),
          m_Next(s.n, kNone),
          m_Scratch{std::vector<std::uint32_t>(s.keyCount, 0), std::vector<std::uint32_t>(s.keyCount, 0)} {}

    // The explicit stack replaces recursion, so many nested splits cannot exhaust the call stack.
    void Solve() {
        std::vector<Range> stack = {{0, m_S.n, 0, m_S.m}};
        while (!stack.empty()) {
            ThrowIfStopped(m_S.stop);
            Range r = stack.back();
            stack.pop_back();
            if (r.a0 == r.a1 || r.b0 == r.b1) {
                MarkAll(m_S, r);
                continue;
            }
            Range common;
            switch (FindRarestRun(r, common)) {
                case Outcome::kNothingCommon:
                    MarkAll(m_S, r);
                    break;
                case Outcome::kTooCommon: {
                    // The pointers are moved to the start of the range, so index 0 of the part
                    // reads and marks line r.a0 or r.b0. The keys are the same, hence the
                    // unchanged keyCount.
                    Sequences part = {m_S.a + r.a0,        r.a1 - r.a0,         m_S.b + r.b0, r.b1 - r.b0,
                                      m_S.changedA + r.a0, m_S.changedB + r.b0, m_S.keyCount, m_S.stop};
                    DiffMyers(part, false, &m_Scratch);
                    break;
                }
                case Outcome::kFound:
                    // The run itself goes into neither half and so stays unmarked: range 0..10
                    // split at 4..6 leaves 6..10 and 0..4.
                    stack.push_back({common.a1, r.a1, common.b1, r.b1});
                    stack.push_back({r.a0, common.a0, r.b0, common.b0});
                    break;
            }
        }
    }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    enum class Outcome { kFound, kNothingCommon, kTooCommon };

    // The common run to split at: scanning b in order, each line found in a (and not more common
    // than the best so far) is grown into the longest equal run around each of its places in a;
    // a longer run, or one whose rarest line is rarer, wins.
    Outcome FindRarestRun(const Range& r, Range& best) {
        const std::uint32_t* a = m_S.a;
        const std::uint32_t* b = m_S.b;
        // Index a's range: occurrences per key, and each key's places in ascending order.
        for (std::size_t i = r.a1; i-- > r.a0;) {
            std::uint32_t key = a[i];
            ++m_Count[key];
            // Going backwards and linking at the head gives ascending chains. Old m_Next entries
            // do no harm, since each is overwritten before a chain can reach it.
            m_Next[i] = m_First[key];
            m_First[key] = i;
        }
        bool anyCommon = false;
        bool tooCommon = false;
        std::size_t bestLength = 0;
        std::uint32_t bestRarity = kMaxOccurrences + 1;
        for (std::size_t j = r.b0; j < r.b1;) {
            std::uint32_t key = b[j];
            std::uint32_t count = m_Count[key];
            std::size_t nextJ = j + 1;
            if (count == 0) {
                j = nextJ;
                continue;
            }
            anyCommon = true;
            if (count > kMaxOccurrences) {
                tooCommon = true;
                j = nextJ;
                continue;
            }
            if (count > bestRarity) {
                j = nextJ;
                continue;
            }
            std::size_t coveredA = 0;  // places of a inside a run already grown from this line
            for (std::size_t i = m_First[key]; i != kNone; i = m_Next[i]) {
                if (i < coveredA) continue;
                std::size_t as = i, bs = j, ae = i + 1, be = j + 1;
                std::uint32_t rarity = count;
                // The rarity of a run is the lowest count among its lines, so one rare line makes
                // a whole run of common ones attractive.
                while (as > r.a0 && bs > r.b0 && a[as - 1] == b[bs - 1]) {
                    --as, --bs;
                    rarity = std::min(rarity, m_Count[a[as]]);
                }
                while (ae < r.a1 && be < r.b1 && a[ae] == b[be]) {
                    rarity = std::min(rarity, m_Count[a[ae]]);
                    ++ae, ++be;
                }
                nextJ = std::max(nextJ, be);
                coveredA = ae;
                // Both tests are strict, so on a tie the run found first stays.
                if (bestLength < ae - as || rarity < bestRarity) {
                    best = {as, ae, bs, be};
                    bestLength = ae - as;
                    bestRarity = rarity;
                }
            }
            j = nextJ;
        }
        // Only the keys of this range are cleared, which costs its length and not keyCount.
        // Skipping this would add stale counts and places to the next range.
        for (std::size_t i = r.a0; i < r.a1; ++i) {
            m_Count[a[i]] = 0;
            m_First[a[i]] = kNone;
        }
        if (bestLength > 0) return Outcome::kFound;
        // With no run found, every common line was above the limit, as one within it would have
        // given a run of at least one line.
        if (anyCommon && tooCommon) return Outcome::kTooCommon;
        return Outcome::kNothingCommon;
    }

    // Held by reference, so the sequences must outlive the solver.
    const Sequences& m_S;
    std::vector<std::uint32_t> m_Count;
    std::vector<std::size_t> m_First;
    std::vector<std::size_t> m_Next;
    MyersScratch m_Scratch;
};

}  // namespace

// The tail loop stops at the trimmed head, so no line is matched twice: "x x" against "x x x"
// takes two from the head and leaves one line of b to mark.
void DiffHistogram(const Sequences& s) {
    std::size_t a0 = 0, b0 = 0, a1 = s.n, b1 = s.m;
    while (a0 < a1 && b0 < b1 && s.a[a0] == s.b[b0]) ++a0, ++b0;
    while (a0 < a1 && b0 < b1 && s.a[a1 - 1] == s.b[b1 - 1]) --a1, --b1;
    Sequences inner = {s.a + a0, a1 - a0, s.b + b0, b1 - b0, s.changedA + a0, s.changedB + b0, s.keyCount, s.stop};
    HistogramSolver(inner).Solve();
}

}  // namespace comparer
