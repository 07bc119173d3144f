// Texts made safe for the report formats. Each takes UTF-8 and first replaces what is not valid
// UTF-8 (a byte of another encoding, a cut sequence, a surrogate) by U+FFFD, so the documents are
// valid UTF-8 whatever the breakpoint file or a source held.
#ifndef HITMAPPER_REPORT_ESCAPE_H_
#define HITMAPPER_REPORT_ESCAPE_H_

#include <string>
#include <string_view>

namespace report {

// Valid UTF-8: each byte that does not begin a valid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// For HTML text and attribute values: & < > " ' as references; control characters other than tab
// become U+FFFD.
std::string EscapeHtml(std::string_view text);

// The contents of a JSON string: " and \ escaped, control characters as \n, \t, ... or \u00XX,
// everything else as UTF-8.
std::string EscapeJson(std::string_view text);

// For XML 1.0 attribute values: & < > " ' as references, tab, line feed and carriage return as
// character references (an attribute would otherwise turn them into spaces), other control
// characters, which XML 1.0 cannot hold, as U+FFFD.
std::string EscapeXmlAttribute(std::string_view text);

// For text in a Markdown table cell: every ASCII punctuation character that Markdown or a table
// gives a meaning is backslash-escaped, & and < as references, line ends as spaces.
std::string EscapeMarkdown(std::string_view text);

}  // namespace report

#endif  // HITMAPPER_REPORT_ESCAPE_H_
