/*
 * Takes the comments out of source text one line at a time. Lines must go to the same scanner in
 * order, because an open comment, string or JSX element carries over to the next Scan. Scan hands
 * the position to the routine for the current state; that routine copies what is code to m_Out and
 * returns where to go on. m_Frames is a stack of what surrounds the current point, from which
 * Resume finds the state to return to, and m_Last tells whether a '/' or '<' can begin an
 * expression.
 */
#include "comparer/engine/comment_scanner.h"

#include <cstring>

#include "comparer/engine/characters.h"

namespace comparer {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWordChar(char c) {
    // Bytes from 0x80 up count as word characters, so a name in another script is one word and
    // ends as a value does.
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Words after which an expression starts, so that a '/' there begins a regular expression.
bool IsExpressionKeyword(const std::string& word) {
    static const char* const kWords[] = {"return", "typeof", "instanceof", "in", "of",   "new",   "delete",
                                         "void",   "throw",  "case",       "do", "else", "yield", "await"};
    for (const char* keyword : kWords) {
        if (word == keyword) return true;
    }
    return false;
}

}  // namespace

CommentScanner::CommentScanner(CommentSyntax syntax, Encoding encoding) : m_Syntax(syntax), m_Encoding(encoding) {}

// A lead byte followed by a byte that cannot be a second byte leaves that byte (a quote, say) a
// character of its own.
std::size_t CommentScanner::CharLength(std::string_view line, std::size_t i) const {
    return CharacterLength(line, i, m_Encoding);
}

CodeLine CommentScanner::Scan(std::string_view line) {
    // What belongs to one line is reset here. The state, the frames, m_Last and the open
    // parentheses stay, since a construct may go on from the line before.
    m_Out.clear();
    m_HadComment = false;
    m_Gap = false;
    m_Prev1 = m_Prev2 = 0;
    std::size_t i = 0;
    // A header name is looked for in the code state alone: the same text inside a block comment or
    // a string is no directive.
    if (IsC() && m_State == State::kCode) i = ScanHeaderName(line);
    while (i < line.size()) {
        switch (m_State) {
            case State::kCode:
                i = ScanCode(line, i);
                break;
            case State::kBlockComment:
                i = ScanBlockComment(line, i);
                break;
            case State::kLineComment:
                // The line after a line comment that ended in a backslash is comment as a whole.
                m_HadComment = true;
                m_Gap = true;
                m_Continued = EndsWithContinuation(line, i);
                i = line.size();
                break;
            case State::kString:
                i = ScanString(line, i);
                break;
            case State::kJsxTag:
                i = ScanJsxTag(line, i);
                break;
            case State::kJsxText:
                i = ScanJsxText(line, i);
                break;
        }
    }
    EndWord();
    // What may go on past the end of a line.
    if (m_State == State::kLineComment) {
        // An empty line never enters the loop, so m_Continued is false and a comment continued
        // onto it ends there.
        if (!m_Continued) Resume();
    } else if (m_State == State::kString && !m_Continued && !m_SpansLines) {
        Resume();  // an unterminated string ends with its line
        m_Last = Last::kValue;
    }
    m_Continued = false;
    // Needed for an empty line inside a block comment, where no routine ran to record the comment.
    if (m_State == State::kBlockComment || m_State == State::kLineComment) {
        m_HadComment = true;
    }
    return {m_Out, m_HadComment};
}

void CommentScanner::Resume() {
    // A frame on top of the stack decides the state; with none left, the scanner is in plain code.
    if (m_Frames.empty() || m_Frames.back().kind == Frame::Kind::kCode) {
        m_State = State::kCode;
    } else if (m_Frames.back().kind == Frame::Kind::kText) {
        m_State = State::kJsxText;
    } else {
        m_State = State::kJsxTag;
    }
}

void CommentScanner::StartComment() {
    EndWord();
    m_HadComment = true;
    // With a gap already open, nothing was written since the last comment, so there is nothing to
    // trim.
    if (!m_Gap) {
        // White space before the comment goes, unless it is the line's indentation.
        std::size_t end = m_Out.size();
        while (end > 0 && IsSpace(m_Out[end - 1])) --end;
        if (end > 0) m_Out.resize(end);
    }
    m_Gap = true;
    m_Prev1 = ' ';
}

// The first byte is read unchecked while a gap is open, so bytes must not be empty. Contents of
// strings are appended to m_Out directly; their opening quote has already closed the gap.
void CommentScanner::Emit(std::string_view bytes) {
    if (m_Gap) {
        if (IsSpace(bytes[0])) return;  // white space after a comment goes too
        if (!m_Out.empty() && !IsSpace(m_Out.back())) m_Out += ' ';
        m_Gap = false;
    }
    m_Out.append(bytes);
}

void CommentScanner::EndWord() {
    // Without a pending word m_Last stays as it is, so calling this twice does no harm.
    if (m_Word.empty()) return;
    // After "return" a '/' can open a regular expression; after a name such as "total" it divides.
    m_Last = IsExpressionKeyword(m_Word) ? Last::kOperator : Last::kValue;
    m_ControlWord = m_Word == "if" || m_Word == "while" || m_Word == "for" || m_Word == "with";
    m_Word.clear();
}

// One character of code, with what it tells about the next '/' or '<'.
void CommentScanner::EmitCodeChar(std::string_view line, std::size_t i, std::size_t length) {
    char c = line[i];
    if (length > 1 || IsWordChar(c)) {
        // Of a two-byte character the first byte is enough, as the word is compared with ASCII
        // keywords alone.
        m_Word += c;
    } else {
        // Read before EndWord, which clears m_Word. The flag m_ControlWord covers "if (", where a
        // space has already ended the word.
        bool control = m_ControlWord || (!m_Word.empty() &&
                                         (m_Word == "if" || m_Word == "while" || m_Word == "for" || m_Word == "with"));
        EndWord();
        if (c == '(') {
            // Remembers whether this parenthesis holds a condition, for the ')' that matches it.
            // In "if (x) /re/" a statement follows, so '/' may open an expression; in "f(x) / 2" a
            // value has ended and '/' divides.
            if (m_Parens.size() < 4096) m_Parens.push_back(control && m_Last == Last::kValue);
            m_Last = Last::kOperator;
        } else if (c == ')') {
            bool condition = !m_Parens.empty() && m_Parens.back();
            if (!m_Parens.empty()) m_Parens.pop_back();
            m_Last = condition ? Last::kOperator : Last::kValue;
        } else if (c == '}') {
            // '}' may end a block or an object, so it has a kind of its own: a regular expression
            // may follow it, but a JSX element may not.
            m_Last = Last::kCloser;
        } else if (c == ']') {
            m_Last = Last::kValue;
        } else if (!IsSpace(c)) {
            m_Last = Last::kOperator;
        }
        if (!IsSpace(c)) m_ControlWord = false;
    }
    m_Prev2 = m_Prev1;
    // A two-byte character is recorded as 0, so that neither of its bytes can pass for a string
    // prefix.
    m_Prev1 = length == 1 ? c : 0;
    Emit(line.substr(i, length));
}

// True when the line ends right after a backslash that is a character of its own.
bool CommentScanner::EndsWithContinuation(std::string_view line, std::size_t from) const {
    bool last = false;
    for (std::size_t i = from; i < line.size();) {
        std::size_t length = CharLength(line, i);
        last = length == 1 && line[i] == '\\';
        i += length;
    }
    return last;
}

// "#include <a//b.h>": the header name is no comment.
std::size_t CommentScanner::ScanHeaderName(std::string_view line) {
    std::size_t j = 0;
    while (j < line.size() && IsSpace(line[j])) ++j;
    // Returning 0 hands the line to the normal scan from its start; nothing has been emitted
    // before any such return.
    if (j == line.size() || line[j] != '#') return 0;
    ++j;
    while (j < line.size() && IsSpace(line[j])) ++j;
    std::size_t wordStart = j;
    while (j < line.size() && (IsAsciiLetter(line[j]) || line[j] == '_')) ++j;
    std::string_view word = line.substr(wordStart, j - wordStart);
    if (word != "include" && word != "include_next" && word != "import") return 0;
    while (j < line.size() && IsSpace(line[j])) ++j;
    if (j == line.size() || line[j] != '<') return 0;
    std::size_t close = line.find('>', j);
    if (close == std::string_view::npos) return 0;
    // The whole start of the line goes out in one piece, so the "//" in the name never reaches
    // ScanCode.
    Emit(line.substr(0, close + 1));
    return close + 1;
}

std::size_t CommentScanner::ScanCode(std::string_view line, std::size_t i) {
    char c = line[i];
    char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (c == '/' && next == '/') {
        StartComment();
        m_State = State::kLineComment;
        // The search starts after the slashes. Where IsC() is false, a backslash at the end does
        // not carry the comment on.
        m_Continued = IsC() && EndsWithContinuation(line, i + 2);
        return line.size();
    }
    if (c == '/' && next == '*') {
        StartComment();
        m_State = State::kBlockComment;
        return i + 2;
    }
    if (c == '"' || c == '\'' || (c == '`' && IsScript())) {
        return StartString(line, i);
    }
    if (IsScript() && c == '/') {
        // The word just read has not reached m_Last yet; without this, "return/x/" would be judged
        // by what stood before "return".
        EndWord();
        // Where a value ends, '/' divides; anywhere else it may open a regular expression. After
        // ')' or '}' both readings are possible: the expression reading keeps more as code.
        if (m_Last != Last::kValue) {
            std::size_t end = ScanRegex(line, i);
            if (end != 0) {
                // Copied as a whole, so that a quote or "//" inside the expression opens no string
                // and no comment.
                Emit(line.substr(i, end - i));
                m_Last = Last::kValue;
                m_Prev1 = m_Prev2 = '/';
                return end;
            }
        }
    }
    if (IsScript() && c == '<') {
        EndWord();
        if (MayStartJsx(line, i)) {
            m_Frames.push_back({Frame::Kind::kTag});
            m_State = State::kJsxTag;
            Emit(line.substr(i, 1));
            return i + 1;
        }
    }
    // Braces are counted inside a hole alone. In "${ {a: 1}.a }" the inner pair takes the count to
    // 1 and back to 0, and the next '}' ends the hole.
    if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::kCode && (c == '{' || c == '}')) {
        Frame& frame = m_Frames.back();
        if (c == '{') {
            ++frame.braces;
        } else if (frame.braces > 0) {
            --frame.braces;
        } else {
            // The end of a hole: back to the string or the JSX element around it.
            Frame ended = frame;
            // The copy comes first, because frame refers to the element that is removed here.
            m_Frames.pop_back();
            EmitCodeChar(line, i, 1);
            // The string's settings are rebuilt from the frame, since a string inside the hole may
            // have overwritten them.
            if (ended.stringQuote != 0) {
                m_Quote = std::string(1, ended.stringQuote);
                m_RawEnd.clear();
                m_Verbatim = ended.verbatim;
                m_Escapes = !ended.verbatim;
                m_Holes = true;
                m_SpansLines = ended.stringQuote == '`' || ended.verbatim;
                m_State = State::kString;
            } else {
                Resume();
            }
            return i + 1;
        }
    }
    std::size_t length = CharLength(line, i);
    EmitCodeChar(line, i, length);
    return i + length;
}

