/*
 * Turns the argument strings into a CommandLine and maps positions in the dialog's lists to option
 * values and back. ParseCommandLine converts the fields in order and gives up at the first bad
 * one, so a caller gets a full result or none. The white-space position is kept as a number,
 * because its meaning may depend on the list's text, which WhitespaceFor takes later.
 */
#include "comparer/command_line.h"

#include <cerrno>
#include <cstdlib>

#include "comparer/ui_texts.h"

namespace comparer {
namespace {

bool ReadNumber(const std::string& text, std::int64_t& value) {
    // strtoll reads an empty text as 0 and stops at its terminator, which the check below would
    // accept.
    if (text.empty()) return false;
    // strtoll sets errno on overflow but does not clear it, so an old error would look like a new
    // one.
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    value = number;
    return true;
}

bool ReadFlag(const std::string& text, bool& flag) {
    std::int64_t value = 0;
    if (!ReadNumber(text, value)) return false;
    // A number other than 1 means off: "2" gives false, while "x" fails.
    flag = value == 1;
    return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& fields) {
    // Ten fields, or eleven with the code-page option last.
    if (fields.size() != 10 && fields.size() != 11) return std::nullopt;
    CommandLine line;
    line.beforeFile = fields[0];
    line.afterFile = fields[1];
    std::int64_t whitespace = 0, algorithm = 0;
    DiffOptions& options = line.options;
    if (!ReadNumber(fields[2], line.window) || !ReadNumber(fields[3], whitespace) ||
        !ReadFlag(fields[4], options.ignoreCase) || !ReadFlag(fields[5], options.ignoreBlankLines) ||
        !ReadFlag(fields[6], options.ignoreEol) || !ReadFlag(fields[7], options.ignoreComments) ||
        !ReadNumber(fields[8], algorithm) || !ReadFlag(fields[9], options.indentHeuristic) ||
        (fields.size() == 11 && fields[10] != "0" && fields[10] != "1")) {
        return std::nullopt;
    }
    options.ignoreCodePage = fields.size() == 11 && fields[10] == "1";
    // A number out of range is no error: 7 becomes -1, no position.
    line.whitespacePosition = whitespace < -1 || whitespace > 2 ? -1 : static_cast<int>(whitespace);
    // The range is checked before narrowing, or 4294967297 could turn into 1 and pick histogram.
    options.algorithm = AlgorithmAt(static_cast<int>(algorithm < -1 || algorithm > 3 ? -1 : algorithm));
    return line;
}

Algorithm AlgorithmAt(int position) {
    // The algorithm list is sorted: default, histogram, minimal, patience.
    switch (position) {
        case 1:
            return Algorithm::kHistogram;
        case 2:
            return Algorithm::kMinimal;
        case 3:
            return Algorithm::kPatience;
        default:
            return Algorithm::kDefault;
    }
}

int AlgorithmPosition(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::kHistogram:
            return 1;
        case Algorithm::kMinimal:
            return 2;
        case Algorithm::kPatience:
            return 3;
        default:
            return 0;
    }
}

int WhitespacePosition(Whitespace whitespace) {
    switch (whitespace) {
        case Whitespace::kIgnoreAll:
            return 0;
        case Whitespace::kIgnoreChange:
            return 2;
        default:
            return 1;
    }
}

Whitespace WhitespaceFor(int position, const std::optional<std::string>& itemText) {
    if (position < 0) return Whitespace::kCompare;
    if (itemText) {
        if (*itemText == kWhitespaceIgnoreAllText) return Whitespace::kIgnoreAll;
        if (*itemText == kWhitespaceIgnoreChangeText) return Whitespace::kIgnoreChange;
        if (*itemText == kWhitespaceCompareText) return Whitespace::kCompare;
    }
    // Reached without a text or with an unknown one; keep this order in step with
    // WhitespacePosition.
    switch (position) {
        case 0:
            return Whitespace::kIgnoreAll;
        case 2:
            return Whitespace::kIgnoreChange;
        default:
            return Whitespace::kCompare;
    }
}

}  // namespace comparer
