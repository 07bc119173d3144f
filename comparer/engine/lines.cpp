#include "comparer/engine/lines.h"

#include <algorithm>
#include <cstring>

namespace comparer {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsLeadByte932(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Bytes of one character starting at i: two for a code page 932 lead byte with a byte after it.
std::size_t CharLength(std::string_view text, std::size_t i, Encoding encoding) {
    if (encoding == Encoding::kCp932 && IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
        return 2;
    }
    return 1;
}

std::uint64_t Hash(std::string_view text) {
    // 8 bytes a step, multiply and fold; good enough spread for line texts.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return h;
}

int IndentOf(std::string_view content) {
    int indent = 0;
    for (char c : content) {
        if (!IsSpace(c) && c != '\r' && c != '\n') {
            return indent;
        }
        if (c == ' ') {
            indent += 1;
        } else if (c == '\t') {
            indent += 8 - indent % 8;
        }
        if (indent >= 200) {
            return 200;
        }
    }
    return -1;
}

bool IsBlank(std::string_view content) {
    return std::all_of(content.begin(), content.end(), [](char c) { return IsSpace(c); });
}

void NormaliseWhitespace(std::string_view in, Whitespace mode, std::string& out) {
    if (mode == Whitespace::kIgnoreAll) {
        for (char c : in) {
            if (!IsSpace(c)) out += c;
        }
        return;
    }
    // Runs become one space; a run at the end goes.
    bool pendingSpace = false;
    for (char c : in) {
        if (IsSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out += c;
    }
}

void FoldCase(std::string& text, Encoding encoding) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = CharLength(text, i, encoding);
        if (length == 1 && text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
        i += length;
    }
}

// A comment scanner for the C family. It keeps its state from line to line: block comments,
// continued line comments and strings that span lines.
class CommentScanner {
  public:
    CommentScanner(CommentSyntax syntax, Encoding encoding) : m_Syntax(syntax), m_Encoding(encoding) {}

    CodeLine Scan(std::string_view line) {
        m_Out.clear();
        m_HadComment = false;
        m_Gap = false;
        std::size_t i = 0;
        while (i < line.size()) {
            switch (m_State) {
                case State::kCode:
                    i = ScanCode(line, i);
                    break;
                case State::kBlockComment:
                    i = ScanBlockComment(line, i);
                    break;
                case State::kLineComment:
                    i = ScanLineComment(line, i);
                    break;
                case State::kString:
                    i = ScanString(line, i);
                    break;
            }
        }
        // What may go on past the end of a line.
        if (m_State == State::kLineComment) {
            m_State = m_Continued ? State::kLineComment : State::kCode;
        } else if (m_State == State::kString && !m_Continued && !m_StringSpansLines) {
            m_State = State::kCode;  // an unterminated string ends with its line
        }
        m_Continued = false;
        if (m_State == State::kBlockComment || m_State == State::kLineComment) {
            m_HadComment = true;
        }
        return {m_Out, m_HadComment};
    }

  private:
    enum class State { kCode, kBlockComment, kLineComment, kString };

    bool ContinuesLines() const { return m_Syntax == CommentSyntax::kC || m_Syntax == CommentSyntax::kCpp; }

    void StartComment() {
        m_HadComment = true;
        if (!m_Gap) {
            // White space before the comment goes, unless it is the line's indentation.
            std::size_t end = m_Out.size();
            while (end > 0 && IsSpace(m_Out[end - 1])) --end;
            if (end > 0) m_Out.resize(end);
        }
        m_Gap = true;
    }

    void EmitCode(std::string_view bytes) {
        if (m_Gap) {
            if (IsSpace(bytes[0])) return;  // white space after a comment goes too
            if (!m_Out.empty() && !IsSpace(m_Out.back())) m_Out += ' ';
            m_Gap = false;
        }
        m_Out.append(bytes);
    }

    // True when the line ends right after a backslash that is a character of its own.
    bool EndsWithContinuation(std::string_view line, std::size_t from) const {
        bool last = false;
        for (std::size_t i = from; i < line.size();) {
            std::size_t length = CharLength(line, i, m_Encoding);
            last = length == 1 && line[i] == '\\';
            i += length;
        }
        return last;
    }

    bool IsIdentifierChar(char c) const {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }

    std::size_t ScanCode(std::string_view line, std::size_t i) {
        char c = line[i];
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (c == '/' && next == '/') {
            StartComment();
            m_State = State::kLineComment;
            m_Continued = ContinuesLines() && EndsWithContinuation(line, i + 2);
            return line.size();
        }
        if (c == '/' && next == '*') {
            StartComment();
            m_State = State::kBlockComment;
            return i + 2;
        }
        if (c == '"' || c == '\'' || (c == '`' && m_Syntax == CommentSyntax::kScript)) {
            return StartString(line, i);
        }
        std::size_t length = CharLength(line, i, m_Encoding);
        EmitCode(line.substr(i, length));
        return i + length;
    }

    std::size_t StartString(std::string_view line, std::size_t i) {
        char quote = line[i];
        std::size_t start = i;
        m_Quote = std::string(1, quote);
        m_Escapes = true;
        m_StringSpansLines = quote == '`';
        m_RawEnd.clear();
        if (quote == '\'' && (m_Syntax == CommentSyntax::kC || m_Syntax == CommentSyntax::kCpp) &&
            IsDigitSeparator(line, i)) {
            EmitCode(line.substr(i, 1));
            return i + 1;
        }
        if (quote == '"') {
            if (line.substr(i, 3) == "\"\"\"" &&
                (m_Syntax == CommentSyntax::kJava || m_Syntax == CommentSyntax::kCSharp)) {
                m_Quote = "\"\"\"";
                m_StringSpansLines = true;
                m_Escapes = m_Syntax == CommentSyntax::kJava;
            } else if (m_Syntax == CommentSyntax::kCSharp && i > 0 &&
                       (line[i - 1] == '@' || (i > 1 && line[i - 2] == '@'))) {
                m_Escapes = false;  // verbatim: "" stands for a quote, and it may span lines
                m_StringSpansLines = true;
            } else if (m_Syntax == CommentSyntax::kCpp && i > 0 && line[i - 1] == 'R' &&
                       (i < 2 || !IsIdentifierChar(line[i - 2]) || line[i - 2] == '8' || line[i - 2] == 'L' ||
                        line[i - 2] == 'u' || line[i - 2] == 'U')) {
                std::size_t open = line.find('(', i + 1);
                if (open != std::string_view::npos && open - i - 1 <= 16) {
                    m_RawEnd = ")" + std::string(line.substr(i + 1, open - i - 1)) + "\"";
                    m_StringSpansLines = true;
                    m_Escapes = false;
                    EmitCode(line.substr(start, open + 1 - start));
                    m_State = State::kString;
                    return open + 1;
                }
            }
        }
        EmitCode(line.substr(start, m_Quote.size()));
        m_State = State::kString;
        return i + m_Quote.size();
    }

    // A quote inside a number such as 1'000 separates digits.
    bool IsDigitSeparator(std::string_view line, std::size_t i) const {
        std::size_t start = i;
        while (start > 0 && (IsIdentifierChar(line[start - 1]) || line[start - 1] == '.')) --start;
        return start < i && line[start] >= '0' && line[start] <= '9';
    }

    std::size_t ScanString(std::string_view line, std::size_t i) {
        if (!m_RawEnd.empty()) {
            std::size_t end = line.find(m_RawEnd, i);
            std::size_t stop = end == std::string_view::npos ? line.size() : end + m_RawEnd.size();
            m_Out.append(line.substr(i, stop - i));
            if (end != std::string_view::npos) m_State = State::kCode;
            return stop;
        }
        while (i < line.size()) {
            std::size_t length = CharLength(line, i, m_Encoding);
            char c = line[i];
            if (length == 1 && m_Escapes && c == '\\') {
                if (i + 1 >= line.size()) {
                    m_Continued = true;  // a backslash before the line end continues the string
                    m_Out += c;
                    return i + 1;
                }
                std::size_t escaped = CharLength(line, i + 1, m_Encoding);
                m_Out.append(line.substr(i, 1 + escaped));
                i += 1 + escaped;
                continue;
            }
            if (length == 1 && line.substr(i, m_Quote.size()) == m_Quote) {
                if (!m_Escapes && m_Quote == "\"" && i + 1 < line.size() && line[i + 1] == '"') {
                    m_Out += "\"\"";
                    i += 2;
                    continue;
                }
                m_Out.append(m_Quote);
                m_State = State::kCode;
                return i + m_Quote.size();
            }
            m_Out.append(line.substr(i, length));
            i += length;
        }
        return i;
    }

    std::size_t ScanBlockComment(std::string_view line, std::size_t i) {
        m_HadComment = true;
        m_Gap = true;
        std::size_t end = line.find("*/", i);
        if (end == std::string_view::npos) return line.size();
        m_State = State::kCode;
        return end + 2;
    }

    std::size_t ScanLineComment(std::string_view line, std::size_t i) {
        // The line after a line comment that ended in a backslash is comment as a whole.
        m_HadComment = true;
        m_Gap = true;
        m_Continued = EndsWithContinuation(line, i);
        return line.size();
    }

    CommentSyntax m_Syntax;
    Encoding m_Encoding;
    State m_State = State::kCode;
    std::string m_Out;
    std::string m_Quote;
    std::string m_RawEnd;
    bool m_Escapes = true;
    bool m_StringSpansLines = false;
    bool m_Continued = false;
    bool m_HadComment = false;
    bool m_Gap = false;
};

}  // namespace

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    const std::size_t size = text.size();
    while (start < size) {
        const void* found = std::memchr(text.data() + start, '\n', size - start);
        std::size_t lf = found ? static_cast<const char*>(found) - text.data() : size;
        // A lone CR also ends a line; look for one only up to the next LF.
        const void* cr = std::memchr(text.data() + start, '\r', lf - start);
        if (cr != nullptr) {
            std::size_t at = static_cast<const char*>(cr) - text.data();
            if (at + 1 < size && text[at + 1] == '\n') {
                lines.push_back({start, static_cast<std::uint32_t>(at - start), 2});
                start = at + 2;
            } else {
                lines.push_back({start, static_cast<std::uint32_t>(at - start), 1});
                start = at + 1;
            }
            continue;
        }
        if (lf < size) {
            lines.push_back({start, static_cast<std::uint32_t>(lf - start), 1});
            start = lf + 1;
        } else {
            lines.push_back({start, static_cast<std::uint32_t>(size - start), 0});
            start = size;
        }
    }
    return lines;
}

