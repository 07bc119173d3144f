#include "text/escape.h"

#include <array>
#include <cstdio>

#include "text/utf8.h"

namespace text {
namespace {

constexpr int kFormats = 5;
constexpr const char* kU = "\xEF\xBF\xBD";  // U+FFFD, for what a format cannot hold

// Every ASCII character that some format does not write as itself, and what each format writes
// instead; null: the format's rule for the rest (below).
struct Row {
    char c;
    const char* by[kFormats];  // in the order of EscapeFor
};

// clang-format off
constexpr Row kRows[] = {
    //        kXmlText  kXmlAttribute kHtml     kJson    kMarkdown
    {'&',    {"&amp;",  "&amp;",      "&amp;",  nullptr, "&amp;"}},
    {'<',    {"&lt;",   "&lt;",       "&lt;",   nullptr, "&lt;"}},
    {'>',    {"&gt;",   "&gt;",       "&gt;",   nullptr, "\\>"}},
    {'"',    {nullptr,  "&quot;",     "&quot;", "\\\"",  "\\\""}},
    {'\'',   {nullptr,  "&apos;",     "&#39;",  nullptr, "\\'"}},
    {'\\',   {nullptr,  nullptr,      nullptr,  "\\\\",  "\\\\"}},
    {'\t',   {nullptr,  "&#9;",       "\t",     "\\t",   " "}},
    {'\n',   {nullptr,  "&#10;",      nullptr,  "\\n",   " "}},
    {'\r',   {nullptr,  "&#13;",      nullptr,  "\\r",   " "}},
    {'\b',   {nullptr,  nullptr,      nullptr,  "\\b",   nullptr}},
    {'\f',   {nullptr,  nullptr,      nullptr,  "\\f",   nullptr}},
    {'\x7F', {nullptr,  nullptr,      kU,       nullptr, kU}},  // DEL: XML 1.0 allows it
    // The rest of the punctuation Markdown or a table gives a meaning.
    {'`',    {nullptr,  nullptr,      nullptr,  nullptr, "\\`"}},
    {'*',    {nullptr,  nullptr,      nullptr,  nullptr, "\\*"}},
    {'_',    {nullptr,  nullptr,      nullptr,  nullptr, "\\_"}},
    {'{',    {nullptr,  nullptr,      nullptr,  nullptr, "\\{"}},
    {'}',    {nullptr,  nullptr,      nullptr,  nullptr, "\\}"}},
    {'[',    {nullptr,  nullptr,      nullptr,  nullptr, "\\["}},
    {']',    {nullptr,  nullptr,      nullptr,  nullptr, "\\]"}},
    {'(',    {nullptr,  nullptr,      nullptr,  nullptr, "\\("}},
    {')',    {nullptr,  nullptr,      nullptr,  nullptr, "\\)"}},
    {'#',    {nullptr,  nullptr,      nullptr,  nullptr, "\\#"}},
    {'+',    {nullptr,  nullptr,      nullptr,  nullptr, "\\+"}},
    {'-',    {nullptr,  nullptr,      nullptr,  nullptr, "\\-"}},
    {'.',    {nullptr,  nullptr,      nullptr,  nullptr, "\\."}},
    {'!',    {nullptr,  nullptr,      nullptr,  nullptr, "\\!"}},
    {'|',    {nullptr,  nullptr,      nullptr,  nullptr, "\\|"}},
    {'~',    {nullptr,  nullptr,      nullptr,  nullptr, "\\~"}},
    {'$',    {nullptr,  nullptr,      nullptr,  nullptr, "\\$"}},
    {':',    {nullptr,  nullptr,      nullptr,  nullptr, "\\:"}},
};
// clang-format on

// What a format makes of the C0 control characters no row names.
enum class Controls { kAsTheyAre, kReplaced, kJsonEscapes };

struct Rule {
    Controls controls;
    bool validUtf8;  // bytes that begin no well-formed character become U+FFFD
};

// In the order of EscapeFor.
constexpr Rule kRules[kFormats] = {
    {Controls::kAsTheyAre, false},   // kXmlText
    {Controls::kReplaced, true},     // kXmlAttribute
    {Controls::kReplaced, true},     // kHtml
    {Controls::kJsonEscapes, true},  // kJson
    {Controls::kReplaced, true},     // kMarkdown
};

// A format's table and rule made into what each ASCII byte becomes; empty: the byte itself.
struct Table {
    std::array<std::string, 128> ascii;
    bool validUtf8;
};

std::array<Table, kFormats> MakeTables() {
    std::array<Table, kFormats> tables;
    for (int f = 0; f < kFormats; ++f) {
        Table& table = tables[f];
        table.validUtf8 = kRules[f].validUtf8;
        for (int c = 0; c < 0x20; ++c) {
            if (kRules[f].controls == Controls::kReplaced) {
                table.ascii[c] = kU;
            } else if (kRules[f].controls == Controls::kJsonEscapes) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                table.ascii[c] = escaped;
            }
        }
        for (const Row& row : kRows) {
            if (row.by[f] != nullptr) table.ascii[static_cast<unsigned char>(row.c)] = row.by[f];
        }
    }
    return tables;
}

}  // namespace

std::string Escape(std::string_view text, EscapeFor format) {
    static const std::array<Table, kFormats> kTables = MakeTables();
    const Table& table = kTables[static_cast<std::size_t>(format)];
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Bytes written as they are go out in runs: [run, i).
    std::size_t run = 0;
    std::size_t i = 0;
    std::uint32_t codePoint;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view replacement;
        if (c < 0x80) {
            replacement = table.ascii[c];
            if (replacement.empty()) {
                ++i;
                continue;
            }
        } else if (!table.validUtf8) {
            ++i;
            continue;
        } else if (std::size_t length = DecodeUtf8(text, i, codePoint); length > 0) {
            i += length;
            continue;
        } else {
            replacement = kReplacementCharacter;
        }
        out.append(text.substr(run, i - run));
        out.append(replacement);
        run = ++i;
    }
    out.append(text.substr(run));
    return out;
}

}  // namespace text
