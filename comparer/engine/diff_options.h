// What the comparer is asked to do: the options of the main dialog, and the blocks it reports.
#ifndef HITMAPPER_COMPARER_ENGINE_DIFF_OPTIONS_H_
#define HITMAPPER_COMPARER_ENGINE_DIFF_OPTIONS_H_

#include <cstdint>
#include <exception>

namespace comparer {

enum class Whitespace {
    kCompare,       // white space counts like any other byte
    kIgnoreChange,  // runs of white space are equal to each other; white space at line end is ignored
    kIgnoreAll,     // white space is ignored wherever it stands
};

enum class Algorithm {
    kDefault,    // Myers with a cost limit: near-minimal, fast on huge, very different files
    kMinimal,    // a shortest edit script
    kPatience,   // anchored on lines that occur once on each side
    kHistogram,  // anchored on the rarest lines
};

struct DiffOptions {
    Whitespace whitespace = Whitespace::kCompare;
    bool ignoreCase = false;
    bool ignoreBlankLines = false;
    bool ignoreEol = false;
    bool ignoreComments = false;
    Algorithm algorithm = Algorithm::kDefault;
    bool indentHeuristic = false;
    bool ignoreCodePage = false;  // code page 932, UTF-8 and UTF-16 texts compare as the same text
};

// One diff block. Lines count from 0; ranges are inclusive and an empty side is (n, n - 1), n being
// the line at which the block stands. A block that only inserts lines the options ignore (blank or
// comment-only lines) is reported as before (n, n - 1 - q) and after (m, m - 1): it shifts the lines
// below it by q and names no after line.
struct Block {
    std::int32_t beforeFirst;
    std::int32_t beforeLast;
    std::int32_t afterFirst;
    std::int32_t afterLast;
};

// Thrown by a comparison whose stop flag was set: it ended between two of its steps.
class ComparisonStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "the comparison was stopped"; }
};

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_DIFF_OPTIONS_H_
