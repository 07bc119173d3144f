// The comparer's command line: before file, after file, the main dialog's window handle and seven
// option values (see docs/comparer.md). Window-free, so it is tested natively too.
#ifndef HITMAPPER_COMPARER_COMMAND_LINE_H_
#define HITMAPPER_COMPARER_COMMAND_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comparer/engine/diff_options.h"

namespace comparer {

struct CommandLine {
    std::string beforeFile;
    std::string afterFile;
    std::int64_t window = 0;
    int whitespacePosition = -1;  // a position in the dialog's sorted list; -1 for none
    // Every option but the white-space handling, which the position means (WhitespaceFor).
    DiffOptions options;
};

// The fields after the program name, already split by the system's argument rules: ten, or eleven
// with the code-page option (exactly 0 or 1) last. Empty for any other count or when a number does
// not read as one.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& fields);

// What the white-space list shows at a position means: by its text when known, else by the order
// the list has under a Japanese locale (すべて無視, 比較する, 変更を無視). -1 means compare.
Whitespace WhitespaceFor(int position, const std::optional<std::string>& itemText);

// The algorithm at a position of the dialog's sorted list, and back; an unknown position is default.
Algorithm AlgorithmAt(int position);
int AlgorithmPosition(Algorithm algorithm);

// The position whose meaning WhitespaceFor gives when the list's text cannot be asked for.
int WhitespacePosition(Whitespace whitespace);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_COMMAND_LINE_H_