Encoding DetectEncoding(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t minimum = 0;
        std::uint32_t value = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, minimum = 0x80, value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, minimum = 0x800, value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, minimum = 0x10000, value = c & 0x07;
        } else {
            return Encoding::kCp932;
        }
        if (i + extra >= text.size()) {
            return Encoding::kCp932;  // a sequence cut off by the end of the file
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return Encoding::kCp932;
            value = (value << 6) | (t & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return Encoding::kCp932;
        }
        i += extra + 1;
    }
    return Encoding::kUtf8;
}

CommentSyntax CommentSyntaxForPath(std::string_view path) {
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return CommentSyntax::kNone;
    }
    std::string extension(path.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static const struct {
        const char* extension;
        CommentSyntax syntax;
    } kSyntaxes[] = {
        {"c", CommentSyntax::kC},        {"h", CommentSyntax::kCpp},      {"cc", CommentSyntax::kCpp},
        {"cpp", CommentSyntax::kCpp},    {"cxx", CommentSyntax::kCpp},    {"c++", CommentSyntax::kCpp},
        {"hh", CommentSyntax::kCpp},     {"hpp", CommentSyntax::kCpp},    {"hxx", CommentSyntax::kCpp},
        {"h++", CommentSyntax::kCpp},    {"inl", CommentSyntax::kCpp},    {"ipp", CommentSyntax::kCpp},
        {"tcc", CommentSyntax::kCpp},    {"cs", CommentSyntax::kCSharp},  {"java", CommentSyntax::kJava},
        {"js", CommentSyntax::kScript},  {"jsx", CommentSyntax::kScript}, {"mjs", CommentSyntax::kScript},
        {"cjs", CommentSyntax::kScript}, {"ts", CommentSyntax::kScript},  {"tsx", CommentSyntax::kScript},
    };
    for (const auto& entry : kSyntaxes) {
        if (extension == entry.extension) return entry.syntax;
    }
    return CommentSyntax::kNone;
}

