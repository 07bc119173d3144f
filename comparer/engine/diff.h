// Comparing two files line by line: the blocks of lines that differ under the options.
#ifndef HITMAPPER_COMPARER_ENGINE_DIFF_H_
#define HITMAPPER_COMPARER_ENGINE_DIFF_H_

#include <atomic>
#include <string_view>
#include <vector>

#include "comparer/engine/diff_options.h"
#include "comparer/engine/lines.h"
#include "comparer/engine/text_encoding.h"

namespace comparer {

// The blocks in file order. The bytes are compared as they are, never converted; each file's
// comment syntax applies only with ignoreComments. See Block for how ranges are given.
// With ignoreCodePage both texts are first brought to UTF-8 (ToComparableUtf8), with fromCp932
// for code page 932 texts. Once *stop is set, throws ComparisonStopped between two steps of the
// search (within milliseconds however large the files).
std::vector<Block> CompareTexts(std::string_view before, std::string_view after, const DiffOptions& options,
                                CommentSyntax beforeSyntax = CommentSyntax::kNone,
                                CommentSyntax afterSyntax = CommentSyntax::kNone,
                                const text::Cp932ToUtf8& fromCp932 = nullptr, const std::atomic<bool>* stop = nullptr);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_DIFF_H_
