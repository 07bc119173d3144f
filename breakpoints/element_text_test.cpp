/*
 * Checks DecodeElementText against a table of references that resolve and look-alikes that must
 * stay as they are, then against text::Escape, whose work it has to undo.
 */
#include "breakpoints/element_text.h"

#include <gtest/gtest.h>

#include "text/escape.h"

namespace {

TEST(DecodeElementText, ResolvesReferencesOnce) {
    struct Row {
        const char* name;
        const char* text;
        const char* decoded;
    };
    const Row rows[] = {
        {"predefined", "R&amp;D &lt;a&gt; &quot;q&quot; &apos;s&apos;", "R&D <a> \"q\" 's'"},
        {"an escaped reference stays a reference", "&amp;lt;", "&lt;"},
        {"decimal", "&#60;", "<"},
        {"hexadecimal, either case", "&#x3c;&#X3C;", "<<"},
        {"a character past ASCII becomes UTF-8", "&#x8868;&#128512;", "\xE8\xA1\xA8\xF0\x9F\x98\x80"},
        {"a lone ampersand", "a & b", "a & b"},
        {"an unknown name", "&nbsp;", "&nbsp;"},
        {"no digits", "&#;&#x;", "&#;&#x;"},
        {"a surrogate names no character", "&#xD800;", "&#xD800;"},
        {"past Unicode", "&#x110000;", "&#x110000;"},
        {"a semicolon far away", "&a very long text;", "&a very long text;"},
        {"at the end", "x&amp", "x&amp"},
        // UTF-8 passes through; bytes of other encodings too.
        {"other bytes", "\xE8\xA1\xA8\x95\x5C", "\xE8\xA1\xA8\x95\x5C"},
    };
    // Rows that expect their own input back guard the fallback: nothing may be dropped when a
    // reference is not recognised. In the far semicolon row the distance is 17, past the limit of
    // 12.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeElementText(row.text), row.decoded);
    }
}

TEST(DecodeElementText, UndoesEscapeElementText) {
    // The text already holds "&amp;", so a decoder that resolved twice would return a bare "&"
    // there and fail.
    const std::string text = "<a href=\"x\">R&D &amp; more</a> \xE8\xA1\xA8";
    EXPECT_EQ(DecodeElementText(text::Escape(text, text::EscapeFor::kXmlText)), text);
}

}  // namespace
