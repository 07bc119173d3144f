// One form for texts that differ only in their encoding: with the code-page option on, both files
// of a pair are compared as UTF-8.
#ifndef HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_
#define HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_

#include <functional>
#include <string>
#include <string_view>

namespace comparer {

// Code page 932 bytes as UTF-8 (the platform supplies it; tests bring a small table).
using Cp932ToUtf8 = std::function<std::string(std::string_view)>;

// The text as UTF-8 without a byte-order mark: UTF-8 (with or without a mark) as it is, UTF-16 with
// a mark (either byte order) converted, anything else taken for code page 932 and converted. Line
// ends stay where they are, so line numbers do not change.
std::string ToComparableUtf8(std::string_view text, const Cp932ToUtf8& fromCp932);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_TEXT_ENCODING_H_
