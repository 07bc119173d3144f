// The comparer's report of one file pair, and what a diff block does to the lines below it.
#ifndef HITMAPPER_ANALYSIS_DIFF_INFO_H_
#define HITMAPPER_ANALYSIS_DIFF_INFO_H_

#include <cstdint>

// One side of one diff block: an inclusive line range as the comparer sent it. An empty side is
// (n, n - 1), n being the line at which the block stands in that file.
struct DiffInfo {
    std::int32_t m_First = 0;
    std::int32_t m_Last = 0;
};

// The effect of one diff block: the before-file line where it starts, and the lines it adds
// (positive) or removes (negative).
struct ChangeInfo {
    std::int32_t m_Line = 0;
    std::int32_t m_Delta = 0;
};

// 32-bit signed arithmetic that wraps instead of overflowing, as the line numbers always have.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

#endif  // HITMAPPER_ANALYSIS_DIFF_INFO_H_
