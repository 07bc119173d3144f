// Splitting a file into lines and turning each line into a comparison key under the options.
#ifndef HITMAPPER_COMPARER_ENGINE_LINES_H_
#define HITMAPPER_COMPARER_ENGINE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Calls visit(line) for each line in order, without keeping them.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit);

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
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;
    // Copies the key's bytes when the key is new.
    std::uint32_t Intern(std::string_view key);
    // Keeps a view of the key's bytes, which must outlive the table (a line of a file being compared).
    std::uint32_t InternStable(std::string_view key);
    std::size_t Count() const { return m_Keys.size(); }

  private:
    template <bool kCopy>
    std::uint32_t Add(std::string_view key);
    void Grow();
    std::vector<std::uint32_t> m_Slots;  // key number + 1; 0 for an empty slot
    std::vector<std::uint32_t> m_Tags;   // of each key: the upper half of its hash
    std::vector<std::string_view> m_Keys;
    std::vector<std::string> m_Copies;  // blocks holding the copied keys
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

// The table may keep views of text: text must outlive it.
LineKeys MakeLineKeys(std::string_view text, const std::vector<Line>& lines, const DiffOptions& options,
                      CommentSyntax syntax, KeyTable& table);
// The same, splitting the lines as it goes.
LineKeys MakeLineKeys(std::string_view text, const DiffOptions& options, CommentSyntax syntax, KeyTable& table);

// The code of each line with comments taken out: a comment and the white space around it become one
// space between code, nothing at the end of a line, and the indentation before a leading comment
// stays. hadComment tells which lines held a comment. Exposed for tests.
struct CodeLine {
    std::string code;
    bool hadComment;
};
std::vector<CodeLine> StripComments(std::string_view text, const std::vector<Line>& lines, CommentSyntax syntax,
                                    Encoding encoding);

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    const char* data = text.data();
    const std::size_t size = text.size();
    // The next LF and the next CR at or after the line's start; each is searched for again only once
    // the start has passed it, so every byte is looked at a bounded number of times.
    auto find = [&](char c, std::size_t from) {
        const void* found = std::memchr(data + from, c, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : size;
    };
    std::size_t nextLf = find('\n', 0);
    std::size_t nextCr = find('\r', 0);
    std::size_t start = 0;
    while (start < size) {
        if (nextLf < start) nextLf = find('\n', start);
        if (nextCr < start) nextCr = find('\r', start);
        std::size_t end = nextLf < nextCr ? nextLf : nextCr;
        if (end == size) {
            visit(Line{start, static_cast<std::uint32_t>(size - start), 0});
            return;
        }
        std::uint8_t endLength = data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1;
        visit(Line{start, static_cast<std::uint32_t>(end - start), endLength});
        start = end + endLength;
    }
}

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_LINES_H_
