/*
 * Tests the escaper against a second statement of its rules. One small function per format says
 * what a single ASCII character becomes, and the first test compares Escape with it for all 128
 * characters, alone, between letters and in one string. The other tests use literal results for
 * bytes past ASCII and for mixed texts. A change to a format's table therefore needs the same
 * change in its function here.
 */
#include "text/escape.h"

#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace text {
namespace {

// U+FFFD in UTF-8, spelled out again here so that the expected results do not depend on the
// escaper's own constant.
constexpr const char* kU = "\xEF\xBF\xBD";

// What each format makes of one ASCII character, read plainly from the formats' rules.
std::string XmlText(char c) {
    if (c == '&') return "&amp;";
    if (c == '<') return "&lt;";
    if (c == '>') return "&gt;";
    return std::string(1, c);
}

// Adds quotes, tab and line ends to the XmlText rules, which still supply & < and >. DEL passes
// through unchanged.
std::string XmlAttribute(char c) {
    switch (c) {
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
    }
    // Where char is signed, bytes past ASCII are negative; c >= 0 keeps them from counting as
    // control characters.
    if (c >= 0 && c < 0x20) return kU;
    return XmlText(c);
}

// Apostrophe and tab are settled before XmlAttribute is asked, since it would give &apos; and
// &#9;. Line feed and carriage return become U+FFFD here, as does DEL.
std::string Html(char c) {
    if (c == '\'') return "&#39;";
    if (c == '\t') return "\t";
    if ((c >= 0 && c < 0x20) || c == 0x7F) return kU;
    return XmlAttribute(c);
}

std::string Json(char c) {
    const char* named[][2] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"}, {"\r", "\\r"},
                              {"\t", "\\t"},  {"\b", "\\b"},  {"\f", "\\f"}};
    for (const auto& pair : named) {
        if (c == pair[0][0]) return pair[1];
    }
    if (c >= 0 && c < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        return escaped;
    }
    return std::string(1, c);
}

// & and < become references, while > is in the punctuation list below and gets a backslash.
std::string Markdown(char c) {
    if (c == '&') return "&amp;";
    if (c == '<') return "&lt;";
    if (c == '\n' || c == '\r' || c == '\t') return " ";
    if ((c >= 0 && c < 0x20) || c == 0x7F) return kU;
    if (std::string_view("\\`*_{}[]()#+-.!|~>\"'$:").find(c) != std::string_view::npos) return std::string("\\") + c;
    return std::string(1, c);
}

TEST(Escape, EveryAsciiCharacterAsEachFormatWritesIt) {
    struct Row {
        const char* name;
        EscapeFor format;
        std::string (*reference)(char);
    };
    const Row rows[] = {
        {"XML text", EscapeFor::kXmlText, XmlText},
        {"XML attribute", EscapeFor::kXmlAttribute, XmlAttribute},
        {"HTML", EscapeFor::kHtml, Html},
        {"JSON", EscapeFor::kJson, Json},
        {"Markdown", EscapeFor::kMarkdown, Markdown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string all;
        std::string expected;
        for (int c = 0; c < 0x80; ++c) {
            const char character = static_cast<char>(c);
            // The view has an explicit length of 1, so NUL is tested as a character too instead of
            // ending the text.
            EXPECT_EQ(Escape(std::string_view(&character, 1), row.format), row.reference(character)) << c;
            // Between letters, which stay as they are.
            EXPECT_EQ(Escape(std::string("ab") + character + "cd", row.format), "ab" + row.reference(character) + "cd")
                << c;
            all += character;
            expected += row.reference(character);
        }
        // All characters in one string put replaced ones side by side and next to unchanged runs,
        // so a byte lost or doubled at a run's edge would show.
        EXPECT_EQ(Escape(all, row.format), expected);
    }
}

TEST(Escape, BytesPastAscii) {
    struct Row {
        const char* name;
        EscapeFor format;
        std::string text;
        std::string escaped;
    };
    // Characters of two, three and four bytes: U+00E9, U+8868 and U+1F600.
    const std::string characters = "\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80";
    // A malformed sequence is replaced byte by byte, not as a whole. In E8 A1 followed by a quote,
    // E8 begins no complete character and A1 cannot begin one, so two U+FFFD come out and the
    // quote is still escaped. C0 BC would be an overlong '<', ED A0 80 the surrogate U+D800.
    const Row rows[] = {
        {"XML text keeps UTF-8", EscapeFor::kXmlText, characters, characters},
        // Element text of an older tool may be code page 932: it stays as the file held it.
        {"XML text keeps any byte", EscapeFor::kXmlText, "\x95\x5C\x83\x5C<\xE8\xA1", "\x95\x5C\x83\x5C&lt;\xE8\xA1"},
        {"XML attribute keeps UTF-8", EscapeFor::kXmlAttribute, characters, characters},
        {"HTML keeps UTF-8", EscapeFor::kHtml, characters, characters},
        {"JSON keeps UTF-8", EscapeFor::kJson, characters, characters},
        {"Markdown keeps UTF-8", EscapeFor::kMarkdown, characters, characters},
        {"a byte of another encoding", EscapeFor::kHtml, "a\x95\x5C", std::string("a") + kU + "\\"},
        {"a cut character, byte by byte", EscapeFor::kJson, "\xE8\xA1\"", std::string(kU) + kU + "\\\""},
        {"an overlong form", EscapeFor::kXmlAttribute, "\xC0\xBC", std::string(kU) + kU},
        {"a surrogate", EscapeFor::kMarkdown, "\xED\xA0\x80.", std::string(kU) + kU + kU + "\\."},
        {"the escape after a character", EscapeFor::kHtml, "\xE8\xA1\xA8<", "\xE8\xA1\xA8&lt;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Escape(row.text, row.format), row.escaped);
    }
}

TEST(Escape, EachFormatEscapesWhatItMust) {
    // The 25 bytes mix markup, quotes, control characters, Markdown punctuation, one whole
    // three-byte character and a final 0x95 that begins no character.
    const std::string hostile = std::string("</script>&\"'\t\n\x01\x7F\\|*_`\xE8\xA1\xA8\x95", 25);
    EXPECT_EQ(Escape(hostile, EscapeFor::kHtml),
              "&lt;/script&gt;&amp;&quot;&#39;\t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(Escape(hostile, EscapeFor::kJson), "</script>&\\\"'\\t\\n\\u0001\x7F\\\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(Escape(hostile, EscapeFor::kXmlAttribute),
              "&lt;/script&gt;&amp;&quot;&apos;&#9;&#10;\xEF\xBF\xBD\x7F\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(Escape(hostile, EscapeFor::kMarkdown),
              "&lt;/script\\>&amp;\\\"\\'  \xEF\xBF\xBD\xEF\xBF\xBD\\\\\\|\\*\\_\\`\xE8\xA1\xA8\xEF\xBF\xBD");
    // Backspace, form feed and carriage return have short forms; 0x1F takes the numeric one, with
    // lower-case hex digits.
    EXPECT_EQ(Escape(std::string("\b\f\r\x1F", 4), EscapeFor::kJson), "\\b\\f\\r\\u001f");
}

TEST(Escape, XmlTextEscapesMarkupOnly) {
    // Quotes need no escape in element content, so they stay.
    EXPECT_EQ(Escape("a&b<c>d\"e'f", EscapeFor::kXmlText), "a&amp;b&lt;c&gt;d\"e'f");
    EXPECT_EQ(Escape("\xE8\xA1\xA8", EscapeFor::kXmlText), "\xE8\xA1\xA8");
}

}  // namespace
}  // namespace text
