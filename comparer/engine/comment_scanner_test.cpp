// The comment scanner never takes code for a comment: a table of constructs that look like comments
// but are not, in each language, and a property test of random code-only edits in files made of them.
#include "comparer/engine/comment_scanner.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comparer/engine/diff.h"

namespace comparer {
namespace {

// Feeds small source texts through the comment scanner and compares what is left of each line with
// an expected list. The table tests build Row arrays and hand them to Check, which calls CodeOf on
// each text as a whole, so that strings and block comments opened on one line carry over to the
// next. The last test takes another path: it joins lines from Pieces into random files, edits one
// letter of code and asks CompareTexts, with comments ignored, whether the edit still shows. Both
// paths rest on expectations written by hand, in the tables and in where Pieces puts its slots.
std::vector<std::string> CodeOf(const std::string& text, CommentSyntax syntax) {
    std::vector<std::string> code;
    // The encoding is detected from this one text, so a row with double-byte characters depends on
    // its own few bytes to be recognised.
    for (const CodeLine& line : StripComments(text, SplitLines(text), syntax, DetectEncoding(text))) {
        code.push_back(line.code);
    }
    return code;
}

// The text is a std::string because some rows are put together at run time from a computed byte.
// The name is only a pointer, so it has to outlive the row, as a literal does.
struct Row {
    const char* name;
    CommentSyntax syntax;
    std::string text;
    // One entry per source line, in order. A line that was all comment stays as an empty string,
    // and the newline that ends the text adds no entry: "x;\n// d\n" gives "x;" and "".
    std::vector<std::string> code;  // what is left of each line
};

// EXPECT_EQ does not stop the loop, so one run reports each failing row and not just the first.
void Check(const Row* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Ties a failure to its row by name; the trace ends with the iteration, so it cannot label
        // the next row.
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(CodeOf(rows[i].text, rows[i].syntax), rows[i].code);
    }
}

TEST(CommentScanner, ScriptRegularExpressionsAreCode) {
    const CommentSyntax js = CommentSyntax::kScript;
    // The comment at the end of a row is part of the check: a scanner that stays too long in a
    // regular expression or string would keep it. Two rows differ mainly in what stands before the
    // parenthesis: after "z = (a)" a '/' divides, after "if (a)" it starts an expression.
    const Row rows[] = {
        {"'/*' inside a regular expression",
         js,
         "p = p.replace(/\\/*$/, ''); // c\nx = 1; /* d */\n",
         {"p = p.replace(/\\/*$/, '');", "x = 1;"}},
        {"'//' inside one", js, "if (/^https?:\\/\\//.test(u)) { a(); }\n", {"if (/^https?:\\/\\//.test(u)) { a(); }"}},
        {"after a comma", js, "f(a, /\\/\\//g, b); // c\n", {"f(a, /\\/\\//g, b);"}},
        {"after '='", js, "r = /a\\/*b/; // c\n", {"r = /a\\/*b/;"}},
        {"after return", js, "return /\\/*x/; // c\n", {"return /\\/*x/;"}},
        {"after '['", js, "l = [/\\/\\//, x];\n", {"l = [/\\/\\//, x];"}},
        {"after '!'", js, "ok = !/\\/*/.test(s);\n", {"ok = !/\\/*/.test(s);"}},
        {"after '&&'", js, "q = a && /\\/\\//.test(b);\n", {"q = a && /\\/\\//.test(b);"}},
        {"a '/' inside a class does not end it", js, "r = /[/]\\/*/; // c\n", {"r = /[/]\\/*/;"}},
        {"after a value '/' divides", js, "z = a / b; // c / d\n", {"z = a / b;"}},
        {"after ')' a division", js, "z = (a) / b; // c / d\n", {"z = (a) / b;"}},
        {"after the condition of if, an expression", js, "if (a) /\\/*/.test(b); // c\n", {"if (a) /\\/*/.test(b);"}},
        {"template literal holes hold code", js, "s = `a ${ f(\"//\") } b`; // c\n", {"s = `a ${ f(\"//\") } b`;"}},
        {"a comment in a hole is one", js, "s = `${ x /* c */ }`;\n", {"s = `${ x }`;"}},
        {"strings hold comment markers", js, "s = \"/* x\"; t = '// y'; // c\n", {"s = \"/* x\"; t = '// y';"}},
    };
    Check(rows, std::size(rows));
}

TEST(CommentScanner, JsxTextIsCode) {
    const CommentSyntax js = CommentSyntax::kScript;
    const Row rows[] = {
        {"a URL in the text of an element",
         js,
         "e = <p>see https://a.example/x</p>; // c\n",
         {"e = <p>see https://a.example/x</p>;"}},
        {"over several lines",
         js,
         "return (\n  <div className=\"a//b\">\n    see https://a.b/c\n    {x /* c */}\n  </div>\n); // d\n",
         {"return (", "  <div className=\"a//b\">", "    see https://a.b/c", "    {x }", "  </div>", ");"}},
        {"nested elements and fragments", js, "e = <><A/><b>//</b></>; // c\n", {"e = <><A/><b>//</b></>;"}},
        {"the comment idiom of JSX is a comment", js, "e = <div>{/* a */}</div>;\n", {"e = <div>{ }</div>;"}},
        {"elements inside an expression",
         js,
         "l = <ul>{xs.map(x => <li>//{x}</li>)}</ul>; // c\n",
         {"l = <ul>{xs.map(x => <li>//{x}</li>)}</ul>;"}},
        {"'<' after a value compares", js, "if (a <b) c(); // d\n", {"if (a <b) c();"}},
    };
    Check(rows, std::size(rows));
}

// The kind of string decides what closes it. In @"a\" the backslash is text and the next quote
// closes; if it escaped that quote, the comment after it would be kept as string. The reverse
// holds for Foo(@p,"a\"b"): the '@' belongs to p, so the string is an ordinary one and \" stays
// inside. The 81 40 row is the same trap in bytes, because 0x40 is '@' but here is the second half
// of a character.
TEST(CommentScanner, CSharpStrings) {
    const CommentSyntax cs = CommentSyntax::kCSharp;
    const Row rows[] = {
        {"a verbatim string holding one quote",
         cs,
         "q = @\"\"\"\"; s = \"// x\"; // c\n",
         {"q = @\"\"\"\"; s = \"// x\";"}},
        {"verbatim: a backslash escapes nothing", cs, "s = @\"a\\\"; // c\n", {"s = @\"a\\\";"}},
        {"verbatim over lines", cs, "s = @\"a\n// b\n\"; // c\n", {"s = @\"a", "// b", "\";"}},
        {"interpolated holes hold strings", cs, "s = $\"{d[\"//\"]} x\"; // c\n", {"s = $\"{d[\"//\"]} x\";"}},
        {"interpolated and verbatim", cs, "s = $@\"{a}\"\"//\"; // c\n", {"s = $@\"{a}\"\"//\";"}},
        {"a raw string", cs, "s = \"\"\"\n// x \"\" \n\"\"\"; // c\n", {"s = \"\"\"", "// x \"\" ", "\"\"\";"}},
        {"'@' with something between it and the quote", cs, "Foo(@p,\"a\\\"b\"); // c\n", {"Foo(@p,\"a\\\"b\");"}},
        {"a full-width space (81 40) before a string",
         cs,
         "Foo(\x81\x40\"a\\\"b\"); // c\n",
         {"Foo(\x81\x40\"a\\\"b\");"}},
        {"char literals", cs, "c = '\"'; d = \"//\"; // c\n", {"c = '\"'; d = \"//\";"}},
    };
    Check(rows, std::size(rows));
}

// In FOR"a(" the R ends a longer name. Taken as a raw string prefix, it would make the scanner
// wait for )a" and keep the comment as text. In the lone lead byte row, 0x81 is followed by a
// quote, 0x22, which is too low to be a second byte in code page 932, so the quote still closes
// the string.
TEST(CommentScanner, CAndJava) {
    const Row rows[] = {
        {"a header name", CommentSyntax::kCpp, "#include <a//b.h> // c\n", {"#include <a//b.h>"}},
        {"with blanks around '#'", CommentSyntax::kC, "  #  include <x/*y.h>\n", {"  #  include <x/*y.h>"}},
        {"a raw string", CommentSyntax::kCpp, "s = u8R\"x(// a)x\"; // c\n", {"s = u8R\"x(// a)x\";"}},
        {"R after a name is no raw string", CommentSyntax::kCpp, "s = FOR\"a(\"; // c\n", {"s = FOR\"a(\";"}},
        {"a digit separator", CommentSyntax::kCpp, "n = 1'000 + '\\''; /* c */\n", {"n = 1'000 + '\\'';"}},
        {"a lone lead byte keeps the quote after it", CommentSyntax::kCpp, "s = \"\x81\"; // c\n", {"s = \"\x81\";"}},
        {"a Java text block",
         CommentSyntax::kJava,
         "s = \"\"\"\n  // x\n  \"\"\"; // c\n",
         {"s = \"\"\"", "  // x", "  \"\"\";"}},
    };
    Check(rows, std::size(rows));
}

// Strings that go on past their line: a C or C++ string continued by a backslash at the line end,
// C# verbatim strings (interpolated or not, with holes on their first line) and C++ raw strings with
// every prefix. Their later lines hold comment markers that are text, and the comment after the
// string is a comment again.
TEST(CommentScanner, StringsThatSpanLines) {
    const CommentSyntax c = CommentSyntax::kC, cpp = CommentSyntax::kCpp, cs = CommentSyntax::kCSharp;
    // An empty last entry means that the string did not go on, so the "//" line after it was a
    // comment again. The byte 0x5C is a backslash only when it stands alone: 95 5C is one
    // character and continues nothing, while 95 5C 5C is that character and a real backslash,
    // which does. In the row with the 16-character delimiter, the second line holds a closing text
    // one character short, which must not end the string.
    const Row rows[] = {
        {"C: a backslash at the line end continues the string",
         c,
         "s = \"a \\\n// b */ c\";  // d\nt = 1; /* e */\n",
         {"s = \"a \\", "// b */ c\";", "t = 1;"}},
        {"C++: continued twice",
         cpp,
         "s = \"a\\\n/* b \\\n// c\"; // d\n// e\n",
         {"s = \"a\\", "/* b \\", "// c\";", ""}},
        {"after a continued string, an unterminated one ends with its line",
         cpp,
         "s = \"a\\\nb\";\nt = \"c\n// d\n",
         {"s = \"a\\", "b\";", "t = \"c", ""}},
        {"C++: a continued char literal", cpp, "c = '\\\n//'; // d\n", {"c = '\\", "//';"}},
        {"an escaped backslash at the line end continues nothing", cpp, "s = \"a\\\\\n// c\n", {"s = \"a\\\\", ""}},
        {"a second byte 0x5C (\x95\x5C) at the line end continues nothing",
         cpp,
         "s = \"\x95\x5C\n// c\n",
         {"s = \"\x95\x5C", ""}},
        {"a backslash after \x95\x5C continues the string",
         cpp,
         "s = \"\x95\x5C\\\n// c\"; // d\n",
         {"s = \"\x95\x5C\\", "// c\";"}},

        {"C#: verbatim, braces are text", cs, "s = @\"{a}\n// b /* c\n\"; // d\n", {"s = @\"{a}", "// b /* c", "\";"}},
        {"C#: $@ with a hole on the first line",
         cs,
         "s = $@\"{a} x\n// b\n/* c {b} */\n\"; // d\n",
         {"s = $@\"{a} x", "// b", "/* c {b} */", "\";"}},
        {"C#: @$ with a hole on the first line",
         cs,
         "s = @$\"x {a}\n// b /* c\n\"; // d\n",
         {"s = @$\"x {a}", "// b /* c", "\";"}},
        {"C#: a hole holding a string", cs, "s = $@\"{d[\"k\"]}\n// b\"; // c\n", {"s = $@\"{d[\"k\"]}", "// b\";"}},
        {"C#: a hole holding a verbatim string",
         cs,
         "s = $@\"{f(@\"x\")} y\n// b\"; // c\n",
         {"s = $@\"{f(@\"x\")} y", "// b\";"}},
        {"C#: escaped braces and two holes",
         cs,
         "s = @$\"{{x}} {a}{b}\n// c\"; // d\n",
         {"s = @$\"{{x}} {a}{b}", "// c\";"}},
        {"C#: an interpolated string that is not verbatim ends with its line",
         cs,
         "s = $\"{a}\n// b\n",
         {"s = $\"{a}", ""}},

        {"C++: raw string R",
         cpp,
         "s = R\"x(\n// a /* b )\" c\n)x\"; // d\n",
         {"s = R\"x(", "// a /* b )\" c", ")x\";"}},
        {"C++: raw string LR",
         cpp,
         "s = LR\"x(\n// a /* b )\" c\n)x\"; // d\n",
         {"s = LR\"x(", "// a /* b )\" c", ")x\";"}},
        {"C++: raw string uR",
         cpp,
         "s = uR\"x(\n// a /* b )\" c\n)x\"; // d\n",
         {"s = uR\"x(", "// a /* b )\" c", ")x\";"}},
        {"C++: raw string UR",
         cpp,
         "s = UR\"x(\n// a /* b )\" c\n)x\"; // d\n",
         {"s = UR\"x(", "// a /* b )\" c", ")x\";"}},
        {"C++: raw string u8R",
         cpp,
         "s = u8R\"x(\n// a /* b )\" c\n)x\"; // d\n",
         {"s = u8R\"x(", "// a /* b )\" c", ")x\";"}},
        {"C++: a delimiter of the longest length, 16",
         cpp,
         "s = R\"0123456789abcdef(\n// a )0123456789abcde\"\n)0123456789abcdef\"; // d\n",
         {"s = R\"0123456789abcdef(", "// a )0123456789abcde\"", ")0123456789abcdef\";"}},
        {"C++: u8 without R is an ordinary string", cpp, "s = u8\"(\n// a\n", {"s = u8\"(", ""}},
        {"C++: R ending a name is no prefix", cpp, "s = aR\"(\n// a\n", {"s = aR\"(", ""}},
        {"C has no raw strings", c, "s = R\"(\n// a\n", {"s = R\"(", ""}},
    };
    Check(rows, std::size(rows));
}

// Every second byte of code page 932, in every place where the scanner looks at single bytes.
TEST(CommentScanner, EverySecondByteOfCodePage932) {
    // The lead byte stays 0x83, since the second byte is the one that can equal an ASCII character
    // the scanner looks for.
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
        // 0x7F is not a second byte in code page 932, which leaves 188 values to try.
        if (trail == 0x7F) continue;
        // The byte appears in decimal in a failure: 92 is 0x5C, the backslash.
        SCOPED_TRACE(trail);
        std::string c = std::string("\x83") + static_cast<char>(trail);
        // Each place has trail bytes that would mislead a scan by single bytes. 0x5C would escape
        // a closing quote or carry a line comment on to "y;". 0x40, '@', would make the C# string
        // verbatim, and 0x52, 'R', would make the C++ string raw. 0x5B, '[', would open a class in
        // the regular expression, where '/' does not end it. 0x7B, '{', would leave JSX text for
        // code, turning "//" into a comment.
        const Row rows[] = {
            {"ending a string", CommentSyntax::kCpp, "s = \"" + c + "\"; // x\n", {"s = \"" + c + "\";"}},
            {"ending a char literal", CommentSyntax::kCpp, "c = '" + c + "'; /* x */\n", {"c = '" + c + "';"}},
            {"ending a line comment", CommentSyntax::kCpp, "// " + c + "\ny;\n", {"", "y;"}},
            {"before a C# string", CommentSyntax::kCSharp, c + "\"a\\\"b\"; // x\n", {c + "\"a\\\"b\";"}},
            {"before a C++ string", CommentSyntax::kCpp, c + "\"(a\"; // x\n", {c + "\"(a\";"}},
            {"in a regular expression",
             CommentSyntax::kScript,
             "r = /" + c + "\\/*/; // x\n",
             {"r = /" + c + "\\/*/;"}},
            {"in JSX text", CommentSyntax::kScript, "e = <p>" + c + "//</p>; // x\n", {"e = <p>" + c + "//</p>;"}},
        };
        Check(rows, std::size(rows));
    }
}