// A JSX element starts where an expression may start, with '<' and a name or '>' (a fragment).
bool CommentScanner::MayStartJsx(std::string_view line, std::size_t i) const {
    // "a < b" is a comparison because a value has just ended. A '<' that ends its line is not
    // taken for a tag either.
    if (m_Last == Last::kValue || m_Last == Last::kCloser || i + 1 >= line.size()) return false;
    char next = line[i + 1];
    return IsAsciiLetter(next) || next == '_' || next == '>';
}

// The end of a regular expression literal that starts at i, flags included; 0 when the line holds
// none (then the '/' is a division).
std::size_t CommentScanner::ScanRegex(std::string_view line, std::size_t i) {
    // Inside [ ] a '/' is an ordinary character: in "/[/]/g" the one at index 2 is passed over,
    // the one at index 4 ends the expression, and the result is 6, after the flag.
    bool inClass = false;
    for (std::size_t j = i + 1; j < line.size();) {
        std::size_t length = CharLength(line, j);
        char c = line[j];
        if (length == 1 && c == '\\') {
            // The escaped character is skipped at its full width, so "\/" does not end the
            // expression.
            j += j + 1 < line.size() ? 1 + CharLength(line, j + 1) : 1;
            continue;
        }
        if (length == 1 && c == '[') inClass = true;
        if (length == 1 && c == ']') inClass = false;
        if (length == 1 && c == '/' && !inClass) {
            ++j;
            while (j < line.size() && IsAsciiLetter(line[j])) ++j;
            return j;
        }
        j += length;
    }
    return 0;
}

