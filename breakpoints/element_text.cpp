/*
 * Turns escaped element text back into plain text in one pass from left to right.
 * DecodeElementText copies the bytes up to each ampersand, then tries what lies before the next
 * semicolon as a name or, through NumericCharacter, as a number. What it has written is not looked
 * at again, so "&amp;lt;" gives "&lt;" and not "<".
 */
#include "breakpoints/element_text.h"

#include <cstdint>

#include "text/utf8.h"

namespace {

// The character of a numeric reference's digits ("60", "x3C"); 0 when they name none.
std::uint32_t NumericCharacter(std::string_view digits) {
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
    }
    // Eight digits at most keep value from wrapping in 32 bits: FFFFFFFF and 99999999 both fit.
    // Leading zeros count towards the eight.
    if (digits.empty() || digits.size() > 8) return 0;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return 0;
        }
        // For "x3C": 3, then 3 * 16 + 12 = 60, which is '<'.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    // Surrogates and values past Unicode are no characters.
    if (value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
    // "&#0;" gives 0 too, so the caller leaves it as written.
    return value;
}

}  // namespace

std::string DecodeElementText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(i, amp - i));
        std::size_t semicolon = text.find(';', amp + 1);
        // A reference is short; a far semicolon belongs to other text.
        if (semicolon == std::string_view::npos || semicolon - amp > 12) {
            out += '&';
            i = amp + 1;
            continue;
        }
        std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
        const char* replacement = name == "amp"    ? "&"
                                  : name == "lt"   ? "<"
                                  : name == "gt"   ? ">"
                                  : name == "quot" ? "\""
                                  : name == "apos" ? "'"
                                                   : nullptr;
        if (replacement != nullptr) {
            out += replacement;
        } else if (std::uint32_t c = name.size() > 1 && name[0] == '#' ? NumericCharacter(name.substr(1)) : 0; c != 0) {
            text::AppendUtf8(c, out);
        } else {
            out += '&';
            // Goes on right after the ampersand, not after the semicolon, since a real reference
            // may start in between: in "a & b &lt;" the first ampersand stays and "&lt;" still
            // becomes "<".
            i = amp + 1;
            continue;
        }
        i = semicolon + 1;
    }
    if (i < text.size()) out.append(text.substr(i));
    return out;
}