// Files made of tricky lines. '\x01' stands for a letter of code; an edit changes one of them.
const std::vector<const char*>& Pieces(CommentSyntax syntax) {
    // Pieces are joined in random order, so each must close what it opens, or the next one would
    // be read in the wrong state. A slot must lie in code or in a string, because an edit inside a
    // comment is ignored and would fail the test. The character after \x01 must not be a
    // hexadecimal digit, which C++ would read as part of the escape.
    static const std::vector<const char*> kScript = {
        "v\x01 = w\x01 + 1;",
        "p = p.replace(/\\/*$/, '\x01');",
        "if (/^https?:\\/\\//.test(u\x01)) { a\x01(); }",
        "l = [/\\/\\//, x\x01];",
        "ok = !/\\/*/.test(s\x01) && /\\/\\//.test(t\x01);",
        "return /\\/*x\x01/;",
        "s = `a ${ f(\"//\") } b\x01`;",
        "t = \"/* x\x01\"; u = '// y\x01';",
        "e = <p>see https://a.example/\x01</p>;",
        "return (\n  <div>\n    see https://a.b/\x01\n    {x\x01 /* c */}\n  </div>\n);",
        "z = a\x01 / b; // d",
        "// a note",
        "/* a block\n   comment */",
        "x\x01 = 1; /* c */ y\x01 = 2;",
    };
    static const std::vector<const char*> kCSharp = {
        "var q = @\"\"\"\"; x\x01 = 1;",    "s = @\"a\\\"; t\x01 = 2; // c",
        "s = $\"{a\x01} // x\";",           "s = $@\"{b\x01}\"\" // \";",
        "s = \"\"\"\n// raw \x01\n\"\"\";", "s = @\"line\n// not a comment \x01\n\";",
        "s = \x81\x40\"a\\\"b\x01\"; // c", "Foo(@p,\"a\\\"b\x01\"); // c",
        "c = '\"'; d\x01 = \"//\";",        "// a note",
        "/* a block\n   comment */",        "x\x01 = 1; /* c */ y\x01 = 2;",
    };
    // The continued line comment has "//" on its second line too, so that line is a comment
    // whether or not the backslash carries the first one on.
    static const std::vector<const char*> kCpp = {
        "#include <a//b\x01.h>",         "s = R\"x(// \x01)x\";",         "s = R\"(\n// \x01\n)\";",
        "n = 1'000 + v\x01; // c",       "c = '\\'' + x\x01; /* c */",    "s = \"\x95\x5c\"; x\x01 = 1; // c",
        "s = \"\x81\"; y\x01 = 2; // c", "s = \"a /* b\x01\";",           "// a note \\\n// that goes on",
        "/* a block\n   comment */",     "x\x01 = 1; /* c */ y\x01 = 2;",
    };
    static const std::vector<const char*> kJava = {
        "s = \"\"\"\n  // text \x01\n  \"\"\";", "c = '\"'; d\x01 = 1; // c", "t = \"/* \x01\";", "// a note",
        "x\x01 = 1; /* c */ y\x01 = 2;",
    };
    switch (syntax) {
        case CommentSyntax::kScript:
            return kScript;
        case CommentSyntax::kCSharp:
            return kCSharp;
        case CommentSyntax::kJava:
            return kJava;
        // C would land here as well, but this list does not suit it: C has no raw strings, so the
        // slot on the second line of the R"( piece would lie in a comment.
        default:
            return kCpp;
    }
}