// Chooses the rules for the string that opens at i and stores them in members, where ScanString
// finds them, on later lines too. All are set afresh, as they still hold the last string's values.
// The opening goes to the output and the position after it is returned.
std::size_t CommentScanner::StartString(std::string_view line, std::size_t i) {
    EndWord();
    char quote = line[i];
    if (quote == '\'' && IsC()) {
        // A quote inside a number such as 1'000 separates digits.
        std::size_t start = i;
        while (start > 0 && ((IsWordChar(line[start - 1]) && line[start - 1] != '$') || line[start - 1] == '.'))
            --start;
        // In 1'000 the walk back stops at the digit 1, so the quote is a separator. In u8'a' it
        // stops at u, so the quote opens a character literal.
        if (start < i && line[start] >= '0' && line[start] <= '9') {
            EmitCodeChar(line, i, 1);
            return i + 1;
        }
    }
    m_Quote = std::string(1, quote);
    m_RawEnd.clear();
    m_Escapes = true;
    m_Verbatim = false;
    m_Holes = quote == '`';
    m_SpansLines = quote == '`';
    std::size_t quotes = 0;
    while (i + quotes < line.size() && line[i + quotes] == '"') ++quotes;
    if (quote == '"' && m_Syntax == CommentSyntax::kCSharp) {
        // The characters before the quote, as characters: a second byte 0x40 is no '@'.
        bool verbatim = m_Prev1 == '@' || (m_Prev1 == '$' && m_Prev2 == '@');
        bool interpolated = m_Prev1 == '$' || (m_Prev1 == '@' && m_Prev2 == '$');
        // Tested before the count of quotes: in @"""a""" the first quote opens the string and the
        // next two stand for one quote, so it is no raw string.
        if (verbatim) {
            m_Escapes = false;
            m_Verbatim = true;  // "" stands for a quote, and it may span lines
            m_SpansLines = true;
            m_Holes = interpolated;
        } else if (quotes >= 3) {
            m_RawEnd = std::string(quotes, '"');  // a raw string ends at as many quotes
            m_Escapes = false;
            m_SpansLines = true;
            Emit(line.substr(i, quotes));
            m_State = State::kString;
            return i + quotes;
        } else {
            m_Holes = interpolated;
        }
    } else if (quote == '"' && m_Syntax == CommentSyntax::kJava && quotes >= 3) {
        // The escapes stay on, so a backslash before a quote keeps it from being part of the end.
        m_Quote = "\"\"\"";
        m_SpansLines = true;
    } else if (quote == '"' && m_Syntax == CommentSyntax::kCpp && m_Prev1 == 'R' &&
               (!IsWordChar(m_Prev2) || m_Prev2 == '8' || m_Prev2 == 'L' || m_Prev2 == 'u' || m_Prev2 == 'U')) {
        // R"delimiter( ... )delimiter": the delimiter is at most 16 characters.
        std::size_t open = i + 1;
        while (open < line.size() && open - i - 1 <= 16 && line[open] != '(' && line[open] != ')' &&
               line[open] != '\\' && line[open] != '"' && !IsSpace(line[open])) {
            ++open;
        }
        if (open < line.size() && line[open] == '(' && open - i - 1 <= 16) {
            // For R"ab(x)ab" the delimiter is "ab" and the string ends at )ab" alone, so a quote
            // or a lone ')' in it is contents.
            m_RawEnd = ")" + std::string(line.substr(i + 1, open - i - 1)) + "\"";
            m_SpansLines = true;
            m_Escapes = false;
            Emit(line.substr(i, open + 1 - i));
            m_State = State::kString;
            return open + 1;
        }
    }
    Emit(line.substr(i, m_Quote.size()));
    m_Prev2 = m_Prev1;
    m_Prev1 = quote;
    m_State = State::kString;
    return i + m_Quote.size();
}

