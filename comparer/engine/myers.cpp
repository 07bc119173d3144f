#include <algorithm>
#include <vector>

#include "comparer/engine/sequence_diff.h"

namespace comparer {
namespace {

// The cost limit of the default algorithm: about the square root of the problem, at least 256.
std::int64_t CostLimit(std::size_t size) {
    std::int64_t root = 1;
    while (root * root < static_cast<std::int64_t>(size)) root <<= 1;
    return std::max<std::int64_t>(256, root);
}

class MyersSolver {
  public:
    MyersSolver(const std::uint32_t* a, const std::uint32_t* b, std::uint8_t* changedA, std::uint8_t* changedB,
                bool minimal, const std::atomic<bool>* stop)
        : m_A(a), m_B(b), m_ChangedA(changedA), m_ChangedB(changedB), m_Minimal(minimal), m_Stop(stop) {}

    void Solve(std::size_t n, std::size_t m) {
        m_Limit = m_Minimal ? -1 : CostLimit(n + m);
        std::vector<Range> stack = {{0, n, 0, m}};
        while (!stack.empty()) {
            ThrowIfStopped(m_Stop);
            Range r = stack.back();
            stack.pop_back();
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_A[r.a0] == m_B[r.b0]) ++r.a0, ++r.b0;
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_A[r.a1 - 1] == m_B[r.b1 - 1]) --r.a1, --r.b1;
            if (r.a0 == r.a1 || r.b0 == r.b1) {
                std::fill(m_ChangedA + r.a0, m_ChangedA + r.a1, 1);
                std::fill(m_ChangedB + r.b0, m_ChangedB + r.b1, 1);
                continue;
            }
            Point split = Split(r);
            std::size_t splitA = r.a0 + static_cast<std::size_t>(split.x);
            std::size_t splitB = r.b0 + static_cast<std::size_t>(split.y);
            if ((split.x == 0 && split.y == 0) || (splitA == r.a1 && splitB == r.b1)) {
                // No usable split: the range is one change.
                std::fill(m_ChangedA + r.a0, m_ChangedA + r.a1, 1);
                std::fill(m_ChangedB + r.b0, m_ChangedB + r.b1, 1);
                continue;
            }
            if (m_Furthest.valid) {
                // Past the cost limit both searches got somewhere: the path from the start to the
                // forward search's furthest point and the one from the backward search's furthest
                // point to the end are both kept, so the next search of what lies between starts
                // from both ends of it instead of from one.
                std::size_t endA = r.a0 + static_cast<std::size_t>(m_Furthest.x);
                std::size_t endB = r.b0 + static_cast<std::size_t>(m_Furthest.y);
                stack.push_back({endA, r.a1, endB, r.b1});
                stack.push_back({splitA, endA, splitB, endB});
                stack.push_back({r.a0, splitA, r.b0, splitB});
                continue;
            }
            stack.push_back({splitA, r.a1, splitB, r.b1});
            stack.push_back({r.a0, splitA, r.b0, splitB});
        }
    }

  private:
    struct Range {
        std::size_t a0, a1, b0, b1;
    };
    struct Point {
        std::int64_t x, y;
    };
    // Set by a split that stopped at the cost limit where the backward search's furthest point lies
    // after the forward search's: that point, the end of the middle part.
    struct Furthest {
        bool valid;
        std::int64_t x, y;
    };

