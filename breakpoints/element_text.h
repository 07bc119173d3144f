// Element text as breakpoint files hold it (UTF-8 with '&', '<' and '>' escaped, as the debugger
// writes and reads it, and as text::Escape(utf8, text::EscapeFor::kXmlText) makes it) turned back
// into the text it stands for.
#ifndef HITMAPPER_BREAKPOINTS_ELEMENT_TEXT_H_
#define HITMAPPER_BREAKPOINTS_ELEMENT_TEXT_H_

#include <string>
#include <string_view>

// Resolves the five predefined entity references and numeric character references (&#60;, &#x3C;)
// to UTF-8. A reference that is none of these, or names no character, is left as it stands.
std::string DecodeElementText(std::string_view text);

#endif  // HITMAPPER_BREAKPOINTS_ELEMENT_TEXT_H_