std::size_t CommentScanner::ScanString(std::string_view line, std::size_t i) {
    auto finish = [&](std::size_t end) {
        // A string may lie in code, in a hole or in a JSX tag; the frames tell which one to go
        // back to.
        Resume();
        m_Last = Last::kValue;
        m_Prev2 = m_Prev1 = '"';
        return end;
    };
    // A raw string has no escapes and no holes, so a search for its end is enough. If the end is
    // not on this line, the state stays and the next line goes on with it.
    if (!m_RawEnd.empty()) {
        std::size_t end = line.find(m_RawEnd, i);
        std::size_t stop = end == std::string_view::npos ? line.size() : end + m_RawEnd.size();
        m_Out.append(line.substr(i, stop - i));
        return end == std::string_view::npos ? stop : finish(stop);
    }
    while (i < line.size()) {
        std::size_t length = CharLength(line, i);
        char c = line[i];
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (length == 1 && m_Escapes && c == '\\') {
            if (i + 1 >= line.size()) {
                m_Continued = true;  // a backslash before the line end continues the string
                m_Out += c;
                return i + 1;
            }
            // The backslash and the character after it are copied together, so an escaped quote
            // never reaches the test for the end.
            std::size_t escaped = CharLength(line, i + 1);
            m_Out.append(line.substr(i, 1 + escaped));
            i += 1 + escaped;
            continue;
        }
        if (length == 1 && m_Holes && m_Quote == "`" && c == '$' && next == '{') {
            m_Out += "${";
            // The frame keeps the quote, so ScanCode can take the string up again at the '}' that
            // matches.
            m_Frames.push_back({Frame::Kind::kCode, 0, '`', false});
            m_State = State::kCode;
            m_Last = Last::kStart;
            return i + 2;
        }
        if (length == 1 && m_Holes && m_Quote == "\"" && c == '{') {
            // Both braces are taken at once; on its own, the second would open a hole.
            if (next == '{') {
                m_Out += "{{";
                i += 2;
                continue;
            }
            m_Out += c;
            // The verbatim setting travels with the frame, so @$"x{a} can still span lines after
            // its hole.
            m_Frames.push_back({Frame::Kind::kCode, 0, '"', m_Verbatim});
            m_State = State::kCode;
            m_Last = Last::kStart;
            return i + 1;
        }
        if (length == 1 && line.compare(i, m_Quote.size(), m_Quote) == 0) {
            // In @"a""b" the doubled quote is contents and the string goes on; a quote without a
            // second one closes it.
            if (m_Verbatim && next == '"') {
                m_Out += "\"\"";
                i += 2;
                continue;
            }
            m_Out.append(m_Quote);
            return finish(i + m_Quote.size());
        }
        m_Out.append(line.substr(i, length));
        i += length;
    }
    // The line ran out before the closing quote. Scan then decides, by m_SpansLines and
    // m_Continued, whether the string goes on.
    return i;
}

