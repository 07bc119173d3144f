#include "analysis/path_forms.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Code page 932 to UTF-8 for the characters these tests use; any other byte past ASCII becomes '?',
// so that UTF-8 handed to it by mistake shows.
std::string FakeCp932ToUtf8(std::string_view text) {
    // Both members are zero-terminated strings turned into views or appended by their length, so
    // no encoding in the table may hold a zero byte.
    struct Character {
        const char* cp932;
        const char* utf8;
    };
    // The first three characters end in 0x5C, the byte of the backslash. Splitting such a name
    // before converting it would cut the character in two, which is what the rows using them
    // detect. The last one has an ordinary second byte.
    static const Character kCharacters[] = {
        {"\x95\x5C", "\xE8\xA1\xA8"},  // 表
        {"\x83\x5C", "\xE3\x82\xBD"},  // ソ
        {"\x94\x5C", "\xE8\x83\xBD"},  // 能
        {"\x8E\xA6", "\xE7\xA4\xBA"},  // 示
    };
    std::string out;
    // There is no step in the loop header: a match moves on by two bytes and everything else by
    // one, so exactly one of the two branches must advance i in each round.
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Character& c : kCharacters) {
            // At the last byte substr gives a single byte, which equals none of the two-byte
            // entries, so a pair cut off at the end falls through to the single-byte case.
            if (text.substr(i, 2) == std::string_view(c.cp932)) {
                out += c.utf8;
                i += 2;
                found = true;
                break;
            }
        }
        // The condition is evaluated completely before the chosen branch, so i has already moved
        // on and text[i - 1] is the byte just tested. ASCII is copied, which keeps separators,
        // references and extensions intact.
        if (!found) out += static_cast<unsigned char>(text[i++]) < 0x80 ? text[i - 1] : '?';
    }
    return out;
}

// Gives a word for a tree so that a failed check prints "before" or "after" instead of a raw enum
// value. kNeither leaves the switch by its break and reaches the return at the end. The results
// are string literals, so the pointers stay valid.
const char* TreeName(PathTree tree) {
    switch (tree) {
        case PathTree::kBefore:
            return "before";
        case PathTree::kAfter:
            return "after";
        case PathTree::kNeither:
            break;
    }
    return "neither";
}

// One file name with the result expected from Resolve. A name that belongs to neither tree is
// written with empty path and key, because Resolve fills these only after it has found a tree.
struct ResolveRow {
    const char* name;
    const char* fileName;  // as the element holds it
    PathTree tree;
    const char* path;  // below the tree's folder, as spelled
    // Holds the folded form, so it differs from path where the name has capitals: "Src\A.CPP" is
    // kept as spelled in path and becomes "src\a.cpp" here.
    const char* key;
};

// Runs a row the way an element is read: bytes to UTF-8 text first, then text to tree. The checks
// are EXPECT ones, so a wrong tree does not hide what path and key came out.
void ExpectResolved(const PathResolver& resolver, const ResolveRow& row) {
    SCOPED_TRACE(row.name);
    ResolvedPath resolved = resolver.Resolve(FileNameText(row.fileName, FakeCp932ToUtf8));
    // EXPECT_STREQ compares the characters; comparing the two pointers would depend on whether
    // equal literals share an address.
    EXPECT_STREQ(TreeName(resolved.tree), TreeName(row.tree));
    EXPECT_EQ(resolved.path, row.path);
    EXPECT_EQ(resolved.key, row.key);
}

}  // namespace

