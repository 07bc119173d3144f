#include "comparer/engine/diff.h"

#include <algorithm>
#include <cstdint>

#include "comparer/engine/sequence_diff.h"

namespace comparer {
namespace {

// The lines that take part in the comparison: all of them but those the options ignore. When no
// line is ignored, the keys are used as they are.
struct Compared {
    const std::uint32_t* ids = nullptr;
    const std::int16_t* indents = nullptr;
    std::size_t size = 0;
    std::vector<std::uint32_t> ownIds;
    std::vector<std::int16_t> ownIndents;
    std::vector<std::uint32_t> lineOf;  // original line of each compared one, when some are left out

    std::int64_t LineOf(std::size_t i) const {
        return lineOf.empty() ? static_cast<std::int64_t>(i) : static_cast<std::int64_t>(lineOf[i]);
    }
};

void Filter(const LineKeys& keys, Compared& compared) {
    std::size_t kept = keys.ids.size() - static_cast<std::size_t>(
                                             std::count(keys.ignorable.begin(), keys.ignorable.end(), std::uint8_t{1}));
    if (kept == keys.ids.size()) {
        compared.ids = keys.ids.data();
        compared.indents = keys.indents.data();
        compared.size = kept;
        return;
    }
    compared.ownIds.reserve(kept);
    compared.ownIndents.reserve(kept);
    compared.lineOf.reserve(kept);
    for (std::size_t i = 0; i < keys.ids.size(); ++i) {
        if (!keys.ignorable[i]) {
            compared.ownIds.push_back(keys.ids[i]);
            compared.ownIndents.push_back(keys.indents[i]);
            compared.lineOf.push_back(static_cast<std::uint32_t>(i));
        }
    }
    compared.ids = compared.ownIds.data();
    compared.indents = compared.ownIndents.data();
    compared.size = kept;
}

class BlockWriter {
  public:
    BlockWriter(const std::vector<std::uint8_t>& ignorableA, const std::vector<std::uint8_t>& ignorableB,
                std::vector<Block>& blocks)
        : m_IgnA(ignorableA), m_IgnB(ignorableB), m_Blocks(blocks) {}

    // The lines between two pairs of matched lines: before [x0, x1), after [y0, y1).
    void Gap(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
        // Ignored lines at the edges of both sides pair up with each other.
        while (x0 < x1 && y0 < y1 && m_IgnA[x0] && m_IgnB[y0]) ++x0, ++y0;
        while (x0 < x1 && y0 < y1 && m_IgnA[x1 - 1] && m_IgnB[y1 - 1]) --x1, --y1;
        if (x0 == x1 && y0 == y1) return;

        // Ignored lines left at the edges of one side only are taken apart from the change, so
        // they shift what follows without counting as changed.
        std::int64_t leadA = 0, leadB = 0, trailA = 0, trailB = 0;
        while (x0 + leadA < x1 && m_IgnA[x0 + leadA]) ++leadA;
        while (y0 + leadB < y1 && m_IgnB[y0 + leadB]) ++leadB;
        while (x1 - trailA > x0 + leadA && m_IgnA[x1 - trailA - 1]) ++trailA;
        while (y1 - trailB > y0 + leadB && m_IgnB[y1 - trailB - 1]) ++trailB;

        Ignored(x0, leadA, y0, leadB);
        std::int64_t coreX0 = x0 + leadA, coreX1 = x1 - trailA;
        std::int64_t coreY0 = y0 + leadB, coreY1 = y1 - trailB;
        if (coreX0 < coreX1 || coreY0 < coreY1) {
            // Ignored lines inside the change never fall in an after range: the change is its code
            // parts, the first replacing the before lines and the others inserted after them, with
            // the ignored lines between them as blocks that only shift.
            std::int64_t y = CodeRunEnd(coreY0, coreY1);
            Add(coreX0, coreX1 - 1, coreY0, y - 1);
            while (y < coreY1) {
                std::int64_t code = y;
                while (code < coreY1 && m_IgnB[code]) ++code;
                Ignored(coreX1, 0, y, code - y);
                y = CodeRunEnd(code, coreY1);
                Add(coreX1, coreX1 - 1, code, y - 1);
            }
        }
        Ignored(coreX1, trailA, coreY1, trailB);
    }

