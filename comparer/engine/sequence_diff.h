// The diff algorithms, on sequences of line keys. Each marks the elements of a and b that are not
// in the common subsequence it chooses; the marks must come in zeroed. Memory is linear in n + m.
#ifndef HITMAPPER_COMPARER_ENGINE_SEQUENCE_DIFF_H_
#define HITMAPPER_COMPARER_ENGINE_SEQUENCE_DIFF_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "comparer/engine/diff_options.h"

namespace comparer {

struct Sequences {
    const std::uint32_t* a;
    std::size_t n;
    const std::uint32_t* b;
    std::size_t m;
    std::uint8_t* changedA;
    std::uint8_t* changedB;
    std::size_t keyCount;  // every key is below this
    // When set, the algorithms throw ComparisonStopped between their steps.
    const std::atomic<bool>* stop = nullptr;
};

inline void ThrowIfStopped(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw ComparisonStopped();
}

// Myers' O(ND) search in linear space. Lines that occur nowhere on the other side are taken out
// first. Without minimal, a search that grows past a cost limit settles for a good split instead
// of the best one, which keeps huge, very different files fast.
// scratch, when given, holds per-key counters (keyCount of each, all zero) reused between calls on
// parts of one comparison; they are zero again on return.
struct MyersScratch {
    std::vector<std::uint32_t> countA;
    std::vector<std::uint32_t> countB;
};
void DiffMyers(const Sequences& s, bool minimal, MyersScratch* scratch = nullptr);

// Anchors on lines that occur exactly once on each side (longest increasing run of them), matches
// equal lines next to the anchors, and goes on between them; ranges without such lines go to Myers.
void DiffPatience(const Sequences& s);

// Anchors on the longest common run of the rarest lines of the before side, and goes on left and
// right of it; a range whose lines are all too common goes to Myers.
void DiffHistogram(const Sequences& s);

// Moves each run of changed lines of a to a canonical place where equal lines let it slide: merged
// with neighbouring runs, aligned with a change on the other side when possible, otherwise as low
// as it goes, or, with the indent heuristic, where the indentation around it reads best.
// indents: per line of a, -1 for a blank line.
void PlaceSliders(const std::uint32_t* a, std::uint8_t* changedA, const std::int16_t* indents, std::size_t n,
                  const std::uint8_t* changedB, std::size_t m, bool indentHeuristic);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_SEQUENCE_DIFF_H_
