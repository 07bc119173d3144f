// One form for texts that differ only in their encoding: with the code-page option on, both files
// of a pair are compared as UTF-8.
#ifndef HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_
#define HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_

#include <string>
#include <string_view>

#include "text/cp932.h"

namespace comparer {

// The text as UTF-8 without a byte-order mark: UTF-8 (with or without a mark) as it is, UTF-16 with
// a mark (either byte order) converted, anything else taken for code page 932 and converted. Line
// ends stay where they are, so line numbers do not change.
std::string ToComparableUtf8(std::string_view text, const text::Cp932ToUtf8& fromCp932);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_
