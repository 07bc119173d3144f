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
                EXPECT_TRUE(CompareTexts(before, Encode(text, b, end), on, CommentSyntax::kCpp, CommentSyntax::kCpp,
                                         FromCp932)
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

TEST(ToComparableUtf8, MarksSurrogatesAndOddBytes) {
    auto none = [](std::string_view) -> std::string { ADD_FAILURE() << "not code page 932"; return {}; };
    EXPECT_EQ(ToComparableUtf8("\xEF\xBB\xBFx\n", none), "x\n");
    // U+1F600 as a surrogate pair, a lone high surrogate, and a last odd byte.
    EXPECT_EQ(ToComparableUtf8(std::string("\xFF\xFE\x3D\xD8\x00\xDE\x3D\xD8\x41\x00\x42", 11), none),
              "\xF0\x9F\x98\x80\xEF\xBF\xBD" "A");
    EXPECT_EQ(ToComparableUtf8(std::string("\xFE\xFF\x00\x41", 4), none), "A");
    EXPECT_EQ(ToComparableUtf8("\x95\x5C", FromCp932), "\xE8\xA1\xA8");
}

}  // namespace comparer
