// The program's arguments as the system splits them.
#ifndef HITMAPPER_PLATFORM_ARGUMENTS_H_
#define HITMAPPER_PLATFORM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace platform {

// The fields after the program's name, split by the system's rules on the wide command line and
// given in the ANSI code page: there a two-byte character whose second byte is 0x5C is one
// character, never a backslash before a quote.
std::vector<std::string> CommandLineArguments();

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_ARGUMENTS_H_
