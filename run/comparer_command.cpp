#include "run/comparer_command.h"

#include "analysis/source_tree_pairing.h"
#include "text/cp932.h"

std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        char c = argument[i];
        if (text::IsLeadByte932(static_cast<unsigned char>(c)) && i + 1 < argument.size()) {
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

std::string MakeComparerCommandLine(const std::string& program, const std::string& beforeFile,
                                    const std::string& afterFile, std::int64_t window,
                                    const std::array<int, 7>& options, bool ignoreCodePage) {
    std::string command = QuoteArgument(program) + " " + QuoteArgument(beforeFile) + " " + QuoteArgument(afterFile) +
                          " " + std::to_string(window);
    for (int option : options) {
        command += " " + std::to_string(option);
    }
    if (ignoreCodePage) command += " 1";
    return command;
}
