// One escaper for every format Hitmapper writes text into, driven by one table (text/escape.cpp) of
// what each format makes of each ASCII character.
#ifndef HITMAPPER_TEXT_ESCAPE_H_
#define HITMAPPER_TEXT_ESCAPE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

enum class EscapeFor : std::uint8_t {
    // Element content of a breakpoint file, as the debugger writes and reads it: '&', '<' and '>' as
    // entity references; every other byte as it is, whatever its encoding.
    kXmlText,
    // XML 1.0 attribute values: & < > " ' as references, tab, line feed and carriage return as
    // character references (an attribute would otherwise turn them into spaces), other control
    // characters, which XML 1.0 cannot hold, as U+FFFD.
    kXmlAttribute,
    // HTML text and attribute values: & < > " ' as references; control characters other than tab
    // as U+FFFD.
    kHtml,
    // The contents of a JSON string: " and \ escaped, control characters as \n, \t, ... or \u00XX.
    kJson,
    // Text in a Markdown table cell: every ASCII punctuation character that Markdown or a table gives
    // a meaning is backslash-escaped, & and < as references, line ends and tabs as spaces, other
    // control characters as U+FFFD.
    kMarkdown,
};

// The text escaped for the format. Every format but kXmlText takes UTF-8 and first replaces each
// byte that begins no well-formed character by U+FFFD, so the document is valid UTF-8 whatever the
// breakpoint file or a source held; characters past ASCII stay as they are.
std::string Escape(std::string_view text, EscapeFor format);

}  // namespace text

#endif  // HITMAPPER_TEXT_ESCAPE_H_