    // Finds where a shortest path crosses the middle (the far end of the middle snake), or, past the
    // cost limit, the point furthest along either search. Coordinates fit 32 bits: a file has fewer
    // than 2^31 lines.
    Point Split(const Range& r) {
        m_Furthest.valid = false;
        const std::uint32_t* a = m_A + r.a0;
        const std::uint32_t* b = m_B + r.b0;
        const std::int32_t n = static_cast<std::int32_t>(r.a1 - r.a0);
        const std::int32_t m = static_cast<std::int32_t>(r.b1 - r.b0);
        const std::int32_t maxD = (n + m + 1) / 2;
        const std::int32_t lastD =
            m_Limit < 0 ? maxD : static_cast<std::int32_t>(std::min<std::int64_t>(maxD, m_Limit));
        const std::int32_t offset = lastD + 1;
        const std::size_t length = static_cast<std::size_t>(2 * offset + 2);
        // Entries are -1 until visited; each search puts back the ones it visited, so a split
        // costs what it searches, not the size of the arrays.
        if (m_Forward.size() < length) {
            m_Forward.assign(length, -1);
            m_Backward.assign(length, -1);
        }
        std::int32_t reached = 0;  // the largest d searched
        struct Restore {
            std::int32_t* forward;
            std::int32_t* backward;
            std::int32_t offset;
            std::int32_t size;
            const std::int32_t& reached;
            ~Restore() {
                std::int32_t from = std::max(0, offset - reached - 2);
                std::int32_t to = std::min(size, offset + reached + 3);
                std::fill(forward + from, forward + to, -1);
                std::fill(backward + from, backward + to, -1);
            }
        } restore{m_Forward.data(), m_Backward.data(), offset, static_cast<std::int32_t>(length), reached};
        // Indexed by diagonal: v1[k] for the forward search, v2[k] for the backward one.
        std::int32_t* v1 = m_Forward.data() + offset;
        std::int32_t* v2 = m_Backward.data() + offset;
        v1[1] = 0;
        v2[1] = 0;
        const std::int32_t delta = n - m;
        const bool front = (delta % 2) != 0;
        std::int32_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        std::int32_t bestForward = -1, bestFx = 0, bestFy = 0;
        std::int32_t bestBackward = -1, bestBx = 0, bestBy = 0;

        for (std::int32_t d = 0; d < lastD; ++d) {
            // A step of the search costs O(d): looking at the flag once per step costs nothing.
            ThrowIfStopped(m_Stop);
            reached = d;
            for (std::int32_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                // Down from k+1 or right from k-1, whichever reaches further; an unvisited diagonal
                // holds -1, so at the edges of the search this is the one move there is.
                std::int32_t x1 = std::max(v1[k1 + 1], v1[k1 - 1] + 1);
                std::int32_t y1 = x1 - k1;
                while (x1 < n && y1 < m && a[x1] == b[y1]) ++x1, ++y1;
                v1[k1] = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else {
                    if (x1 + y1 > bestForward) bestForward = x1 + y1, bestFx = x1, bestFy = y1;
                    if (front) {
                        std::int32_t k2 = delta - k1;
                        if (k2 >= -offset && k2 <= offset && v2[k2] != -1 && x1 >= n - v2[k2]) return {x1, y1};
                    }
                }
            }
            for (std::int32_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                std::int32_t x2 = std::max(v2[k2 + 1], v2[k2 - 1] + 1);
                std::int32_t y2 = x2 - k2;
                while (x2 < n && y2 < m && a[n - x2 - 1] == b[m - y2 - 1]) ++x2, ++y2;
                v2[k2] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else {
                    if (x2 + y2 > bestBackward) bestBackward = x2 + y2, bestBx = n - x2, bestBy = m - y2;
                    if (!front) {
                        std::int32_t k1 = delta - k2;
                        if (k1 >= -offset && k1 <= offset && v1[k1] != -1) {
                            std::int32_t x1 = v1[k1];
                            std::int32_t y1 = x1 - k1;
                            if (x1 >= n - x2) return {x1, y1};
                        }
                    }
                }
            }
        }
        // Past the cost limit: split where the forward search got furthest and, when the backward
        // search's furthest point lies after that one, there too; otherwise where either got furthest.
        if (bestForward < 0) return {bestBx, bestBy};
        if (bestBackward >= 0 && bestFx <= bestBx && bestFy <= bestBy) {
            m_Furthest = {true, bestBx, bestBy};
        } else if (bestBackward > bestForward) {
            return {bestBx, bestBy};
        }
        return {bestFx, bestFy};
    }

    const std::uint32_t* m_A;
    const std::uint32_t* m_B;
    std::uint8_t* m_ChangedA;
    std::uint8_t* m_ChangedB;
    bool m_Minimal;
    const std::atomic<bool>* m_Stop;
    std::int64_t m_Limit = -1;
    Furthest m_Furthest{false, 0, 0};
    std::vector<std::int32_t> m_Forward;
    std::vector<std::int32_t> m_Backward;
};

}  // namespace

void DiffMyers(const Sequences& s, bool minimal, MyersScratch* scratch) {
    // Lines with no equal line on the other side are changed whatever the path: take them out, so
    // the search runs on the lines that can match.
    MyersScratch own;
    if (scratch == nullptr) {
        own.countA.assign(s.keyCount, 0);
        own.countB.assign(s.keyCount, 0);
        scratch = &own;
    }
    std::vector<std::uint32_t>& countA = scratch->countA;
    std::vector<std::uint32_t>& countB = scratch->countB;
    for (std::size_t i = 0; i < s.n; ++i) ++countA[s.a[i]];
    for (std::size_t j = 0; j < s.m; ++j) ++countB[s.b[j]];

    std::vector<std::uint32_t> keptA, keptB;
    std::vector<std::uint32_t> indexA, indexB;
    keptA.reserve(s.n);
    indexA.reserve(s.n);
    for (std::size_t i = 0; i < s.n; ++i) {
        if (countB[s.a[i]] == 0) {
            s.changedA[i] = 1;
        } else {
            keptA.push_back(s.a[i]);
            indexA.push_back(static_cast<std::uint32_t>(i));
        }
    }
    keptB.reserve(s.m);
    indexB.reserve(s.m);
    for (std::size_t j = 0; j < s.m; ++j) {
        if (countA[s.b[j]] == 0) {
            s.changedB[j] = 1;
        } else {
            keptB.push_back(s.b[j]);
            indexB.push_back(static_cast<std::uint32_t>(j));
        }
    }
    for (std::size_t i = 0; i < s.n; ++i) countA[s.a[i]] = 0;
    for (std::size_t j = 0; j < s.m; ++j) countB[s.b[j]] = 0;

    std::vector<std::uint8_t> marksA(keptA.size(), 0);
    std::vector<std::uint8_t> marksB(keptB.size(), 0);
    MyersSolver solver(keptA.data(), keptB.data(), marksA.data(), marksB.data(), minimal, s.stop);
    solver.Solve(keptA.size(), keptB.size());
    for (std::size_t i = 0; i < keptA.size(); ++i) {
        if (marksA[i]) s.changedA[indexA[i]] = 1;
    }
    for (std::size_t j = 0; j < keptB.size(); ++j) {
        if (marksB[j]) s.changedB[indexB[j]] = 1;
    }
}

}  // namespace comparer