// Checks one direction only: an edit of code must be reported. A comment mistaken for code would
// pass here; the tables above cover that.
TEST(CommentScanner, CodeOnlyEditsAreNeverHidden) {
    // The fixed seed, with the raw generator output reduced by %, gives the same files on each
    // run. The four syntaxes share one sequence, so adding a piece to a list changes the files
    // drawn after it as well.
    std::mt19937 random(10);
    for (CommentSyntax syntax :
         {CommentSyntax::kScript, CommentSyntax::kCSharp, CommentSyntax::kCpp, CommentSyntax::kJava}) {
        const std::vector<const char*>& pieces = Pieces(syntax);
        for (int round = 0; round < 400; ++round) {
            std::string skeleton;
            // Counts pieces, from 5 to 29, not lines: the JSX piece with "return (" alone adds six
            // lines.
            int lines = 5 + static_cast<int>(random() % 25);
            for (int i = 0; i < lines; ++i) skeleton += std::string(pieces[random() % pieces.size()]) + "\n";
            std::vector<std::size_t> slots;
            for (std::size_t i = 0; i < skeleton.size(); ++i) {
                if (skeleton[i] == '\x01') slots.push_back(i);
            }
            // Some pieces have no slot, so a file may have none. There is then nothing to edit,
            // and the % slots.size() below would divide by zero.
            if (slots.empty()) continue;
            std::string before = skeleton;
            // Fills each slot, not just the one to be edited, so no \x01 byte reaches the
            // comparison.
            for (std::size_t slot : slots) before[slot] = static_cast<char>('a' + random() % 26);
            std::string after = before;
            std::size_t edited = slots[random() % slots.size()];
            // The new letter always differs and stays within a to z, so the two texts have the
            // same length and differ in one byte: 'c' becomes 'd', 'z' becomes 'a'.
            after[edited] = static_cast<char>(before[edited] == 'z' ? 'a' : before[edited] + 1);

            DiffOptions options;
            options.ignoreComments = true;
            std::vector<Block> blocks = CompareTexts(before, after, options, syntax, syntax);
            bool reported = false;
            for (const Block& block : blocks) {
                reported |= block.afterLast >= block.afterFirst || block.beforeLast >= block.beforeFirst;
            }
            // Prints both files whole, so a failing case can be cut down into a table row. The
            // syntax is cast because a scoped enum has no stream output.
            EXPECT_TRUE(reported) << "syntax " << static_cast<int>(syntax) << "\n--- before\n"
                                  << before << "--- after\n"
                                  << after;
            // Ends the test for the remaining syntaxes too, so the output holds one failing pair
            // of files rather than hundreds.
            if (!reported) return;
        }
    }
}

}  // namespace
}  // namespace comparer
