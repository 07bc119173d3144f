#include "text/utf8.h"

#include <cstring>

namespace text {
namespace {

// What a byte opens: how many continuation bytes follow it (0 for ASCII, -1 for a byte that opens
// nothing) and the range of the first of them, narrower after E0, ED, F0 and F4.
struct Lead {
    int more;
    unsigned char low, high;
};

constexpr Lead LeadOf(unsigned char c) {
    if (c < 0x80) return {0, 0x80, 0xBF};
    if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF};
    if (c == 0xE0) return {2, 0xA0, 0xBF};  // no overlong forms
    if (c == 0xED) return {2, 0x80, 0x9F};  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return {2, 0x80, 0xBF};
    if (c == 0xF0) return {3, 0x90, 0xBF};
    if (c == 0xF4) return {3, 0x80, 0x8F};  // nothing past U+10FFFF
    if (c >= 0xF1 && c <= 0xF3) return {3, 0x80, 0xBF};
    return {-1, 0, 0};
}

// The bits of a lead byte that belong to its code point, by the number of bytes that follow.
constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const Lead opens = LeadOf(lead);
    if (opens.more < 0) return 0;
    const auto length = static_cast<std::size_t>(opens.more) + 1;
    if (length > text.size() - i) return 0;
    std::uint32_t value = lead & kLeadBits[opens.more];
    unsigned char low = opens.low, high = opens.high;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < low || next > high) return 0;
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    Utf8Validator validator;
    validator.Feed(text);
    return validator.Valid();
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::uint32_t codePoint;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = DecodeUtf8(text, i, codePoint);
        if (length == 0) {
            out.append(kReplacementCharacter);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

void Utf8Validator::Feed(std::string_view text) {
    if (!m_Valid) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (m_Pending == 0) {
            // Plain ASCII, the most of a log or a source, eight bytes at a time.
            while (i + 8 <= size) {
                std::uint64_t word;
                std::memcpy(&word, bytes + i, 8);
                if ((word & 0x8080808080808080u) != 0) break;
                i += 8;
            }
            if (i >= size) break;
            const Lead opens = LeadOf(bytes[i++]);
            if (opens.more < 0) {
                m_Valid = false;
                return;
            }
            m_Pending = opens.more;
            m_Low = opens.low;
            m_High = opens.high;
        } else {
            const unsigned char c = bytes[i++];
            if (c < m_Low || c > m_High) {
                m_Valid = false;
                return;
            }
            m_Low = 0x80;
            m_High = 0xBF;
            --m_Pending;
        }
    }
}

}  // namespace text