// Holds the three folders fixed and varies the spelling of the name, so each row isolates one step
// of parsing, joining or comparing.
TEST(PathResolver, EveryFormOfANameFindsItsTree) {
    // The solution folder is the after folder here, so a plain relative name lands in the after
    // tree and reaches the before tree only by climbing.
    PathResolver resolver("C:\\work\\old\\", "C:\\work\\new\\", "C:\\work\\new\\");
    // Relative names are joined to the solution folder's parts before ".." is applied:
    // "..\old\src\a.cpp" makes work, new, .., old, src, a.cpp, where ".." removes new and leaves a
    // path below C:\work\old. "..\..\a.cpp" ends as C:\a.cpp, with one part against the folders'
    // two, so it is in neither. "newer" fails because whole parts are compared, not leading
    // characters. The empty name resolves to the solution folder itself, and a folder is not below
    // itself.
    const ResolveRow rows[] = {
        {"relative with a dot", ".\\src\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"relative without a dot", "src\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"absolute under the after folder", "C:\\work\\new\\src\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"absolute under the before folder", "C:\\work\\old\\src\\a.cpp", PathTree::kBefore, "src\\a.cpp",
         "src\\a.cpp"},
        {"letter case of drive, folders and file", "c:\\WORK\\New\\Src\\A.CPP", PathTree::kAfter, "Src\\A.CPP",
         "src\\a.cpp"},
        {"forward slashes", "C:/work/old/src/a.cpp", PathTree::kBefore, "src\\a.cpp", "src\\a.cpp"},
        {"mixed separators", ".\\src/a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"doubled separators", "C:\\work\\\\new\\src\\\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"dot parts", ".\\.\\src\\.\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"dot-dot within the tree", ".\\src\\sub\\..\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"dot-dot from the before folder into the after one", "C:\\work\\old\\..\\new\\a.cpp", PathTree::kAfter,
         "a.cpp", "a.cpp"},
        {"relative name climbing into the before folder", "..\\old\\src\\a.cpp", PathTree::kBefore, "src\\a.cpp",
         "src\\a.cpp"},
        {"dot-dot above the root stays at the root", "C:\\..\\..\\work\\new\\a.cpp", PathTree::kAfter, "a.cpp",
         "a.cpp"},
        {"root of the solution folder's drive", "\\work\\new\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"},
        {"drive-relative on the solution folder's drive", "C:src\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"},
        {"drive-relative, its letter small where the folder's is capital", "c:src\\a.cpp", PathTree::kAfter,
         "src\\a.cpp", "src\\a.cpp"},
        {"long-path prefix", "\\\\?\\C:\\work\\new\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"},
        {"escaped ampersand", ".\\R&amp;D\\a.cpp", PathTree::kAfter, "R&D\\a.cpp", "r&d\\a.cpp"},
        // 0x5C is the second byte of 表 and of ソ, never a separator.
        {"code page 932 file name", ".\\src\\\x95\x5C.cpp", PathTree::kAfter, "src\\\xE8\xA1\xA8.cpp",
         "src\\\xE8\xA1\xA8.cpp"},
        {"code page 932 folder name", "C:\\work\\old\\\x83\x5C\\\x94\x5C.cpp", PathTree::kBefore,
         "\xE3\x82\xBD\\\xE8\x83\xBD.cpp", "\xE3\x82\xBD\\\xE8\x83\xBD.cpp"},
        {"code page 932 name ending in 0x5C then a separator", ".\\\x83\x5C\\a.cpp", PathTree::kAfter,
         "\xE3\x82\xBD\\a.cpp", "\xE3\x82\xBD\\a.cpp"},
        {"UTF-8 name", ".\\src\\\xE8\xA1\xA8.cpp", PathTree::kAfter, "src\\\xE8\xA1\xA8.cpp", "src\\\xE8\xA1\xA8.cpp"},
        {"library outside both trees", "C:\\lib\\vector.hpp", PathTree::kNeither, "", ""},
        {"another drive", "D:\\work\\new\\a.cpp", PathTree::kNeither, "", ""},
        {"drive-relative on another drive", "D:src\\a.cpp", PathTree::kNeither, "", ""},
        {"a folder whose name starts like the tree's", "C:\\work\\newer\\a.cpp", PathTree::kNeither, "", ""},
        {"relative name climbing out of both", "..\\..\\a.cpp", PathTree::kNeither, "", ""},
        {"the after folder itself", "C:\\work\\new\\", PathTree::kNeither, "", ""},
        {"a share", "\\\\server\\share\\work\\new\\a.cpp", PathTree::kNeither, "", ""},
        {"empty", "", PathTree::kNeither, "", ""},
    };
    for (const ResolveRow& row : rows) ExpectResolved(resolver, row);
}

