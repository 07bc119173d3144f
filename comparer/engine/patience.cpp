#include <algorithm>
#include <vector>

#include "comparer/engine/sequence_diff.h"

namespace comparer {
namespace {

struct Range {
    std::size_t a0, a1, b0, b1;
};

struct Anchor {
    std::size_t a;
    std::size_t b;
    std::int64_t previous;  // index of the anchor before it in the longest run, -1 for none
};

// The longest run of anchors increasing on both sides, by patience sorting: anchors come in a-order,
// each goes on the leftmost pile whose top has a greater b, and links to the top of the pile before.
std::vector<std::size_t> LongestIncreasing(std::vector<Anchor>& anchors) {
    std::vector<std::size_t> tops;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        auto pile = std::lower_bound(tops.begin(), tops.end(), anchors[i].b,
                                     [&](std::size_t top, std::size_t b) { return anchors[top].b < b; });
        anchors[i].previous = pile == tops.begin() ? -1 : static_cast<std::int64_t>(*(pile - 1));
        if (pile == tops.end()) {
            tops.push_back(i);
        } else {
            *pile = i;
        }
    }
    std::vector<std::size_t> run;
    for (std::int64_t i = tops.empty() ? -1 : static_cast<std::int64_t>(tops.back()); i >= 0;
         i = anchors[static_cast<std::size_t>(i)].previous) {
        run.push_back(static_cast<std::size_t>(i));
    }
    std::reverse(run.begin(), run.end());
    return run;
}

void MarkAll(const Sequences& s, const Range& r) {
    std::fill(s.changedA + r.a0, s.changedA + r.a1, 1);
    std::fill(s.changedB + r.b0, s.changedB + r.b1, 1);
}

// Myers on a part of the sequences, marking into the whole.
void MyersOnRange(const Sequences& s, const Range& r, MyersScratch& scratch) {
    Sequences part = {s.a + r.a0,        r.a1 - r.a0,       s.b + r.b0, r.b1 - r.b0,
                      s.changedA + r.a0, s.changedB + r.b0, s.keyCount, s.stop};
    DiffMyers(part, false, &scratch);
}

}  // namespace

void DiffPatience(const Sequences& s) {
    // Per key: occurrences in the range (saturating at 2) and the last position, on each side.
    std::vector<std::uint8_t> countA(s.keyCount, 0), countB(s.keyCount, 0);
    std::vector<std::size_t> positionB(s.keyCount, 0);
    std::vector<Anchor> anchors;
    MyersScratch scratch{std::vector<std::uint32_t>(s.keyCount, 0), std::vector<std::uint32_t>(s.keyCount, 0)};
    std::vector<Range> stack = {{0, s.n, 0, s.m}};
    while (!stack.empty()) {
        ThrowIfStopped(s.stop);
        Range r = stack.back();
        stack.pop_back();
        while (r.a0 < r.a1 && r.b0 < r.b1 && s.a[r.a0] == s.b[r.b0]) ++r.a0, ++r.b0;
        while (r.a0 < r.a1 && r.b0 < r.b1 && s.a[r.a1 - 1] == s.b[r.b1 - 1]) --r.a1, --r.b1;
        if (r.a0 == r.a1 || r.b0 == r.b1) {
            MarkAll(s, r);
            continue;
        }
        for (std::size_t i = r.a0; i < r.a1; ++i) {
            if (countA[s.a[i]] < 2) ++countA[s.a[i]];
        }
        for (std::size_t j = r.b0; j < r.b1; ++j) {
            if (countB[s.b[j]] < 2) ++countB[s.b[j]];
            positionB[s.b[j]] = j;
        }
        anchors.clear();
        for (std::size_t i = r.a0; i < r.a1; ++i) {
            std::uint32_t key = s.a[i];
            if (countA[key] == 1 && countB[key] == 1) anchors.push_back({i, positionB[key], -1});
        }
        for (std::size_t i = r.a0; i < r.a1; ++i) countA[s.a[i]] = 0;
        for (std::size_t j = r.b0; j < r.b1; ++j) countB[s.b[j]] = 0;

        if (anchors.empty()) {
            MyersOnRange(s, r, scratch);
            continue;
        }
        // The ranges between the anchors, each worked on like the whole.
        std::vector<std::size_t> run = LongestIncreasing(anchors);
        std::size_t a = r.a0, b = r.b0;
        std::vector<Range> gaps;
        for (std::size_t index : run) {
            gaps.push_back({a, anchors[index].a, b, anchors[index].b});
            a = anchors[index].a + 1;
            b = anchors[index].b + 1;
        }
        gaps.push_back({a, r.a1, b, r.b1});
        for (auto gap = gaps.rbegin(); gap != gaps.rend(); ++gap) stack.push_back(*gap);
    }
}

}  // namespace comparer
