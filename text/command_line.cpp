#include "text/command_line.h"

#include "text/cp932.h"

namespace text {

std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (IsLeadByte932(static_cast<unsigned char>(c)) && i + 1 < argument.size()) {
            // A two-byte character; its second byte may be 0x5C without being a backslash.
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted.append(argument, i, 2);
            ++i;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they must be doubled.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = QuoteArgument(program);
    for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
    return line;
}

}  // namespace text