  private:
    // The end of the run of lines the options do not ignore that starts at y.
    std::int64_t CodeRunEnd(std::int64_t y, std::int64_t end) const {
        while (y < end && !m_IgnB[y]) ++y;
        return y;
    }

    // count lines only removed (before, from x) or only inserted (after, from y), all ignored.
    void Ignored(std::int64_t x, std::int64_t removed, std::int64_t y, std::int64_t inserted) {
        if (removed > 0) {
            Add(x, x + removed - 1, y, y - 1);
        } else if (inserted > 0) {
            Add(x, x - 1 - inserted, y, y - 1);
        }
    }

    void Add(std::int64_t beforeFirst, std::int64_t beforeLast, std::int64_t afterFirst, std::int64_t afterLast) {
        m_Blocks.push_back({static_cast<std::int32_t>(beforeFirst), static_cast<std::int32_t>(beforeLast),
                            static_cast<std::int32_t>(afterFirst), static_cast<std::int32_t>(afterLast)});
    }

    const std::vector<std::uint8_t>& m_IgnA;
    const std::vector<std::uint8_t>& m_IgnB;
    std::vector<Block>& m_Blocks;
};

}  // namespace

std::vector<Block> CompareTexts(std::string_view before, std::string_view after, const DiffOptions& options,
                                CommentSyntax beforeSyntax, CommentSyntax afterSyntax,
                                const text::Cp932ToUtf8& fromCp932, const std::atomic<bool>* stop) {
    if (options.ignoreCodePage && fromCp932) {
        std::string before8 = ToComparableUtf8(before, fromCp932);
        std::string after8 = ToComparableUtf8(after, fromCp932);
        DiffOptions plain = options;
        plain.ignoreCodePage = false;
        return CompareTexts(before8, after8, plain, beforeSyntax, afterSyntax, nullptr, stop);
    }
    KeyTable table;
    LineKeys keysA = MakeLineKeys(before, options, beforeSyntax, table);
    LineKeys keysB = MakeLineKeys(after, options, afterSyntax, table);
    Compared a, b;
    Filter(keysA, a);
    Filter(keysB, b);

    std::vector<std::uint8_t> changedA(a.size, 0);
    std::vector<std::uint8_t> changedB(b.size, 0);
    Sequences s = {a.ids, a.size, b.ids, b.size, changedA.data(), changedB.data(), table.Count(), stop};
    switch (options.algorithm) {
        case Algorithm::kDefault:
            DiffMyers(s, false);
            break;
        case Algorithm::kMinimal:
            DiffMyers(s, true);
            break;
        case Algorithm::kPatience:
            DiffPatience(s);
            break;
        case Algorithm::kHistogram:
            DiffHistogram(s);
            break;
    }
    PlaceSliders(a.ids, changedA.data(), a.indents, a.size, changedB.data(), b.size, options.indentHeuristic);
    PlaceSliders(b.ids, changedB.data(), b.indents, b.size, changedA.data(), a.size, options.indentHeuristic);

    // Unchanged lines pair up in order; what lies between two pairs is one gap.
    std::vector<Block> blocks;
    BlockWriter writer(keysA.ignorable, keysB.ignorable, blocks);
    std::int64_t lineA = -1, lineB = -1;
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < changedA.size() && changedA[i]) ++i;
        while (j < changedB.size() && changedB[j]) ++j;
        if (i == changedA.size() || j == changedB.size()) {
            break;
        }
        writer.Gap(lineA + 1, a.LineOf(i), lineB + 1, b.LineOf(j));
        lineA = a.LineOf(i++);
        lineB = b.LineOf(j++);
    }
    writer.Gap(lineA + 1, static_cast<std::int64_t>(keysA.ids.size()), lineB + 1,
               static_cast<std::int64_t>(keysB.ids.size()));
    return blocks;
}

}  // namespace comparer
