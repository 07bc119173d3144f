/*
 * Checks line splitting, encoding detection, comment syntax lookup, comment stripping and key
 * interning against small literal inputs with known results. The larger cases are tables: a loop
 * runs each row, and SCOPED_TRACE puts the row's name or extension into any failure message. The
 * stripping test feeds the output of SplitLines straight into StripComments, so a change in how
 * lines are split shows up there as well. Each test builds its own input and table, so they can
 * run in any order.
 */
#include "comparer/engine/lines.h"

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace comparer {
namespace {

TEST(SplitLines, EndsAtLfCrLfAndLoneCr) {
    // The expected offset, length and endLength are 0,1,1 for a, 2,1,2 for b, 5,1,1 for c and
    // 7,1,0 for d: a line starts where the terminator before it ends.
    std::string text = "a\nb\r\nc\rd";
    std::vector<Line> lines = SplitLines(text);
    // ASSERT rather than EXPECT, because the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(text.substr(lines[1].offset, lines[1].length), "b");
    EXPECT_EQ(lines[1].endLength, 2);
    EXPECT_EQ(lines[2].endLength, 1);
    EXPECT_EQ(lines[3].endLength, 0);
    EXPECT_TRUE(SplitLines("").empty());
    // A terminator at the very end opens no further line, so two LFs make two empty lines, not
    // three.
    EXPECT_EQ(SplitLines("\n\n").size(), 2u);
}

TEST(DetectEncoding, ValidUtf8OrElseCodePage932) {
    struct Row {
        const char* name;
        // Read up to its first zero byte when it becomes a string_view, so a row cannot hold a
        // NUL.
        const char* text;
        // The last three rows look like UTF-8 but are not valid: E3 needs two more bytes and gets
        // one, C0 AF spells a one-byte character in two, and ED A0 80 would be the surrogate
        // U+D800.
        Encoding encoding;
    } rows[] = {
        {"ASCII", "int x;", Encoding::kUtf8},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\xE8\xA1\xA8", Encoding::kUtf8},
        {"UTF-8 without", "a \xE3\x81\x82", Encoding::kUtf8},
        {"Shift-JIS", "// \x95\x5c", Encoding::kCp932},
        {"cut-off sequence", "\xE3\x81", Encoding::kCp932},
        {"overlong form", "\xC0\xAF", Encoding::kCp932},
        {"surrogate", "\xED\xA0\x80", Encoding::kCp932},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DetectEncoding(row.text), row.encoding);
    }
}

TEST(CommentSyntaxForPath, ByExtensionWhateverTheCase) {
    EXPECT_EQ(CommentSyntaxForPath("C:\\src\\main.CPP"), CommentSyntax::kCpp);
    EXPECT_EQ(CommentSyntaxForPath("a.h"), CommentSyntax::kCpp);
    EXPECT_EQ(CommentSyntaxForPath("a.c"), CommentSyntax::kC);
    EXPECT_EQ(CommentSyntaxForPath("Form1.cs"), CommentSyntax::kCSharp);
    EXPECT_EQ(CommentSyntaxForPath("A.java"), CommentSyntax::kJava);
    EXPECT_EQ(CommentSyntaxForPath("app.ts"), CommentSyntax::kScript);
    EXPECT_EQ(CommentSyntaxForPath("readme.txt"), CommentSyntax::kNone);
    // The dot belongs to a directory name here, so only what follows the last separator may count
    // as the extension.
    EXPECT_EQ(CommentSyntaxForPath("C:\\dir.cpp\\Makefile"), CommentSyntax::kNone);
    EXPECT_EQ(CommentSyntaxForPath("C:\\NoneFile.dat"), CommentSyntax::kNone);
}

// One row per extension the comparer knows the comments of, each tried in lower and upper case.
TEST(CommentSyntaxForPath, EveryExtensionInBothLetterCases) {
    struct Row {
        const char* extension;
        CommentSyntax syntax;
    } rows[] = {
        {"c", CommentSyntax::kC},
        {"h", CommentSyntax::kCpp},
        {"cc", CommentSyntax::kCpp},
        {"cpp", CommentSyntax::kCpp},
        {"cxx", CommentSyntax::kCpp},
        {"c++", CommentSyntax::kCpp},
        {"hh", CommentSyntax::kCpp},
        {"hpp", CommentSyntax::kCpp},
        {"hxx", CommentSyntax::kCpp},
        {"h++", CommentSyntax::kCpp},
        {"inl", CommentSyntax::kCpp},
        {"ipp", CommentSyntax::kCpp},
        {"tcc", CommentSyntax::kCpp},
        {"cs", CommentSyntax::kCSharp},
        {"java", CommentSyntax::kJava},
        {"js", CommentSyntax::kScript},
        {"jsx", CommentSyntax::kScript},
        {"mjs", CommentSyntax::kScript},
        {"cjs", CommentSyntax::kScript},
        {"ts", CommentSyntax::kScript},
        {"tsx", CommentSyntax::kScript},
        // Near misses: a part of a known extension, or one with more after it.
        {"cp", CommentSyntax::kNone},
        {"c+", CommentSyntax::kNone},
        {"hp", CommentSyntax::kNone},
        {"jav", CommentSyntax::kNone},
        {"j", CommentSyntax::kNone},
        {"cs2", CommentSyntax::kNone},
        {"cppx", CommentSyntax::kNone},
        {"tsx2", CommentSyntax::kNone},
        {"", CommentSyntax::kNone},
    };
    for (const Row& row : rows) {
        std::string lower = row.extension, upper = row.extension;
        // The cast to unsigned char is needed because toupper is undefined for negative values;
        // '+' comes back unchanged, so "c++" becomes "C++".
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& extension : {lower, upper}) {
            SCOPED_TRACE(extension);
            // The empty extension makes "src\\file.", a name that ends in its dot.
            EXPECT_EQ(CommentSyntaxForPath("src\\file." + extension), row.syntax);
        }
    }
}

