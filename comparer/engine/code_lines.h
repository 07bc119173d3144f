// Which lines of a source file hold code a debugger can stop on, by the comment rules of the file's
// type. Window-free.
#ifndef HITMAPPER_COMPARER_ENGINE_CODE_LINES_H_
#define HITMAPPER_COMPARER_ENGINE_CODE_LINES_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "comparer/engine/lines.h"

namespace comparer {

// One flag per line of text (as SplitLines counts them): 1 for a line with code. A line holds no
// code when, with its comments taken out, nothing is left but white space and the characters
// { } [ ] ( ) ; , or when it is a preprocessor line of C, C++ or C# (a '#' directive and the lines
// its trailing backslashes continue it on). A line that starts inside a string is code: it belongs
// to the statement the string is part of. For a syntax of kNone every line is code.
std::vector<std::uint8_t> CodeLineFlags(std::string_view text, CommentSyntax syntax);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_CODE_LINES_H_
