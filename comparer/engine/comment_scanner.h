// Takes the comments out of source lines, one line at a time, keeping its state from line to line
// (block comments, strings and template literals that span lines, JSX elements). Where a construct
// is ambiguous, the scanner takes the reading that keeps more as code: a comment it misses costs a
// spurious change, code it took for a comment would hide a change.
#ifndef HITMAPPER_COMPARER_ENGINE_COMMENT_SCANNER_H_
#define HITMAPPER_COMPARER_ENGINE_COMMENT_SCANNER_H_

#include <string>
#include <string_view>
#include <vector>

#include "comparer/engine/lines.h"

namespace comparer {

class CommentScanner {
  public:
    CommentScanner(CommentSyntax syntax, Encoding encoding);

    // The line's code: a comment and the white space around it become one space between code,
    // nothing at the end of the line; the indentation before a leading comment stays.
    CodeLine Scan(std::string_view line);

    // True when the next line starts inside a string (a raw, verbatim, template or continued one).
    bool InsideString() const { return m_State == State::kString; }

  private:
    enum class State { kCode, kBlockComment, kLineComment, kString, kJsxTag, kJsxText };
    // What the last piece of code was, which decides whether a '/' or '<' can start a regular
    // expression or a JSX element.
    enum class Last { kStart, kValue, kCloser, kOperator };
    struct Frame {
        enum class Kind { kCode, kTag, kCloseTag, kText } kind;
        int braces = 0;         // open braces of a code frame
        char stringQuote = 0;   // a code frame inside a string's hole: the string to go back to
        bool verbatim = false;  // that string was verbatim
    };

    std::size_t CharLength(std::string_view line, std::size_t i) const;
    bool IsScript() const { return m_Syntax == CommentSyntax::kScript; }
    bool IsC() const { return m_Syntax == CommentSyntax::kC || m_Syntax == CommentSyntax::kCpp; }

    void StartComment();
    void Emit(std::string_view bytes);
    void EmitCodeChar(std::string_view line, std::size_t i, std::size_t length);
    void EndWord();
    void Resume();
    bool EndsWithContinuation(std::string_view line, std::size_t from) const;

    std::size_t ScanCode(std::string_view line, std::size_t i);
    std::size_t ScanHeaderName(std::string_view line);
    std::size_t StartString(std::string_view line, std::size_t i);
    std::size_t ScanString(std::string_view line, std::size_t i);
    std::size_t ScanRegex(std::string_view line, std::size_t i);
    std::size_t ScanBlockComment(std::string_view line, std::size_t i);
    std::size_t ScanJsxTag(std::string_view line, std::size_t i);
    std::size_t ScanJsxText(std::string_view line, std::size_t i);
    bool MayStartJsx(std::string_view line, std::size_t i) const;
    std::size_t OpenExpression(std::string_view line, std::size_t i);

    CommentSyntax m_Syntax;
    Encoding m_Encoding;
    State m_State = State::kCode;
    std::vector<Frame> m_Frames;
    std::string m_Out;
    // The open string: its closing quote sequence, or a raw string's closing text.
    std::string m_Quote;
    std::string m_RawEnd;
    bool m_Escapes = true;
    bool m_Verbatim = false;    // C# verbatim: "" stands for a quote
    bool m_Holes = false;       // ${...} or {...} holes hold code
    bool m_SpansLines = false;  // the string goes on past its line
    bool m_Continued = false;   // a backslash at the end of the line continues it
    bool m_HadComment = false;
    bool m_Gap = false;
    // The last two characters of code (0 for a character of two or more bytes), and the word and
    // kind of the last piece of code.
    char m_Prev1 = 0;
    char m_Prev2 = 0;
    std::string m_Word;
    Last m_Last = Last::kStart;
    // For each open '(': whether it holds the condition of if, while, for or with, after whose ')'
    // an expression (a regular expression, say) may start.
    std::vector<bool> m_Parens;
    bool m_ControlWord = false;
};

}  // namespace comparer

#endif  // HITMAPPER_COMPARER_ENGINE_COMMENT_SCANNER_H_
