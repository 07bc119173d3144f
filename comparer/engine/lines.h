// Splitting a file into lines and turning each line into a comparison key under the options.
#ifndef HITMAPPER_COMPARER_ENGINE_LINES_H_
#define HITMAPPER_COMPARER_ENGINE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "comparer/engine/diff_options.h"

namespace comparer {

// A line: its content and, after it, its terminator (LF, CR LF, a lone CR, or none at the end).
struct Line {
    std::size_t offset;
    std::uint32_t length;
    std::uint8_t endLength;
};

std::vector<Line> SplitLines(std::string_view text);

enum class Encoding { kUtf8, kCp932 };

// Valid UTF-8 (with or without a byte-order mark) is scanned as UTF-8, anything else as code page 932.
Encoding DetectEncoding(std::string_view text);

enum class CommentSyntax { kNone, kC, kCpp, kCSharp, kJava, kScript };

// The comment syntax of a file, by its extension (letter case does not count).
CommentSyntax CommentSyntaxForPath(std::string_view path);

// Interns keys: equal texts get equal numbers, shared by both files of a comparison.
class KeyTable {
  public:
    KeyTable();
    std::uint32_t Intern(std::string_view key);
    std::size_t Count() const { return m_Count; }

  private:
    void Grow();
    std::vector<std::uint64_t> m_Slots;  // hash in the high bits, key number + 1 in the low 32 bits
    std::vector<std::size_t> m_Offsets;  // where key n starts in m_Text
    std::string m_Text;
    std::size_t m_Count = 0;
};

// The keys of a file's lines under the options.
struct LineKeys {
    std::vector<std::uint32_t> ids;
    // Lines that the options make no change: blank lines (ignore blank lines) and lines holding
    // nothing but comments (ignore comments).
    std::vector<std::uint8_t> ignorable;
    // Indentation width for placing blocks (tabs to multiples of 8); -1 for a blank line.
    std::vector<std::int16_t> indents;
};

LineKeys MakeLineKeys(std::string_view text, const std::vector<Line>& lines, const DiffOptions& options,
                      CommentSyntax syntax, KeyTable& table);

// The code of each line with comments taken out: a comment and the white space around it become one
// space between code, nothing at the end of a line, and the indentation before a leading comment
// stays. hadComment tells which lines held a comment. Exposed for tests.
struct CodeLine {
    std::string code;
    bool hadComment;
};
std::vector<CodeLine> StripComments(std::string_view text, const std::vector<Line>& lines, CommentSyntax syntax,
                                    Encoding encoding);

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_LINES_H_
