/*
 * Marks the lines that hold code by running one CommentScanner over the whole text in line order
 * and judging what it leaves of each line. Flags start at 1 and are cleared for directives and for
 * lines of mere punctuation. Two things carry over from line to line: the scanner's own state and
 * whether a directive goes on.
 */
#include "comparer/engine/code_lines.h"

#include "comparer/engine/characters.h"
#include "comparer/engine/comment_scanner.h"

namespace comparer {
namespace {

// True for empty code too, which is how blank and comment-only lines lose their flag.
bool IsPunctuationOnly(std::string_view code) {
    for (char c : code) {
        if (!IsSpace(c) && std::string_view("{}[]();,").find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool StartsWithHash(std::string_view code) {
    std::size_t i = 0;
    while (i < code.size() && IsSpace(code[i])) ++i;
    return i < code.size() && code[i] == '#';
}

// The last character is a backslash (not the second byte of a code page 932 character).
bool EndsWithBackslash(std::string_view line, Encoding encoding) {
    bool last = false;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = CharacterLength(line, i, encoding);
        last = length == 1 && line[i] == '\\';
        i += length;
    }
    return last;
}

}  // namespace

std::vector<std::uint8_t> CodeLineFlags(std::string_view text, CommentSyntax syntax) {
    std::vector<Line> lines = SplitLines(text);
    std::vector<std::uint8_t> flags(lines.size(), 1);
    if (syntax == CommentSyntax::kNone) return flags;
    const bool preprocessor =
        syntax == CommentSyntax::kC || syntax == CommentSyntax::kCpp || syntax == CommentSyntax::kCSharp;
    const Encoding encoding = DetectEncoding(text);
    CommentScanner scanner(syntax, encoding);
    bool directiveGoesOn = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view raw = text.substr(lines[i].offset, lines[i].length);
        // Asked before Scan, which moves the scanner on to its state after this line.
        bool inString = scanner.InsideString();
        CodeLine line = scanner.Scan(raw);
        if (inString) continue;
        bool directive = directiveGoesOn || (preprocessor && StartsWithHash(line.code));
        // The raw line is tested, because Scan takes comments out, and a backslash at their end
        // with them.
        directiveGoesOn = directive && EndsWithBackslash(raw, encoding);
        if (directive || IsPunctuationOnly(line.code)) flags[i] = 0;
    }
    return flags;
}

}  // namespace comparer
