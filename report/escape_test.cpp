/*
 * Checks the exact bytes each escaping function returns, first for UTF-8 repair alone and then for
 * one string sent through all formats.
 */
#include "report/escape.h"

#include <gtest/gtest.h>

namespace report {
namespace {

TEST(ValidUtf8, ReplacesEachByteThatBeginsNoCharacter) {
    struct Row {
        const char* name;
        // A std::string and not a C string, so that the NUL row can hold its bytes after the zero.
        std::string text;
        std::string valid;
    };
    const Row rows[] = {
        {"ASCII and characters", "a\xE8\xA1\xA8\xF0\x9F\x98\x80", "a\xE8\xA1\xA8\xF0\x9F\x98\x80"},
        {"code page 932", "\x95\x5C", "\xEF\xBF\xBD\x5C"},
        {"a cut character", "a\xE8\xA1", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ValidUtf8(row.text), row.valid);
    }
}

TEST(Escape, EachFormatEscapesWhatItMust) {
    // The length is given by hand and must follow any edit of the literal: 16 bytes up to DEL,
    // five ASCII punctuation bytes, three of one character and the lone 95 make 25.
    const std::string hostile = std::string("</script>&\"'\t\n\x01\x7F\\|*_`\xE8\xA1\xA8\x95", 25);
    EXPECT_EQ(EscapeHtml(hostile),
              "&lt;/script&gt;&amp;&quot;&#39;\t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(EscapeJson(hostile), "</script>&\\\"'\\t\\n\\u0001\x7F\\\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(EscapeXmlAttribute(hostile),
              "&lt;/script&gt;&amp;&quot;&apos;&#9;&#10;\xEF\xBF\xBD\x7F\\|*_`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(EscapeMarkdown(hostile),
              "&lt;/script\\>&amp;\\\"\\'  \xEF\xBF\xBD\xEF\xBF\xBD\\\\\\|\\*\\_\\`\xE8\xA1\xA8\xEF\xBF\xBD");
    EXPECT_EQ(EscapeJson(std::string("\b\f\r\x1F", 4)), "\\b\\f\\r\\u001f");
}

}  // namespace
}  // namespace report