// Checks the choice between two folders that may both hold the file. Resolve tests the after
// folder first and lets the before folder replace it only when that one has strictly more parts.
TEST(PathResolver, NestedFoldersTakeTheLongestOne) {
    // For C:\s\v2\a.cpp with before C:\s and after C:\s\v2, after matches with two parts and
    // before has one, so after stays. With before C:\s\v1 and after C:\s, the file C:\s\v1\a.cpp
    // gives two against one and before takes over. When both are C:\s, one is not more than one,
    // so after stays.
    struct Case {
        const char* name;
        // An empty string means there is no before tree; the resolver then skips the test against
        // this folder altogether.
        const char* before;
        const char* after;
        // Relative names start here, and a name such as "\old\a.cpp" borrows its root from here:
        // on \\srv\share it becomes \\srv\share\old\a.cpp.
        const char* sln;
        // The row has a label of its own, so a failure shows two traces: the folder layout from
        // the case and the name form from the row.
        ResolveRow row;
    } cases[] = {
        {"the solution folder holds both",
         "C:\\s\\old\\",
         "C:\\s\\new\\",
         "C:\\s\\",
         {"before by a relative name", ".\\old\\a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"the solution folder holds both",
         "C:\\s\\old\\",
         "C:\\s\\new\\",
         "C:\\s\\",
         {"after by a relative name", ".\\NEW\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
        {"the solution folder holds both",
         "C:\\s\\old\\",
         "C:\\s\\new\\",
         "C:\\s\\",
         {"in the solution folder only", ".\\a.cpp", PathTree::kNeither, "", ""}},
        {"after inside before",
         "C:\\s\\",
         "C:\\s\\v2\\",
         "C:\\s\\v2\\",
         {"in the inner folder", "C:\\s\\v2\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
        {"after inside before",
         "C:\\s\\",
         "C:\\s\\v2\\",
         "C:\\s\\v2\\",
         {"in the outer folder only", "C:\\s\\a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"before inside after",
         "C:\\s\\v1\\",
         "C:\\s\\",
         "C:\\s\\",
         {"in the inner folder", ".\\v1\\a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"before inside after",
         "C:\\s\\v1\\",
         "C:\\s\\",
         "C:\\s\\",
         {"in the outer folder only", ".\\v2\\a.cpp", PathTree::kAfter, "v2\\a.cpp", "v2\\a.cpp"}},
        {"one folder for both",
         "C:\\s\\",
         "C:\\s\\",
         "C:\\s\\",
         {"after wins", "C:\\s\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
        {"no before tree",
         "",
         "C:\\s\\new\\",
         "C:\\s\\new\\",
         {"a name under the old folder", "C:\\s\\old\\a.cpp", PathTree::kNeither, "", ""}},
        {"no before tree",
         "",
         "C:\\s\\new\\",
         "C:\\s\\new\\",
         {"a relative name", ".\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
        {"trees on a share",
         "\\\\srv\\share\\old\\",
         "\\\\srv\\share\\new\\",
         "\\\\srv\\share\\new\\",
         {"absolute, other case and slashes", "//SRV/Share/old/a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"trees on a share",
         "\\\\srv\\share\\old\\",
         "\\\\srv\\share\\new\\",
         "\\\\srv\\share\\new\\",
         {"long-path prefix of a share", "\\\\?\\UNC\\srv\\share\\new\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
        {"trees on a share",
         "\\\\srv\\share\\old\\",
         "\\\\srv\\share\\new\\",
         "\\\\srv\\share\\new\\",
         {"root of the share", "\\old\\a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"trees on a share",
         "\\\\srv\\share\\old\\",
         "\\\\srv\\share\\new\\",
         "\\\\srv\\share\\new\\",
         {"another share", "\\\\srv\\other\\new\\a.cpp", PathTree::kNeither, "", ""}},
        // The folders as a user may type them, in small letters: a drive-relative name in capitals
        // is on the same drive.
        {"folders with a small drive letter",
         "c:\\s\\old\\",
         "c:\\s\\new\\",
         "c:\\s\\new\\",
         {"drive-relative, its letter capital", "C:src\\a.cpp", PathTree::kAfter, "src\\a.cpp", "src\\a.cpp"}},
        {"folders with a small drive letter",
         "c:\\s\\old\\",
         "c:\\s\\new\\",
         "c:\\s\\new\\",
         {"drive-relative into the before folder", "C:..\\old\\a.cpp", PathTree::kBefore, "a.cpp", "a.cpp"}},
        {"folders spelled with slashes",
         "C:/s/old/",
         "C:/s/new",
         "C:/s/new",
         {"a relative name", "a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folders and so needs its own resolver. The temporary lives until
        // the end of the full expression, which covers the whole call that refers to it.
        ExpectResolved(PathResolver(c.before, c.after, c.sln), c.row);
    }
}

// relativeName depends on the root the name was written with, not on where it ends up: "a.cpp" and
// "C:\work\new\a.cpp" reach the same file with different flags. A name starting with a single
// separator counts as not relative, although it takes its drive from the solution folder.
TEST(PathResolver, TellsARelativeNameFromAFullPath) {
    PathResolver resolver("C:\\work\\old\\", "C:\\work\\new\\", "C:\\work\\new\\");
    struct Row {
        const char* name;
        const char* fileName;
        bool relativeName;
    } rows[] = {
        {"relative with a dot", ".\\a.cpp", true},
        {"relative without a dot", "a.cpp", true},
        {"relative into the before folder", "..\\old\\a.cpp", true},
        {"drive-relative", "C:a.cpp", true},
        {"full path under the after folder", "C:\\work\\new\\a.cpp", false},
        {"root of the drive", "\\work\\new\\a.cpp", false},
        {"long-path prefix", "\\\\?\\C:\\work\\new\\a.cpp", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // These names are ASCII without references, so they go straight to Resolve and skip the
        // FileNameText step.
        ResolvedPath resolved = resolver.Resolve(row.fileName);
        // Needed for the rows that expect false: the flag is set only once a tree is found and is
        // false by default, so a name that failed to resolve would otherwise pass them.
        EXPECT_NE(resolved.tree, PathTree::kNeither);
        EXPECT_EQ(resolved.relativeName, row.relativeName);
    }
}

// Checks both directions of the key: spellings of one file must meet, and different files must
// stay apart. The false rows matter as much as the true ones, since a key that dropped roots or
// separators would still pass the others.
TEST(PathKey, SpellingsOfOneFileShareAKey) {
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        // The expected answer to whether the two keys are equal. "C:\a.cpp" and "C:a.cpp" differ
        // because only the first gets a backslash after its drive, and "..\a.cpp" keeps its ".."
        // as nothing before it can be removed. The multiplication sign U+00D7 plus 0x20 would be
        // U+00F7, the division sign, so folding it like a letter would wrongly join two names.
        bool same;
    } rows[] = {
        {"case and separators", "C:\\Work\\A.cpp", "c:/work//a.CPP", true},
        {"dot and dot-dot", "C:\\work\\x\\..\\.\\a.cpp", "C:\\work\\a.cpp", true},
        {"relative with and without a dot", ".\\src\\a.cpp", "src/a.cpp", true},
        {"share", "\\\\Server\\Share\\a.cpp", "//server/share/a.cpp", true},
        {"long-path prefixes", "\\\\?\\C:\\a.cpp", "C:\\a.cpp", true},
        {"long-path prefix of a share", "\\\\?\\unc\\server\\share\\a.cpp", "\\\\server\\share\\a.cpp", true},
        {"trailing separator", "C:\\work\\", "C:\\work", true},
        {"Latin-1 letters", "C:\\\xC3\x89t\xC3\xA9.cpp", "C:\\\xC3\xA9t\xC3\xA9.cpp", true},  // Été, été
        {"Latin Extended-A letters", "\xC5\xBD.cpp", "\xC5\xBE.cpp", true},                   // Ž, ž
        {"Greek letters", "\xCE\xA3.cpp", "\xCF\x83.cpp", true},                              // Σ, σ
        {"Cyrillic letters", "\xD0\x96\xD0\x81.cpp", "\xD0\xB6\xD1\x91.cpp", true},           // ЖЁ, жё
        {"full-width letters", "\xEF\xBC\xA1.cpp", "\xEF\xBD\x81.cpp", true},                 // Ａ, ａ
        {"other drives", "C:\\a.cpp", "D:\\a.cpp", false},
        {"drive root and drive-relative", "C:\\a.cpp", "C:a.cpp", false},
        {"root and relative", "\\a.cpp", "a.cpp", false},
        {"share and drive root", "\\\\a\\b\\c.cpp", "\\a\\b\\c.cpp", false},
        {"a separator is no letter", "a\\b.cpp", "ab.cpp", false},
        {"multiplication sign is no letter", "\xC3\x97.cpp", "\xC3\xB7.cpp", false},  // ×, ÷
        {"full-width and ASCII letters", "\xEF\xBC\xA1.cpp", "a.cpp", false},
        {"hiragana and katakana", "\xE3\x81\x82.cpp", "\xE3\x82\xA2.cpp", false},  // あ, ア
        {"relative name climbing above its base", "..\\a.cpp", "a.cpp", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compares two truth values, so by itself a failure would print only true and false; the
        // keys are streamed after it to show where they part.
        EXPECT_EQ(PathKey(row.a) == PathKey(row.b), row.same) << PathKey(row.a) << " / " << PathKey(row.b);
    }
    // The rows above only compare keys with each other and would accept any consistent format.
    // This fixes the exact text: small letters, single backslashes, no "." part and a backslash
    // after the drive.
    EXPECT_EQ(PathKey("C:/Work//Src/./A.cpp"), "c:\\work\\src\\a.cpp");
    // The key of a path below a tree carries no root, which is what lets it match the key that
    // Resolve returns.
    EXPECT_EQ(RelativePathKey(".\\Src//A.cpp"), "src\\a.cpp");
}

TEST(FileNameText, ConvertsCodePage932ThenResolvesReferences) {
    struct Row {
        const char* name;
        const char* elementText;
        const char* text;
    } rows[] = {
        {"ASCII", ".\\src\\a.cpp", ".\\src\\a.cpp"},
        {"UTF-8 is left as it is", ".\\\xE8\xA1\xA8.cpp", ".\\\xE8\xA1\xA8.cpp"},
        {"code page 932", ".\\\x95\x5C\x8E\xA6.cpp", ".\\\xE8\xA1\xA8\xE7\xA4\xBA.cpp"},
        {"entity in UTF-8", ".\\R&amp;D\\a&lt;1&gt;.cpp", ".\\R&D\\a<1>.cpp"},
        {"entity in code page 932", ".\\R&amp;D\\\x83\x5C.cpp", ".\\R&D\\\xE3\x82\xBD.cpp"},
        // Converted first: the character a reference stands for is no code page 932 byte.
        {"character reference in code page 932", "\x83\x5C&#x8868;.cpp", "\xE3\x82\xBD\xE8\xA1\xA8.cpp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FileNameText(row.elementText, FakeCp932ToUtf8), row.text);
    }
    // References are resolved even when no conversion is possible, so "&amp;" still becomes "&"
    // behind the unconverted bytes.
    EXPECT_EQ(FileNameText("\x95\x5C&amp;", nullptr), "\x95\x5C&");  // no converter: the bytes stay
}

// Which file names of a breakpoint file the report may read below a solution folder: each form a
// Windows path takes, and each way out of the folder (climbing, another drive, another machine, a
// device, a stream). The expected path is written out by hand: the folder as given and the parts.
TEST(FileBelowFolder, ReadsOnlyNamesThatResolveBelowTheFolder) {
    // The rows for a pipe, a physical drive and GLOBALROOT need a check made before parsing.
    // ParseWindowsPath strips the prefix, so "\\.\pipe\x" would become the relative name "pipe\x"
    // and seem to lie at C:\sln\pipe\x. Prefixed names are therefore accepted only when a drive
    // with a separator or "UNC\" follows the prefix.
    struct Row {
        const char* name;
        const char* folder;
        std::string fileName;
        // The folder comes from the argument and the rest from the name, each with its own letter
        // case: "c:\SLN\Src\a.cpp" below "C:\sln\" gives "C:\sln\Src\a.cpp". An empty optional
        // means the name is refused, either for its place or for one of its parts.
        std::optional<std::string> file;
    } rows[] = {
        {"as a run writes it", "C:\\sln\\", ".\\src\\a.cpp", "C:\\sln\\src\\a.cpp"},
        {"without .\\", "C:\\sln\\", "src\\a.cpp", "C:\\sln\\src\\a.cpp"},
        {"slashes", "C:\\sln\\", "./src/a.cpp", "C:\\sln\\src\\a.cpp"},
        {"a folder without a trailing separator", "C:\\sln", ".\\a.cpp", "C:\\sln\\a.cpp"},
        {"doubled separators and dots", "C:\\sln\\", ".\\src\\\\.\\x\\..\\a.cpp", "C:\\sln\\src\\a.cpp"},
        {"climbing out and back in", "C:\\sln\\", "..\\sln\\a.cpp", "C:\\sln\\a.cpp"},
        {"climbing out", "C:\\sln\\", "..\\..\\Windows\\win.ini", std::nullopt},
        {"climbing out by slashes", "C:\\sln\\", "src/../../x.cpp", std::nullopt},
        {"the folder itself", "C:\\sln\\", ".\\", std::nullopt},
        {"the folder by climbing", "C:\\sln\\", "src\\..", std::nullopt},
        {"absolute below, other letter case", "C:\\sln\\", "c:\\SLN\\Src\\a.cpp", "C:\\sln\\Src\\a.cpp"},
        {"absolute elsewhere", "C:\\sln\\", "C:\\Windows\\win.ini", std::nullopt},
        {"a folder whose name starts the same", "C:\\sln\\", "C:\\sln2\\a.cpp", std::nullopt},
        {"another drive", "C:\\sln\\", "D:\\sln\\a.cpp", std::nullopt},
        {"drive-relative on the folder's drive", "C:\\sln\\", "c:src\\a.cpp", "C:\\sln\\src\\a.cpp"},
        {"drive-relative on another drive", "C:\\sln\\", "D:src\\a.cpp", std::nullopt},
        {"drive-relative in capitals, the folder's drive small", "c:\\sln\\", "C:src\\a.cpp", "c:\\sln\\src\\a.cpp"},
        {"rooted on the folder's drive, below", "C:\\sln\\", "\\sln\\a.cpp", "C:\\sln\\a.cpp"},
        {"rooted elsewhere", "C:\\sln\\", "\\Windows\\win.ini", std::nullopt},
        {"a share", "C:\\sln\\", "\\\\host\\share\\a.cpp", std::nullopt},
        {"a share by slashes", "C:\\sln\\", "//host/share/a.cpp", std::nullopt},
        {"a share by the long prefix", "C:\\sln\\", "\\\\?\\UNC\\host\\share\\a.cpp", std::nullopt},
        {"a folder on a share, a file below it", "\\\\host\\share\\sln\\", ".\\a.cpp", "\\\\host\\share\\sln\\a.cpp"},
        {"a folder on a share, named in full", "\\\\host\\share\\sln\\", "\\\\HOST\\Share\\sln\\a.cpp",
         "\\\\host\\share\\sln\\a.cpp"},
        {"a folder on a share, another machine", "\\\\host\\share\\sln\\", "\\\\other\\share\\sln\\a.cpp",
         std::nullopt},
        {"a folder on a share, rooted on it", "\\\\host\\share\\sln\\", "\\sln\\a.cpp", "\\\\host\\share\\sln\\a.cpp"},
        {"the long prefix below", "C:\\sln\\", "\\\\?\\C:\\sln\\a.cpp", "C:\\sln\\a.cpp"},
        {"the device prefix below", "C:\\sln\\", "\\\\.\\C:\\sln\\a.cpp", "C:\\sln\\a.cpp"},
        {"a pipe", "C:\\sln\\", "\\\\.\\pipe\\x", std::nullopt},
        {"a physical drive", "C:\\sln\\", "\\\\.\\PhysicalDrive0", std::nullopt},
        {"a device by the long prefix", "C:\\sln\\", "\\\\?\\GLOBALROOT\\Device\\x", std::nullopt},
        {"an object-manager path", "C:\\sln\\", "\\??\\C:\\sln\\a.cpp", std::nullopt},
        {"a device name in the folder", "C:\\sln\\", ".\\CON", std::nullopt},
        {"a device name with an extension", "C:\\sln\\", ".\\src\\nul.txt", std::nullopt},
        {"a device name in lower case", "C:\\sln\\", "com1", std::nullopt},
        {"a superscript port", "C:\\sln\\", "LPT\xC2\xB9.cpp", std::nullopt},
        // Windows reads a device name whatever stands after it: spaces before its extension, port 0,
        // more than one extension.
        {"a device name, spaces, then an extension", "C:\\sln\\", ".\\src\\nul  .txt", std::nullopt},
        {"port 0 of the serial ports", "C:\\sln\\", "COM0.cpp", std::nullopt},
        {"port 0 of the printer ports", "C:\\sln\\", ".\\lpt0", std::nullopt},
        {"port 9", "C:\\sln\\", "lpt9.log", std::nullopt},
        {"a device name with two extensions", "C:\\sln\\", ".\\con.tar.gz", std::nullopt},
        {"a device name with two extensions, spaces before them", "C:\\sln\\", "PRN .a.b", std::nullopt},
        {"a device name inside a longer one is a file", "C:\\sln\\", "x.con.cpp", "C:\\sln\\x.con.cpp"},
        {"a name that starts like a device", "C:\\sln\\", "console.cpp", "C:\\sln\\console.cpp"},
        {"a port past 9 is a file", "C:\\sln\\", "com10.cpp", "C:\\sln\\com10.cpp"},
        {"a stream", "C:\\sln\\", ".\\a.cpp:secret", std::nullopt},
        {"a drive inside", "C:\\sln\\", ".\\x\\C:\\a.cpp", std::nullopt},
        {"a wildcard", "C:\\sln\\", ".\\*.cpp", std::nullopt},
        {"a trailing dot", "C:\\sln\\", ".\\a.cpp.", std::nullopt},
        {"a trailing space", "C:\\sln\\", ".\\src \\a.cpp", std::nullopt},
        {"three dots", "C:\\sln\\", "...\\a.cpp", std::nullopt},
        {"a control character", "C:\\sln\\", ".\\a\x01.cpp", std::nullopt},
        {"UTF-8 names", "C:\\\xE8\xA1\xA8\\", ".\\\xC3\x84.cpp", "C:\\\xE8\xA1\xA8\\\xC3\x84.cpp"},
        {"a relative folder is never trusted", ".\\", "a.cpp", std::nullopt},
        {"the drive's root as the folder", "C:\\", "C:\\x\\a.cpp", "C:\\x\\a.cpp"},
    };
    // Device names are judged by the text before the first dot, less trailing spaces: "nul  .txt"
    // leaves "nul" and is refused, "x.con.cpp" leaves "x" and is a file. "com10.cpp" leaves
    // "com10", where two characters follow "com" instead of one digit, so it is a file as well.
    // "...\a.cpp" is refused because "..." is not a climbing part and ends in a dot.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compares optionals, so a refused row passes only when no path at all comes back, and an
        // accepted one needs the exact text.
        EXPECT_EQ(FileBelowFolder(row.folder, row.fileName), row.file);
    }
}

namespace {

// Code page 932 to UTF-8 for names whose first byte could also begin a UTF-8 sequence.
std::string Cp932WithUtf8LeadsToUtf8(std::string_view text) {
    // Unlike the table of the first converter, entries here may be one or two bytes long, so the
    // matching below has to take its length from the entry.
    struct Character {
        const char* cp932;
        const char* utf8;
    };
    // No two entries begin with the same byte, so the order of the table does not affect which one
    // matches.
    static const Character kCharacters[] = {
        {"\xE8\x5C", "\xE9\x90\x94"},  // 鐔: E8 begins a three-byte UTF-8 sequence
        {"\xE0\x5C", "\xE6\xBF\xAC"},  // 濬
        {"\xC3", "\xEF\xBE\x83"},      // half-width ﾃ, one byte: C3 begins a two-byte sequence
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool found = false;
        for (const Character& c : kCharacters) {
            // The length of this view sets both how many bytes are compared and how far i moves. A
            // fixed two would swallow the separator that follows the one-byte character C3.
            std::string_view bytes(c.cp932);
            if (text.substr(i, bytes.size()) == bytes) {
                out += c.utf8;
                i += bytes.size();
                found = true;
                break;
            }
        }
        if (!found) out += static_cast<unsigned char>(text[i++]) < 0x80 ? text[i - 1] : '?';
    }
    return out;
}

}  // namespace

// Covers combinations of a prefix or a bare drive with climbing. Parsing "C:..\old\a.cpp" must
// keep its leading "..", because a drive-relative path has no root to stop at; only after joining
// does it remove "new".
TEST(PathResolver, ReadsTheEdgesOfEveryForm) {
    PathResolver resolver("C:\\work\\old\\", "C:\\work\\new\\", "C:\\work\\new\\");
    // "C:..\..\work\new\a.cpp" joins to work, new, .., .., work, new, a.cpp; the climbs empty the
    // list and the rest rebuilds the after folder, so it is found there. "C:..\..\a.cpp" stops at
    // C:\a.cpp, outside both folders.
    const ResolveRow rows[] = {
        {"device prefix", "\\\\.\\C:\\work\\new\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"},
        {"device prefix to the before folder", "\\\\.\\c:\\WORK\\old\\src\\a.cpp", PathTree::kBefore, "src\\a.cpp",
         "src\\a.cpp"},
        {"dot-dot inside a drive-relative name", "C:src\\..\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"},
        {"drive-relative name climbing into the before folder", "C:..\\old\\a.cpp", PathTree::kBefore, "a.cpp",
         "a.cpp"},
        {"drive-relative name climbing out of both", "C:..\\..\\a.cpp", PathTree::kNeither, "", ""},
        {"drive-relative name climbing out and back", "C:..\\..\\work\\new\\a.cpp", PathTree::kAfter, "a.cpp", "a.cpp"},
    };
    for (const ResolveRow& row : rows) ExpectResolved(resolver, row);
}

// A first byte such as E8 looks like the start of a UTF-8 sequence, but 5C cannot continue one, so
// the element is not valid UTF-8 and is converted. Judging by the first byte alone would leave the
// 5C in place to be read as a separator.
TEST(PathResolver, CodePage932NamesWhoseFirstByteCouldBeginUtf8) {
    PathResolver resolver("C:\\work\\old\\", "C:\\work\\new\\", "C:\\work\\new\\");
    // In the last row the 5C after C3 is a real separator: C3 is a complete character there, and
    // the path must keep two parts, the folder and a.cpp.
    const ResolveRow rows[] = {
        {"second byte 0x5C in a file name", ".\\src\\\xE8\x5C.cpp", PathTree::kAfter, "src\\\xE9\x90\x94.cpp",
         "src\\\xE9\x90\x94.cpp"},
        {"second byte 0x5C ending a folder name", "C:\\work\\old\\\xE0\x5C\\a.cpp", PathTree::kBefore,
         "\xE6\xBF\xAC\\a.cpp", "\xE6\xBF\xAC\\a.cpp"},
        {"a one-byte character before a separator", ".\\\xC3\\a.cpp", PathTree::kAfter, "\xEF\xBE\x83\\a.cpp",
         "\xEF\xBE\x83\\a.cpp"},
    };
    for (const ResolveRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The steps of ExpectResolved are repeated here because that helper is tied to the other
        // converter, which would turn E8 into '?' and leave its 5C behind as a separator.
        ResolvedPath resolved = resolver.Resolve(FileNameText(row.fileName, Cp932WithUtf8LeadsToUtf8));
        EXPECT_STREQ(TreeName(resolved.tree), TreeName(row.tree));
        EXPECT_EQ(resolved.path, row.path);
        EXPECT_EQ(resolved.key, row.key);
    }
}

// The distance from capital to small letter changes between ranges, so rows sit at the edges where
// a wrong bound would show: U+0400 moves by 0x50 to U+0450, while U+042F moves by 0x20 to U+044F.
// U+0178 has its partner outside its own block, at U+00FF.
TEST(FoldCase, FoldsEveryCapitalOfItsRangesToItsSmallLetter) {
    // Capital and small letter of each range, at its edges; then characters that must stay.
    struct Row {
        const char* name;
        const char* capital;
        const char* small;
    } rows[] = {
        {"Latin-1 first", "\xC3\x80", "\xC3\xA0"},                      // À à
        {"Latin-1 thorn, the last", "\xC3\x9E", "\xC3\xBE"},            // Þ þ
        {"Latin-1 O with stroke", "\xC3\x98", "\xC3\xB8"},              // Ø ø
        {"Latin Extended-A first", "\xC4\x80", "\xC4\x81"},             // Ā ā
        {"Latin Extended-A ligature IJ", "\xC4\xB2", "\xC4\xB3"},       // Ĳ ĳ
        {"Latin Extended-A L with acute", "\xC4\xB9", "\xC4\xBA"},      // Ĺ ĺ
        {"Latin Extended-A eng", "\xC5\x8A", "\xC5\x8B"},               // Ŋ ŋ
        {"Latin Extended-A Y with diaeresis", "\xC5\xB8", "\xC3\xBF"},  // Ÿ ÿ
        {"Latin Extended-A Z with acute", "\xC5\xB9", "\xC5\xBA"},      // Ź ź
        {"Greek alpha with tonos", "\xCE\x86", "\xCE\xAC"},             // Ά ά
        {"Greek iota with tonos", "\xCE\x8A", "\xCE\xAF"},              // Ί ί
        {"Greek omicron with tonos", "\xCE\x8C", "\xCF\x8C"},           // Ό ό
        {"Greek omega with tonos", "\xCE\x8F", "\xCF\x8E"},             // Ώ ώ
        {"Greek alpha", "\xCE\x91", "\xCE\xB1"},                        // Α α
        {"Greek upsilon with dialytika", "\xCE\xAB", "\xCF\x8B"},       // Ϋ ϋ
        {"Cyrillic Ie with grave", "\xD0\x80", "\xD1\x90"},             // Ѐ ѐ
        {"Cyrillic Dzhe", "\xD0\x8F", "\xD1\x9F"},                      // Џ џ
        {"Cyrillic Ya", "\xD0\xAF", "\xD1\x8F"},                        // Я я
        {"full-width Z", "\xEF\xBC\xBA", "\xEF\xBD\x9A"},               // Ｚ ｚ
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FoldCase(row.capital), row.small);
        // A small letter must fold to itself, so that folding text that is already folded changes
        // nothing.
        EXPECT_EQ(FoldCase(row.small), row.small);
        // Checks the same pair inside a full path, where the drive letter's case differs too, so
        // the folding has to reach both the root and the parts.
        EXPECT_EQ(PathKey(std::string("C:\\") + row.capital + ".cpp"),
                  PathKey(std::string("c:\\") + row.small + ".cpp"));
    }
    // No letters, or letters without a one-to-one partner.
    for (const char* same : {"\xC3\x97", "\xC3\xB7", "\xC3\x9F", "\xC4\xB0", "\xC4\xB1", "\xC4\xB8", "\xC5\x89",
                             "\xCE\xA2", "\xCF\x82", "\xEF\xBD\x81"}) {
        SCOPED_TRACE(same);
        // Several of these sit in gaps between folded ranges. U+03A2 plus 0x20 would be U+03C2,
        // the final sigma, and U+0130 is even like the capitals around it, so widening a range
        // over either would change it here.
        EXPECT_EQ(FoldCase(same), same);
    }
}