KeyTable::KeyTable() : m_Slots(1024, 0) {}

std::uint32_t KeyTable::Intern(std::string_view key) {
    if ((m_Count + 1) * 2 > m_Slots.size()) {
        Grow();
    }
    std::uint64_t hash = Hash(key);
    std::uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    std::size_t mask = m_Slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        std::uint64_t entry = m_Slots[slot];
        if (entry == 0) {
            std::uint32_t id = static_cast<std::uint32_t>(m_Count);
            m_Slots[slot] = tag | (id + 1);
            m_Offsets.push_back(m_Text.size());
            m_Text.append(key);
            ++m_Count;
            return id;
        }
        if ((entry & 0xFFFFFFFF00000000ull) == tag) {
            std::uint32_t id = static_cast<std::uint32_t>(entry & 0xFFFFFFFF) - 1;
            std::size_t begin = m_Offsets[id];
            std::size_t end = id + 1 < m_Offsets.size() ? m_Offsets[id + 1] : m_Text.size();
            if (std::string_view(m_Text).substr(begin, end - begin) == key) {
                return id;
            }
        }
    }
}

void KeyTable::Grow() {
    std::vector<std::uint64_t> old = std::move(m_Slots);
    m_Slots.assign(old.size() * 2, 0);
    std::size_t mask = m_Slots.size() - 1;
    for (std::uint64_t entry : old) {
        if (entry == 0) continue;
        std::uint32_t id = static_cast<std::uint32_t>(entry & 0xFFFFFFFF) - 1;
        std::size_t begin = m_Offsets[id];
        std::size_t end = id + 1 < m_Offsets.size() ? m_Offsets[id + 1] : m_Text.size();
        std::uint64_t hash = Hash(std::string_view(m_Text).substr(begin, end - begin));
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        while (m_Slots[slot] != 0) slot = (slot + 1) & mask;
        m_Slots[slot] = entry;
    }
}

