// Characters of the bytes being compared: white space, and where a code page 932 character of two
// bytes begins and ends. A lead byte takes the next byte only when that byte can be a second byte.
#ifndef HITMAPPER_COMPARER_ENGINE_CHARACTERS_H_
#define HITMAPPER_COMPARER_ENGINE_CHARACTERS_H_

#include <cstddef>
#include <string_view>

#include "comparer/engine/lines.h"
#include "text/cp932.h"

namespace comparer {

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Bytes of the character starting at i: two for a code page 932 lead byte with a second byte after it.
inline std::size_t CharacterLength(std::string_view text, std::size_t i, Encoding encoding) {
    if (encoding == Encoding::kCp932 && text::IsLeadByte932(static_cast<unsigned char>(text[i])) &&
        i + 1 < text.size() && text::IsTrailByte932(static_cast<unsigned char>(text[i + 1]))) {
        return 2;
    }
    return 1;
}

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_CHARACTERS_H_
