/*
 * Turns a text into lines and each line into a small integer id, so that comparing lines becomes
 * comparing numbers. MakeKeys measures the indent, applies the chosen comment, white space and
 * case rules, and looks the result up in a KeyTable. Ids of two texts can be compared only if both
 * were made with the same table and options. When no rule changes the line, the table keeps a view
 * into the text itself, which must then stay in place as long as the table is used.
 */
#include "comparer/engine/lines.h"

#include "comparer/engine/characters.h"
#include "comparer/engine/comment_scanner.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstring>

namespace comparer {
namespace {

std::size_t CharLength(std::string_view text, std::size_t i, Encoding encoding) {
    return CharacterLength(text, i, encoding);
}

// The length is part of the seed because the tail is padded with zeros, which alone could not tell
// a short text from one ending in zero bytes. An 11-byte text takes one step of 8 and a tail of 3.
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

// The width in columns of the leading white space, from 0 to 200, or -1 when the line ends before
// other text is found.
int IndentOf(std::string_view content) {
    int indent = 0;
    for (char c : content) {
        if (!IsSpace(c) && c != '\r' && c != '\n') {
            return indent;
        }
        if (c == ' ') {
            indent += 1;
        } else if (c == '\t') {
            // A tab goes to the next multiple of 8: from column 3 it adds 5, from column 8 it adds
            // 8.
            indent += 8 - indent % 8;
        }
        // The cap acts before the rest of the line is seen, so 200 spaces and nothing else give
        // 200, not -1.
        if (indent >= 200) {
            return 200;
        }
    }
    return -1;
}

// An empty line counts as blank too.
bool IsBlank(std::string_view content) {
    return std::all_of(content.begin(), content.end(), [](char c) { return IsSpace(c); });
}

// Appends to out without clearing it, so the caller empties it first.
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
        // A space is written only once a later character arrives, which drops a trailing run but
        // keeps a leading one as a single space: "  a \t b  " becomes " a b".
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out += c;
    }
}

// Walks by character, not by byte, because the second byte of a CP932 character can have the value
// of an ASCII letter; lowering it would turn it into another character. Only A to Z are folded.
void FoldCase(std::string& text, Encoding encoding) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = CharLength(text, i, encoding);
        if (length == 1 && text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
        i += length;
    }
}

}  // namespace

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    ForEachLine(text, [&](const Line& line) { lines.push_back(line); });
    return lines;
}

// Plain ASCII is valid UTF-8 and so gives kUtf8; every text that fails the test is taken as CP932.
Encoding DetectEncoding(std::string_view text) {
    return text::IsValidUtf8(text) ? Encoding::kUtf8 : Encoding::kCp932;
}

CommentSyntax CommentSyntaxForPath(std::string_view path) {
    std::size_t dot = path.find_last_of('.');
    std::size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "dir.c/readme" has no extension.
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

// The slot count must stay a power of two, since hashes are reduced with a mask. A slot of 0 is
// empty, so ids are stored plus one.
KeyTable::KeyTable() : m_Slots(1024, 0) {}

// For keys in a buffer that will change: the table keeps its own copy.
std::uint32_t KeyTable::Intern(std::string_view key) {
    return Add<true>(key);
}

// For keys whose bytes outlive the table's use, as only the view is kept.
std::uint32_t KeyTable::InternStable(std::string_view key) {
    return Add<false>(key);
}

template <bool kCopy>
std::uint32_t KeyTable::Add(std::string_view key) {
    // At most half the slots are filled, so the probe below always meets an empty one. 1024 slots
    // hold 512 keys; the next call doubles them. This comes before the mask is taken, which
    // growing changes.
    if ((m_Keys.size() + 1) * 2 > m_Slots.size()) {
        Grow();
    }
    std::uint64_t hash = Hash(key);
    // The low half of the hash picks the slot and the high half is the tag, which rules out most
    // unequal keys without reading their text.
    std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t mask = m_Slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
        std::uint32_t entry = m_Slots[slot];
        if (entry == 0) {
            // Ids run from 0 without gaps in order of first appearance, and index m_Keys and
            // m_Tags alike.
            std::uint32_t id = static_cast<std::uint32_t>(m_Keys.size());
            m_Slots[slot] = id + 1;
            m_Tags.push_back(tag);
            if (kCopy) {
                // Copies go into blocks that never move, so the views of earlier keys stay valid.
                if (m_Copies.empty() || m_Copies.back().capacity() - m_Copies.back().size() < key.size()) {
                    // Reserving ahead keeps the append below from reallocating the block. A key
                    // longer than 65536 bytes gets a block of its own size.
                    m_Copies.emplace_back();
                    m_Copies.back().reserve(std::max<std::size_t>(key.size(), 1 << 16));
                }
                std::string& block = m_Copies.back();
                std::size_t at = block.size();
                block.append(key);
                key = std::string_view(block).substr(at, key.size());
            }
            m_Keys.push_back(key);
            return id;
        }
        if (m_Tags[entry - 1] == tag && m_Keys[entry - 1] == key) {
            return entry - 1;
        }
    }
}

