#include "comparer/engine/text_encoding.h"

#include <gtest/gtest.h>

#include <map>

#include "comparer/engine/diff.h"

namespace comparer {
namespace {

// Characters in code page 932, UTF-8 and UTF-16. Code page 932 forms are shorter than UTF-8 ones,
// and 表 and ソ have 0x5C as second byte.
struct Character {
    const char* cp932;
    const char* utf8;
    char16_t utf16;
};
const Character kCharacters[] = {
    {"\x95\x5C", "\xE8\xA1\xA8", u'\x8868'}, {"\x8E\xA6", "\xE7\xA4\xBA", u'\x793A'},
    {"\x83\x5C", "\xE3\x82\xBD", u'\x30BD'}, {"\x81\x5B", "\xE3\x83\xBC", u'\x30FC'},
    {"\x83\x58", "\xE3\x82\xB9", u'\x30B9'}, {"\x82\xA0", "\xE3\x81\x82", u'\x3042'},
};

// A converter that knows just the characters above, as the platform's would convert them.
std::string FromCp932(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Character& c : kCharacters) {
            if (text.substr(i, 2) == c.cp932) {
                out += c.utf8;
                i += 2;
                found = true;
                break;
            }
        }
        if (!found) out += text[i++];
    }
    return out;
}

enum class Form { kCp932, kUtf8, kUtf8Bom, kUtf16LeBom, kUtf16BeBom };

// Lines of indices into kCharacters (-1: the ASCII letter x), in a form with a line end.
std::string Encode(const std::vector<std::vector<int>>& lines, Form form, const std::string& end) {
    std::u16string wide;
    std::string narrow;
    for (const std::vector<int>& line : lines) {
        for (int index : line) {
            if (index < 0) {
                wide += u'x';
                narrow += 'x';
            } else {
                wide += kCharacters[index].utf16;
                narrow += form == Form::kCp932 ? kCharacters[index].cp932 : kCharacters[index].utf8;
            }
        }
        for (char c : end) wide += static_cast<char16_t>(c);
        narrow += end;
    }
    if (form == Form::kUtf8Bom) return "\xEF\xBB\xBF" + narrow;
    if (form != Form::kUtf16LeBom && form != Form::kUtf16BeBom) return narrow;
    bool big = form == Form::kUtf16BeBom;
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : wide) {
        char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += big ? high : low;
        bytes += big ? low : high;
    }
    return bytes;
}

}  // namespace

TEST(IgnoreCodePage, EveryEncodingLineEndAndMarkComparesEqualLineByLine) {
    const std::vector<std::vector<int>> text = {{0, 1}, {2, 3, 4}, {}, {5, -1}};
    std::vector<std::vector<int>> changed = text;
    changed[2] = {-1};
    const Form forms[] = {Form::kCp932, Form::kUtf8, Form::kUtf8Bom, Form::kUtf16LeBom, Form::kUtf16BeBom};
    DiffOptions on;
    on.ignoreCodePage = true;
    for (const char* end : {"\n", "\r\n"}) {
        for (Form a : forms) {
            for (Form b : forms) {
                SCOPED_TRACE(std::to_string(static_cast<int>(a)) + " " + std::to_string(static_cast<int>(b)) +
                             (end[0] == '\r' ? " CRLF" : " LF"));
                std::string before = Encode(text, a, end);
                EXPECT_TRUE(
                    CompareTexts(before, Encode(text, b, end), on, CommentSyntax::kCpp, CommentSyntax::kCpp, FromCp932)
                        .empty());
                // A real change is still one block on its own line, whatever the encodings.
                std::vector<Block> blocks = CompareTexts(before, Encode(changed, b, end), on, CommentSyntax::kCpp,
                                                         CommentSyntax::kCpp, FromCp932);
                ASSERT_EQ(blocks.size(), 1u);
                EXPECT_EQ(blocks[0].beforeFirst, 2);
                EXPECT_EQ(blocks[0].afterFirst, 2);
                EXPECT_EQ(blocks[0].afterLast, 2);
                // Without the option the bytes count.
                if (a != b) {
                    EXPECT_FALSE(CompareTexts(before, Encode(text, b, end), DiffOptions(), CommentSyntax::kCpp,
                                              CommentSyntax::kCpp, FromCp932)
                                     .empty());
                }
            }
        }
    }
}

namespace {

// UTF-8 for a code point, written out by hand.
std::string Utf8(char32_t c) {
    std::string out;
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
    return out;
}

}  // namespace

