/*
 * Runs CodeLineFlags over small source texts held in tables and compares the result, written as
 * one letter per line, with the expected string. The tables cover the kinds of line without code,
 * strings that span lines, and directives that end in a two-byte character. To add a case, add a
 * row whose expected string has one letter for each line of its text.
 */
#include "comparer/engine/code_lines.h"

#include <gtest/gtest.h>

namespace comparer {
namespace {

// Each row: a file and, per line, whether it holds code ('c') or not ('-').
struct Row {
    // Shown by SCOPED_TRACE when the row fails, so it should tell the rows of a table apart.
    const char* name;
    CommentSyntax syntax;
    // The encoding is not given: CodeLineFlags detects it from these bytes, so a row picks it by
    // what it contains.
    std::string text;
    const char* expected;
};

// A string makes a failure readable: "c--c" against "c-cc" shows at once that the third line
// differs.
std::string Flags(const std::vector<std::uint8_t>& flags) {
    std::string text;
    for (std::uint8_t flag : flags) text += flag ? 'c' : '-';
    return text;
}

TEST(CodeLineFlags, EveryKindOfLineWithoutCodeInEachLanguage) {
    const Row rows[] = {
        {"blank lines, white space only", CommentSyntax::kCpp, "int a;\n\n   \t\nb();\n", "c--c"},
        {"comment-only lines, line and block", CommentSyntax::kCpp,
         "// one\n/* two */\n  /* three\n   four */\nx = 1; // code first\n/* a */ y(); /* b */\n", "----cc"},
        {"braces, brackets, parentheses, semicolons, commas", CommentSyntax::kCpp,
         "if (a) {\n}\n};\n  ) ;\n[ ] ,\n{ // open\nf(a,\nb);\n", "c-----cc"},
        {"preprocessor lines and their continuations", CommentSyntax::kCpp,
         "#include <a.h>\n  # define M(x) \\\n    (x + 1) \\\n    * 2\nint m = M(1);\n#pragma once\n#if A\n#endif\n",
         "----c---"},
        {"a continued directive ends at a line without a backslash", CommentSyntax::kC,
         "#define A 1 \\\n  + 2\nint b;\n", "--c"},
        {"a string that spans lines is code; text after it too", CommentSyntax::kCpp,
         "auto s = R\"(\n{\n// not a comment\n)\";\n}\n", "cccc-"},
        {"a comment marker inside a string is code", CommentSyntax::kCpp, "p = \"//\";\nq = \"/*\";\n", "cc"},
        {"C#: regions, verbatim strings spanning lines, attributes", CommentSyntax::kCSharp,
         "#region R\nvar s = @\"a\n}\n\";\n[Test]\n#endregion\n/// <summary>doc</summary>\n", "-cccc--"},
        {"Java: no preprocessor, annotations are code", CommentSyntax::kJava,
         "@Override\n# not a directive\n/** doc\n * more\n */\n});\n", "cc----"},
        {"script: a regular expression is code; template text spans lines", CommentSyntax::kScript,
         "p = p.replace(/\\/*$/, '');\nconst t = `\n}\n`;\n// c\n#x = 1;\n", "cccc-c"},
        {"code page 932: a second byte 0x5C does not continue a directive", CommentSyntax::kCpp,
         "#define S \"\x95\x5C\"\nint a;\n", "-c"},
        {"code page 932 comment with a second byte 0x2F-like character", CommentSyntax::kCpp,
         "// \x83\x5C\x83\x74\x83\x67\n{\nx();\n", "--c"},
        {"UTF-8 comment", CommentSyntax::kCpp, "/* \xE8\xA1\xA8\xE7\xA4\xBA */\nx();\n", "-c"},
        {"CR LF line ends", CommentSyntax::kCpp, "a();\r\n\r\n}\r\nb();\r\n", "c--c"},
        {"no known syntax: every line is code", CommentSyntax::kNone, "\n// x\n}\n#define\n", "cccc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lengths are compared too, so a line counted twice or missed fails the row even when
        // the other flags are right.
        EXPECT_EQ(Flags(CodeLineFlags(row.text, row.syntax)), row.expected);
    }
}

// Every line a string spans is code, whatever it looks like (a comment, a brace, a directive), and
// the line after the string is judged on its own again.
TEST(CodeLineFlags, StringsThatSpanLinesAreCodeToTheirEnd) {
    // The last lines of a row matter as much as the string. In the row of a continued string then
    // a directive, ");" is still string and counts as code; having no backslash, it ends the
    // unterminated string, so "#define B 1" is a directive again. The two rows with a hole check
    // that the scanner, which leaves the string for the code in braces, comes back to it with its
    // line-spanning rule intact.
    const Row rows[] = {
        {"C: a string continued by backslashes", CommentSyntax::kC, "s = \"a\\\n// b\\\n#c\";\n}\nx();\n", "ccc-c"},
        {"C++: the line after a continued string", CommentSyntax::kCpp, "f(\"a\\\n/* b */\");\n// c\n);\n", "cc--"},
        {"C++: a continued string then a directive", CommentSyntax::kCpp, "s = \"a\\\n);\n#define B 1\nint b;\n",
         "cc-c"},
        {"C#: @ with braces", CommentSyntax::kCSharp, "s = @\"{\n// a\n}\n#b\";\n}\n", "cccc-"},
        {"C#: $@ with a hole on the first line", CommentSyntax::kCSharp, "s = $@\"{a}\n// b\n);\n\";\n);\n", "cccc-"},
        {"C#: @$ with a hole on the first line", CommentSyntax::kCSharp, "s = @$\"x{a}\n/* b */\n#c\";\n// d\n",
         "ccc-"},
        {"C++: raw string R", CommentSyntax::kCpp, "s = R\"(\n// a\n{\n)\";\n}\n", "cccc-"},
        {"C++: raw string LR", CommentSyntax::kCpp, "s = LR\"(\n// a\n{\n)\";\n}\n", "cccc-"},
        {"C++: raw string uR", CommentSyntax::kCpp, "s = uR\"(\n// a\n{\n)\";\n}\n", "cccc-"},
        {"C++: raw string UR", CommentSyntax::kCpp, "s = UR\"(\n// a\n{\n)\";\n}\n", "cccc-"},
        {"C++: raw string u8R", CommentSyntax::kCpp, "s = u8R\"(\n// a\n{\n)\";\n}\n", "cccc-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A string that ended too early would turn its later lines into '-'; one that ended too
        // late would turn the closing "}" into 'c'.
        EXPECT_EQ(Flags(CodeLineFlags(row.text, row.syntax)), row.expected);
    }
}

// 表 is 95 5C and ソ is 83 5C: a directive that ends in one of them is not continued by it.
TEST(CodeLineFlags, ADirectiveEndingInASecondByte5CEndsWithItsLine) {
    // Were the byte 5C taken for a backslash, "int a;" would join the directive and the first row
    // would give "--". In the last row the bytes are 95 5C 5C: the first two are one character and
    // the third is a backslash of its own, so "more" belongs to the directive.
    const Row rows[] = {
        {"#define ending in \x95\x5C", CommentSyntax::kCpp, "#define NAME \x95\x5C\nint a;\n", "-c"},
        {"#error ending in \x83\x5C", CommentSyntax::kC, "#error \x83\x5C\nx();\n#if A\n", "-c-"},
        {"C#: #region ending in \x83\x5C", CommentSyntax::kCSharp, "#region \x83\x5C\nint a;\n", "-c"},
        {"with CR LF", CommentSyntax::kCpp, "#define NAME \x95\x5C\r\nint a;\r\n", "-c"},
        {"a real backslash after it continues the directive", CommentSyntax::kCpp,
         "#define NAME \x95\x5C\\\n  more\nint a;\n", "--c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Flags(CodeLineFlags(row.text, row.syntax)), row.expected);
    }
}

}  // namespace
}  // namespace comparer