// Ids and tags stay as they are; only the slots are rebuilt. The stored keys are all different, so
// looking for an empty slot is enough.
void KeyTable::Grow() {
    m_Slots.assign(m_Slots.size() * 2, 0);
    std::size_t mask = m_Slots.size() - 1;
    for (std::uint32_t id = 0; id < m_Keys.size(); ++id) {
        std::size_t slot = static_cast<std::size_t>(Hash(m_Keys[id])) & mask;
        while (m_Slots[slot] != 0) slot = (slot + 1) & mask;
        m_Slots[slot] = id + 1;
    }
}

std::vector<CodeLine> StripComments(std::string_view text, const std::vector<Line>& lines, CommentSyntax syntax,
                                    Encoding encoding) {
    std::vector<CodeLine> code;
    code.reserve(lines.size());
    // One scanner takes all lines in file order, as a comment can run over several lines. Entry i
    // of the result belongs to line i.
    CommentScanner scanner(syntax, encoding);
    for (const Line& line : lines) {
        code.push_back(scanner.Scan(text.substr(line.offset, line.length)));
    }
    return code;
}

namespace {

// The keys of the lines that forEachLine visits; count is how many there are at most.
template <typename ForEach>
LineKeys MakeKeys(std::string_view text, std::size_t count, ForEach forEachLine, const DiffOptions& options,
                  CommentSyntax syntax, KeyTable& table) {
    // The three lists run in parallel, with one entry for each line visited.
    LineKeys keys;
    keys.ids.reserve(count);
    keys.ignorable.reserve(count);
    keys.indents.reserve(count);

    const bool stripComments = options.ignoreComments && syntax != CommentSyntax::kNone;
    // ignoreEol and ignoreBlankLines are absent because the direct path below handles them without
    // building a new key.
    const bool normalise = stripComments || options.whitespace != Whitespace::kCompare || options.ignoreCase;
    // Detection reads the whole text, so it is done only when comments or case need the encoding.
    Encoding encoding = (stripComments || options.ignoreCase) ? DetectEncoding(text) : Encoding::kUtf8;
    CommentScanner scanner(syntax, encoding);

    std::string key;
    forEachLine([&](const Line& line) {
        std::string_view content = text.substr(line.offset, line.length);
        std::string_view ending = text.substr(line.offset + line.length, line.endLength);
        // Measured on the line as written, before comments go; the range of -1 to 200 fits 16
        // bits.
        keys.indents.push_back(static_cast<std::int16_t>(IndentOf(content)));

        bool blank = IsBlank(content);
        bool ignorable = options.ignoreBlankLines && blank;
        if (!normalise) {
            // The line with its terminator is its own key: content and line end both count.
            std::string_view whole = text.substr(line.offset, line.length + (options.ignoreEol ? 0 : line.endLength));
            keys.ids.push_back(table.InternStable(whole));
            keys.ignorable.push_back(ignorable);
            return;
        }
        // Declared outside the branch because source is taken from it and read further down.
        CodeLine code;
        std::string_view source = content;
        if (stripComments) {
            code = scanner.Scan(content);
            source = code.code;
            // A line that held nothing but a comment is ignorable even without ignoreBlankLines,
            // while one blank from the start is not.
            if (code.hadComment && IsBlank(source)) {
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
            // Added after the white space step, which could otherwise drop the CR or LF. With
            // kIgnoreChange, "a  b" ended by CR LF and by LF still get different ids.
            key.append(ending);
        }
        // The key buffer is reused for the next line, so the copying form is needed here.
        keys.ids.push_back(table.Intern(key));
        keys.ignorable.push_back(ignorable);
    });
    return keys;
}

}  // namespace

// The offsets in lines must come from this same text.
LineKeys MakeLineKeys(std::string_view text, const std::vector<Line>& lines, const DiffOptions& options,
                      CommentSyntax syntax, KeyTable& table) {
    auto forEach = [&](auto visit) {
        for (const Line& line : lines) visit(line);
    };
    return MakeKeys(text, lines.size(), forEach, options, syntax, table);
}

// Visits the lines straight from the text without storing them; the count only sizes the
// reservations.
LineKeys MakeLineKeys(std::string_view text, const DiffOptions& options, CommentSyntax syntax, KeyTable& table) {
    // One line per LF and per CR not before an LF, and one more without an end.
    std::size_t count = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    for (const char* cr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size())); cr != nullptr;) {
        std::size_t at = static_cast<std::size_t>(cr - text.data());
        // A CR at the very end counts as a line end of its own. In "a\r\nb\rc" the start value,
        // one LF and one lone CR make 3, for the lines a, b and c.
        if (at + 1 >= text.size() || text[at + 1] != '\n') ++count;
        cr = at + 1 < text.size() ? static_cast<const char*>(std::memchr(cr + 1, '\r', text.size() - at - 1)) : nullptr;
    }
    auto forEach = [&](auto visit) { ForEachLine(text, visit); };
    return MakeKeys(text, count, forEach, options, syntax, table);
}

}  // namespace comparer