// UTF-16 lines holding surrogates, alone and in pairs, against the same text in UTF-8, where a
// surrogate without its other half is U+FFFD (EF BF BD), as Windows converts it.
TEST(IgnoreCodePage, LoneSurrogatesOfBothHalvesAgainstTheirUtf8Twins) {
    const char* const kFffd = "\xEF\xBF\xBD";
    struct Row {
        const char* name;
        std::u16string units;  // the line, without its end
        std::string utf8;
    } rows[] = {
        {"a lone high half before a letter", {0xD800, u'a'}, std::string(kFffd) + "a"},
        {"a lone low half, first of its range", {0xDC00, u'b'}, std::string(kFffd) + "b"},
        {"a lone low half, last of its range", {u'b', 0xDFFF}, "b" + std::string(kFffd)},
        {"two low halves", {0xDC00, 0xDFFF, u'd'}, std::string(kFffd) + kFffd + "d"},
        {"halves in the wrong order", {0xDC00, 0xD800, u'c'}, std::string(kFffd) + kFffd + "c"},
        {"a high half before a pair", {0xD800, 0xD83D, 0xDE00}, kFffd + Utf8(0x1F600)},
        {"a pair", {0xD83D, 0xDE00}, Utf8(0x1F600)},
        {"the first pair", {0xD800, 0xDC00}, Utf8(0x10000)},
        {"the last pair", {0xDBFF, 0xDFFF}, Utf8(0x10FFFF)},
        {"the characters on either side of the surrogates", {0xD7FF, 0xE000}, Utf8(0xD7FF) + Utf8(0xE000)},
        // Last, so that it also ends the file.
        {"a lone high half at the line end", {u'a', 0xDBFF}, "a" + std::string(kFffd)},
    };
    DiffOptions on;
    on.ignoreCodePage = true;
    auto none = [](std::string_view) -> std::string {
        ADD_FAILURE() << "not code page 932";
        return {};
    };
    for (bool big : {false, true}) {
        for (bool lastLineEnded : {true, false}) {
            SCOPED_TRACE(std::string(big ? "big-endian" : "little-endian") +
                         (lastLineEnded ? "" : ", the last line without an end"));
            std::u16string wide;
            std::string twin;
            for (const Row& row : rows) {
                wide += row.units + u"\n";
                twin += row.utf8 + "\n";
            }
            if (!lastLineEnded) {
                wide.pop_back();
                twin.pop_back();
            }
            std::string utf16 = big ? "\xFE\xFF" : "\xFF\xFE";
            for (char16_t c : wide) {
                char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
                utf16 += big ? high : low;
                utf16 += big ? low : high;
            }
            EXPECT_TRUE(CompareTexts(utf16, twin, on, CommentSyntax::kCpp, CommentSyntax::kCpp, none).empty());
            // Each line compares with its own twin only: with another character there, that line is changed.
            std::int32_t line = 0;
            std::size_t at = 0;
            for (const Row& row : rows) {
                SCOPED_TRACE(row.name);
                std::string other = twin;
                other.replace(at, row.utf8.size(), "?");
                std::vector<Block> blocks =
                    CompareTexts(utf16, other, on, CommentSyntax::kCpp, CommentSyntax::kCpp, none);
                ASSERT_EQ(blocks.size(), 1u);
                EXPECT_EQ(blocks[0].beforeFirst, line);
                EXPECT_EQ(blocks[0].beforeLast, line);
                EXPECT_EQ(blocks[0].afterFirst, line);
                EXPECT_EQ(blocks[0].afterLast, line);
                at += row.utf8.size() + 1;
                ++line;
            }
        }
    }
}

TEST(ToComparableUtf8, MarksSurrogatesAndOddBytes) {
    auto none = [](std::string_view) -> std::string {
        ADD_FAILURE() << "not code page 932";
        return {};
    };
    EXPECT_EQ(ToComparableUtf8("\xEF\xBB\xBFx\n", none), "x\n");
    // U+1F600 as a surrogate pair, a lone high surrogate, and a last odd byte.
    EXPECT_EQ(ToComparableUtf8(std::string("\xFF\xFE\x3D\xD8\x00\xDE\x3D\xD8\x41\x00\x42", 11), none),
              "\xF0\x9F\x98\x80\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(ToComparableUtf8(std::string("\xFE\xFF\x00\x41", 4), none), "A");
    EXPECT_EQ(ToComparableUtf8("\x95\x5C", FromCp932), "\xE8\xA1\xA8");
}

}  // namespace comparer