std::vector<CodeLine> StripComments(std::string_view text, const std::vector<Line>& lines, CommentSyntax syntax,
                                    Encoding encoding) {
    std::vector<CodeLine> code;
    code.reserve(lines.size());
    CommentScanner scanner(syntax, encoding);
    for (const Line& line : lines) {
        code.push_back(scanner.Scan(text.substr(line.offset, line.length)));
    }
    return code;
}

LineKeys MakeLineKeys(std::string_view text, const std::vector<Line>& lines, const DiffOptions& options,
                      CommentSyntax syntax, KeyTable& table) {
    LineKeys keys;
    keys.ids.reserve(lines.size());
    keys.ignorable.reserve(lines.size());
    keys.indents.reserve(lines.size());

    const bool stripComments = options.ignoreComments && syntax != CommentSyntax::kNone;
    const bool normalise = stripComments || options.whitespace != Whitespace::kCompare || options.ignoreCase;
    Encoding encoding = (stripComments || options.ignoreCase) ? DetectEncoding(text) : Encoding::kUtf8;
    std::vector<CodeLine> code;
    if (stripComments) {
        code = StripComments(text, lines, syntax, encoding);
    }

    std::string key;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        std::string_view content = text.substr(line.offset, line.length);
        std::string_view ending = text.substr(line.offset + line.length, line.endLength);
        keys.indents.push_back(static_cast<std::int16_t>(IndentOf(content)));

        bool blank = IsBlank(content);
        bool ignorable = options.ignoreBlankLines && blank;
        if (!normalise) {
            // The line with its terminator is its own key: content and line end both count.
            std::string_view whole = text.substr(line.offset, line.length + (options.ignoreEol ? 0 : line.endLength));
            keys.ids.push_back(table.Intern(whole));
            keys.ignorable.push_back(ignorable);
            continue;
        }
        std::string_view source = content;
        if (stripComments) {
            source = code[n].code;
            if (code[n].hadComment && IsBlank(source)) {
                ignorable = true;
            }
        }
        key.clear();
        if (options.whitespace == Whitespace::kCompare) {
            key.append(source);
        } else {
            NormaliseWhitespace(source, options.whitespace, key);
        }
        if (options.ignoreCase) {
            FoldCase(key, encoding);
        }
        if (!options.ignoreEol) {
            key.append(ending);
        }
        keys.ids.push_back(table.Intern(key));
        keys.ignorable.push_back(ignorable);
    }
    return keys;
}

}  // namespace comparer