TEST(StripComments, CodeThatRemains) {
    struct Row {
        const char* name;
        CommentSyntax syntax;
        std::string text;
        // One entry per line, without terminators. A line wholly inside a block comment still has
        // its empty entry, so indices keep matching those of SplitLines.
        std::vector<std::string> code;
        // Tells a line emptied by stripping (true) from one that held no comment; markers inside a
        // string leave it false.
        std::vector<bool> hadComment;
    } rows[] = {
        {"trailing line comment and its blanks go", CommentSyntax::kCpp, "x = 1;  // a\n", {"x = 1;"}, {true}},
        {"inner block comment becomes one space", CommentSyntax::kCpp, "a /* b */  c\n", {"a c"}, {true}},
        {"comment between tokens still separates them", CommentSyntax::kCpp, "a/**/c\n", {"a c"}, {true}},
        {"indentation before a leading comment stays", CommentSyntax::kCpp, "\t/* x */ y\n", {"\ty"}, {true}},
        {"block comment over lines", CommentSyntax::kCpp, "a /* b\nc\nd */ e\n", {"a", "", "e"}, {true, true, true}},
        {"strings keep comment markers", CommentSyntax::kCpp, "s = \"/* x */\"; // y\n", {"s = \"/* x */\";"}, {true}},
        {"escaped quote stays in the string", CommentSyntax::kCpp, "s = \"\\\"//\";\n", {"s = \"\\\"//\";"}, {false}},
        {"digit separator is no quote", CommentSyntax::kCpp, "n = 1'000; // c\n", {"n = 1'000;"}, {true}},
        {"raw string over lines",
         CommentSyntax::kCpp,
         "s = R\"(a\n// b\n)\";\n",
         {"s = R\"(a", "// b", ")\";"},
         {false, false, false}},
        {"verbatim string", CommentSyntax::kCSharp, "s = @\"a\\\"; // c\n", {"s = @\"a\\\";"}, {true}},
        {"text block",
         CommentSyntax::kJava,
         "s = \"\"\"\n// x\n\"\"\";\n",
         {"s = \"\"\"", "// x", "\"\"\";"},
         {false, false, false}},
        {"template literal over lines",
         CommentSyntax::kScript,
         "s = `a\n// b`; // c\n",
         {"s = `a", "// b`;"},
         {false, true}},
        {"C continues a line comment", CommentSyntax::kC, "// a \\\nb\nc\n", {"", "", "c"}, {true, true, false}},
        {"Java does not", CommentSyntax::kJava, "// a \\\nb\n", {"", "b"}, {true, false}},
        {"unterminated string ends with its line",
         CommentSyntax::kCpp,
         "s = \"a\n// c\n",
         {"s = \"a", ""},
         {false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row texts are all ASCII, so the choice of encoding does not affect what they expect.
        std::vector<CodeLine> code = StripComments(row.text, SplitLines(row.text), row.syntax, Encoding::kCp932);
        // Must stop the test on a mismatch, since the loop indexes the row's vectors by the size
        // of the result.
        ASSERT_EQ(code.size(), row.code.size());
        for (std::size_t i = 0; i < code.size(); ++i) {
            EXPECT_EQ(code[i].code, row.code[i]) << i;
            EXPECT_EQ(code[i].hadComment, row.hadComment[i]) << i;
        }
    }
}

TEST(KeyTable, EqualTextsShareANumber) {
    KeyTable table;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 5000; ++i) ids.push_back(table.Intern("line " + std::to_string(i % 2000)));
    EXPECT_EQ(table.Count(), 2000u);
    EXPECT_EQ(ids[0], ids[2000]);
    EXPECT_NE(ids[0], ids[1]);
    // The explicit length of 1 keeps the zero byte in the key; a view made from the bare literal
    // would stop before it and equal the empty key.
    EXPECT_NE(table.Intern(""), table.Intern(std::string_view("\0", 1)));
}

}  // namespace
}  // namespace comparer
