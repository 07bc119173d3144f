// A command line as the C runtime of the started program splits it back into its fields: each
// field quoted, its backslashes before a quote (and at the end) doubled and its quotes escaped; a
// code page 932 second byte 0x5C is no backslash. Standard C++ only.
#ifndef HITMAPPER_TEXT_COMMAND_LINE_H_
#define HITMAPPER_TEXT_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace text {

// One field, quoted.
std::string QuoteArgument(const std::string& argument);

// The program and its arguments, each quoted, separated by a space.
std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace text

#endif  // HITMAPPER_TEXT_COMMAND_LINE_H_
