/*
 * Builds the line that starts the comparer for one pair: three quoted paths, then eight or nine
 * plain numbers, one space apart.
 */
#include "run/comparer_command.h"

#include "analysis/source_tree_pairing.h"

std::string MakeComparerCommandLine(const std::string& program, const std::string& beforeFile,
                                    const std::string& afterFile, std::int64_t window,
                                    const std::array<int, 7>& options, bool ignoreCodePage) {
    std::string command = QuoteArgument(program) + " " + QuoteArgument(beforeFile) + " " + QuoteArgument(afterFile) +
                          " " + std::to_string(window);
    for (int option : options) {
        command += " " + std::to_string(option);
    }
    // Coming last, this field shifts none of those before it.
    if (ignoreCodePage) command += " 1";
    return command;
}
