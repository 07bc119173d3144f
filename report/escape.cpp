/*
 * Cleans and escapes text in one pass per call. Each public function hands its input to
 * ForEachCharacter, which asks SequenceLength where the next character ends and passes a callback
 * one non-empty view at a time; the callback appends to the result. Since broken bytes already
 * arrive as U+FFFD, the escaping callbacks copy any view longer than one byte as it is and decide
 * only about ASCII. The functions share no state, and escaping a result a second time would escape
 * the ampersands or backslashes added by the first.
 */
#include "report/escape.h"

#include <cstdint>
#include <cstdio>

namespace report {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at text[i], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    // The cast matters where char is signed: a byte such as 0xE8 would otherwise be negative and
    // pass the ASCII test below.
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t length;
    // Range allowed for the next continuation byte; some lead bytes narrow it for the second byte
    // only.
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would be an overlong form of a character below U+0800; ED
        // followed by more than 9F would be a surrogate.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would be an overlong form of a character below U+10000; F4
        // followed by more than 8F would lie past U+10FFFF.
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to text[i + length - 1] without another bounds
    // check.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = byte(i + k);
        if (next < low || next > high) return 0;
        // From the third byte on the full range applies again: in ED 9F BF the last byte may be BF
        // although the second may not.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// Calls visit(character) for each character of valid UTF-8 text with the bytes of a multi-byte
// character as a string_view, or an ASCII byte as a one-byte view; invalid bytes give U+FFFD.
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            visit(kReplacement);
            // Moves on one byte only, so that a valid character after a bad byte survives: 95 5C
            // becomes U+FFFD and a backslash, and the cut sequence E8 A1 becomes two U+FFFD.
            ++i;
        } else {
            visit(text.substr(i, length));
            i += length;
        }
    }
}

// Needs at least one byte in the view. Controls from U+0080 to U+009F take two bytes in UTF-8 and
// do not count here.
bool IsControl(std::string_view character) {
    auto c = static_cast<unsigned char>(character[0]);
    return character.size() == 1 && (c < 0x20 || c == 0x7F);
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    // Only a first guess: each invalid byte grows to the three bytes of U+FFFD, and the string
    // then reallocates.
    out.reserve(text.size());
    ForEachCharacter(text, [&](std::string_view character) { out.append(character); });
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    ForEachCharacter(text, [&](std::string_view character) {
        if (character.size() > 1) {
            out.append(character);
            return;
        }
        switch (character[0]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
                out += '\t';
                break;
            default:
                // Line feed and carriage return have no case of their own, so they end here too
                // and become U+FFFD.
                if (IsControl(character)) {
                    out.append(kReplacement);
                } else {
                    out += character[0];
                }
        }
    });
    return out;
}

std::string EscapeJson(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    ForEachCharacter(text, [&](std::string_view character) {
        if (character.size() > 1) {
            out.append(character);
            return;
        }
        char c = character[0];
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // DEL (0x7F) is not below 0x20 and goes out unchanged, as JSON permits.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    });
    return out;
}

std::string EscapeXmlAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    ForEachCharacter(text, [&](std::string_view character) {
        if (character.size() > 1) {
            out.append(character);
            return;
        }
        switch (character[0]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // DEL is allowed in XML 1.0; the other C0 controls are not.
                if (static_cast<unsigned char>(character[0]) < 0x20) {
                    out.append(kReplacement);
                } else {
                    out += character[0];
                }
        }
    });
    return out;
}

std::string EscapeMarkdown(std::string_view text) {
    constexpr std::string_view kPunctuation = "\\`*_{}[]()#+-.!|~>\"'$:";
    std::string out;
    out.reserve(text.size() + 8);
    ForEachCharacter(text, [&](std::string_view character) {
        if (character.size() > 1) {
            out.append(character);
            return;
        }
        char c = character[0];
        // & and < are absent from kPunctuation because they become references; the other branches
        // must not see them.
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += ' ';
        } else if (IsControl(character)) {
            out.append(kReplacement);
        } else {
            if (kPunctuation.find(c) != std::string_view::npos) out += '\\';
            out += c;
        }
    });
    return out;
}

}  // namespace report
