#include "comparer/engine/code_lines.h"

#include <gtest/gtest.h>

namespace comparer {
namespace {

// Each row: a file and, per line, whether it holds code ('c') or not ('-').
struct Row {
    const char* name;
    CommentSyntax syntax;
    std::string text;
    const char* expected;
};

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
        EXPECT_EQ(Flags(CodeLineFlags(row.text, row.syntax)), row.expected);
    }
}

}  // namespace
}  // namespace comparer