std::size_t CommentScanner::ScanBlockComment(std::string_view line, std::size_t i) {
    m_HadComment = true;
    // Set on every line of the comment, as Scan clears it: white space after the end mark is
    // dropped on the last line too.
    m_Gap = true;
    // A plain byte search is enough, because neither '*' nor '/' can be the second byte of a code
    // page 932 character.
    std::size_t end = line.find("*/", i);
    if (end == std::string_view::npos) return line.size();
    Resume();
    return end + 2;
}

// A {expression} in a JSX element holds code up to its matching '}'.
std::size_t CommentScanner::OpenExpression(std::string_view line, std::size_t i) {
    // The frame gets no string quote, so at the matching '}' ScanCode calls Resume, which finds
    // the tag or text beneath.
    m_Frames.push_back({Frame::Kind::kCode});
    m_State = State::kCode;
    m_Last = Last::kStart;
    Emit(line.substr(i, 1));
    return i + 1;
}

// Inside a JSX tag: attribute strings, {expressions}, and its end.
std::size_t CommentScanner::ScanJsxTag(std::string_view line, std::size_t i) {
    char c = line[i];
    char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (c == '"' || c == '\'') {
        m_Quote = std::string(1, c);
        m_RawEnd.clear();
        // A backslash is an ordinary character in a JSX attribute, so the next matching quote ends
        // it.
        m_Escapes = false;
        m_Verbatim = false;
        m_Holes = false;
        m_SpansLines = true;
        m_State = State::kString;
        Emit(line.substr(i, 1));
        return i + 1;
    }
    if (c == '{') {
        // Attribute code is scanned as code, so the '>' of an arrow function in it does not end
        // the tag.
        return OpenExpression(line, i);
    }
    if (c == '/' && next == '>') {
        Emit(line.substr(i, 2));
        m_Frames.pop_back();  // an element without children ends here
        Resume();
        m_Last = Last::kValue;
        return i + 2;
    }
    if (c == '>') {
        Emit(line.substr(i, 1));
        // For "<a>x</a>", the first '>' turns the tag's frame into kText, "</" puts a kCloseTag on
        // top, and the last '>' removes both. The scanner is then back in whatever surrounds the
        // element.
        if (m_Frames.back().kind == Frame::Kind::kCloseTag) {
            m_Frames.pop_back();
            if (!m_Frames.empty() && m_Frames.back().kind == Frame::Kind::kText) m_Frames.pop_back();
            Resume();
            m_Last = Last::kValue;
        } else {
            m_Frames.back().kind = Frame::Kind::kText;
            m_State = State::kJsxText;
        }
        return i + 1;
    }
    std::size_t length = CharLength(line, i);
    Emit(line.substr(i, length));
    return i + length;
}

// The text between JSX tags is text, whatever it holds ("https://..." included).
std::size_t CommentScanner::ScanJsxText(std::string_view line, std::size_t i) {
    char c = line[i];
    char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (c == '{') {
        return OpenExpression(line, i);
    }
    if (c == '<' && next == '/') {
        m_Frames.push_back({Frame::Kind::kCloseTag});
        m_State = State::kJsxTag;
        Emit(line.substr(i, 2));
        return i + 2;
    }
    // A '<' without a name or '>' after it stays text, so "a < b" opens no element.
    if (c == '<' && (IsAsciiLetter(next) || next == '_' || next == '>')) {
        m_Frames.push_back({Frame::Kind::kTag});
        m_State = State::kJsxTag;
        Emit(line.substr(i, 1));
        return i + 1;
    }
    std::size_t length = CharLength(line, i);
    Emit(line.substr(i, length));
    return i + length;
}

}  // namespace comparer
