// Code page 932, the programs' ANSI code page: where its two-byte characters begin and end, and the
// one shape of its conversion to UTF-8. The conversion itself is the system's (platform/ supplies
// platform::Cp932ToUtf8, and platform::AnsiToUtf8 for the texts of the dialog and the file system);
// tests bring a small table of the characters they use.
#ifndef HITMAPPER_TEXT_CP932_H_
#define HITMAPPER_TEXT_CP932_H_

#include <functional>
#include <string>

namespace text {

// Code page 932 bytes as UTF-8. It takes a whole string so that converters of either parameter
// form fit: the system's (string_view) and the front ends' and tests' (const std::string&).
using Cp932ToUtf8 = std::function<std::string(const std::string&)>;

// True for the first byte of a two-byte character.
inline bool IsLeadByte932(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for a byte that can follow a first byte; after a first byte any other stands alone.
inline bool IsTrailByte932(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

}  // namespace text

#endif  // HITMAPPER_TEXT_CP932_H_
