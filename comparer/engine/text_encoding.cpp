/*
 * Turns a text into UTF-8, choosing the way by its first bytes. A byte-order mark settles the
 * matter and is cut off before the rest is copied or decoded. Without one, DetectEncoding picks
 * between a plain copy and the caller's code page 932 converter.
 */
#include "comparer/engine/text_encoding.h"

#include <cstdint>

#include "comparer/engine/lines.h"
#include "text/utf8.h"

namespace comparer {
namespace {

// UTF-16 after its mark; a lone surrogate becomes U+FFFD, a last odd byte is dropped.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // Two units are joined only when the second is complete and a low half: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. Otherwise only this unit is used up, so a pair after
        // a lone high half is still found.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                text::AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        text::AppendUtf8(c >= 0xD800 && c < 0xE000 ? 0xFFFD : c, out);
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ToComparableUtf8(std::string_view text, const text::Cp932ToUtf8& fromCp932) {
    if (StartsWith(text, "\xEF\xBB\xBF")) return std::string(text.substr(3));
    if (StartsWith(text, "\xFF\xFE")) return FromUtf16(text.substr(2), false);
    if (StartsWith(text, "\xFE\xFF")) return FromUtf16(text.substr(2), true);
    if (DetectEncoding(text) == Encoding::kUtf8) return std::string(text);
    return fromCp932(std::string(text));
}

}  // namespace comparer
