// File names of input breakpoints read the way Windows reads a path, so that every spelling of a file
// (relative or absolute, any letter case, '/' or '\', '.' and '..' parts, doubled separators) finds
// it: a key per path, and which tree a name points into. All texts here are UTF-8.
#ifndef HITMAPPER_ANALYSIS_PATH_FORMS_H_
#define HITMAPPER_ANALYSIS_PATH_FORMS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932.h"

// The path a FileName element stands for, in UTF-8: bytes that are not valid UTF-8 (a file written
// by an older tool) are taken for code page 932 and converted by fromCp932 (left as they are when it
// is null), then entity and character references are resolved.
std::string FileNameText(std::string_view elementText, const text::Cp932ToUtf8& fromCp932);

// The text with its letters folded to one case, as Windows compares file names: ASCII, Latin-1,
// Latin Extended-A, basic Greek and Cyrillic, and the full-width Latin letters. Other characters
// and bytes that are not UTF-8 stay as they are.
std::string FoldCase(std::string_view utf8);

// A Windows path taken apart. Parts never hold a separator, are never empty or ".", and hold ".."
// only at the start of a relative path (one that climbs above its base).
struct WindowsPath {
    enum class Root {
        kRelative,       // src\a.cpp, .\src\a.cpp, ..\a.cpp
        kCurrentRoot,    // \src\a.cpp: the root of the drive or share of the base
        kDriveRelative,  // C:src\a.cpp: below the current folder of that drive
        kDrive,          // C:\src\a.cpp
        kUnc,            // \\server\share\src\a.cpp
    };
    Root root = Root::kRelative;
    std::string rootText;  // "C:" for the drive kinds, "\\server\share" for kUnc, else empty
    std::vector<std::string> parts;

    bool IsAbsolute() const { return root == Root::kDrive || root == Root::kUnc; }
};

// Splits at '\' and '/', drops empty and "." parts and applies ".." parts (one above the root of an
// absolute path stays at the root, as Windows has it). "\\?\" and "\\.\" prefixes are read through:
// "\\?\C:\a" is "C:\a", "\\?\UNC\server\share\a" is "\\server\share\a".
WindowsPath ParseWindowsPath(std::string_view utf8);

// The key of a path: two spellings of one file give one key, and two files never share one. Its
// root and parts, letters folded (FoldCase), joined by '\'. A relative path's key is relative:
// ".\src\A.cpp" and "src/a.cpp" share one.
std::string PathKey(std::string_view utf8Path);

// Which tree a file name names.
enum class PathTree { kNeither, kBefore, kAfter };

struct ResolvedPath {
    PathTree tree = PathTree::kNeither;
    std::string path;  // below the tree's folder, parts as spelled joined by '\'; empty for kNeither
    std::string key;   // PathKey(path): what RelativePathKey gives for the run's path of that file
    // The name was relative to the solution folder (".\src\a.cpp", "src\a.cpp", "C:src\a.cpp"), not
    // a full path: a full path under the after folder may come from an export of the after version.
    bool relativeName = false;
};

// Reads file names against the three folders of a run (absolute, UTF-8, any separators; the before
// folder may be empty for no before tree). Relative names are below the solution folder.
class PathResolver {
  public:
    PathResolver(std::string_view beforeFolder, std::string_view afterFolder, std::string_view slnFolder);

    // The tree whose folder holds the named file (the one with the longest folder when the folders
    // nest; after when they are the same), and the file's path below that folder. A name outside
    // both folders, a folder itself, and a drive-relative name on another drive than the solution
    // folder's name neither tree.
    ResolvedPath Resolve(std::string_view utf8FileName) const;

    // A folder with its root and parts folded once, for the prefix tests of every file name.
    struct Folder {
        WindowsPath path;
        std::string rootKey;
        std::vector<std::string> partKeys;
    };

  private:
    Folder m_Before;
    Folder m_After;
    WindowsPath m_Sln;
    bool m_HasBefore;
};

// The file a file name stands for when it lies below the folder (an absolute path: "C:\sln\" or
// "\\server\share\sln\"), read as Windows reads it: a relative name (".\src\a.cpp", "src/a.cpp",
// "C:src\a.cpp" on the folder's drive) below the folder, a rooted or absolute one ("\src\a.cpp",
// "C:\...", "\\server\share\...", "\\?\C:\...") where it points; any letter case, '/' or '\',
// '.' and '..'. Gives the folder as given, with a trailing '\', followed by the name's parts below
// it: a path made of the parts, never the name as written. Nothing for a name outside the folder,
// one in another namespace than the files' (\\.\pipe\x, \\?\GLOBALROOT\..., \??\...), and one
// with a part Windows does not read as a plain file name: a device (CON, NUL, COM1, LPT1, ...
// whatever follows their first dot), a stream or drive (a ':'), wildcards and the other characters
// no file name holds, or a trailing dot or space. All texts UTF-8.
std::optional<std::string> FileBelowFolder(std::string_view utf8Folder, std::string_view utf8FileName);

// The key of a path below a tree's folder, as the run holds it ("src\a.cpp"); equal to the key that
// PathResolver::Resolve gives for any name of the same file.
std::string RelativePathKey(std::string_view utf8RelativePath);

#endif  // HITMAPPER_ANALYSIS_PATH_FORMS_H_
