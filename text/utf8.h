// UTF-8 as the standard's table of well-formed byte sequences has it: no overlong forms, no
// surrogates, nothing past U+10FFFF. Every reader and writer of UTF-8 in Hitmapper goes through here.
#ifndef HITMAPPER_TEXT_UTF8_H_
#define HITMAPPER_TEXT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The replacement character U+FFFD, which stands for a byte that begins no character.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Appends a character (a code point up to U+10FFFF) as UTF-8.
void AppendUtf8(std::uint32_t codePoint, std::string& out);

// The length (1 to 4) of the well-formed sequence that begins at text[i], with its code point;
// 0 when none begins there (a byte of another encoding, a cut or overlong sequence, a surrogate).
// i must lie inside the text.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& codePoint);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The text with each byte that begins no well-formed sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Whether bytes that come piece by piece are well-formed UTF-8; a character may be cut between
// two pieces. Once a byte is out of place the rest is not looked at.
class Utf8Validator {
  public:
    void Feed(std::string_view bytes);
    // No byte so far out of place, and no character left open at the end of the last piece.
    bool Valid() const { return m_Valid && m_Pending == 0; }

  private:
    bool m_Valid = true;
    int m_Pending = 0;                          // continuation bytes still expected
    unsigned char m_Low = 0x80, m_High = 0xBF;  // the range of the next continuation byte
};

}  // namespace text

#endif  // HITMAPPER_TEXT_UTF8_H_
