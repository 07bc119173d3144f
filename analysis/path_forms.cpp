#include "analysis/path_forms.h"

#include <cstdint>

#include "breakpoints/element_text.h"
#include "text/utf8.h"

namespace {

// The lower-case partner of a capital letter of the ranges FoldCase names; c itself otherwise.
std::uint32_t FoldCodePoint(std::uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // U+00D7 is the multiplication sign
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters as neighbours; where the pairs start
        // on an odd number the capital is the odd one. U+0130, U+0131, U+0138 and U+0149 have no
        // one-to-one partner.
        if ((c <= 0x12F || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0) return c + 1;
        if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1) return c + 1;
        if (c == 0x178) return 0xFF;
        return c;
    }
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Ａ to Ｚ
    return c;
}

std::vector<std::string> SplitParts(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\\') {
            pieces.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

// The parts with empty and "." ones dropped and ".." applied; a rooted path cannot climb above its
// root, a relative one keeps the ".." parts that climb above its base.
std::vector<std::string> NormalizeParts(const std::vector<std::string>& pieces, bool rooted) {
    std::vector<std::string> parts;
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted) {
                parts.push_back(piece);
            }
            continue;
        }
        parts.push_back(piece);
    }
    return parts;
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FoldCase(text.substr(0, prefix.size())) == FoldCase(prefix);
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Join(const std::vector<std::string>& parts, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < parts.size(); ++i) {
        if (i > from) joined += '\\';
        joined += parts[i];
    }
    return joined;
}

PathResolver::Folder Folded(WindowsPath path) {
    PathResolver::Folder folded{std::move(path), {}, {}};
    folded.rootKey = FoldCase(folded.path.rootText);
    for (const std::string& part : folded.path.parts) folded.partKeys.push_back(FoldCase(part));
    return folded;
}

// True when the file lies below the folder (strictly: the folder itself is not below it).
bool IsBelow(const PathResolver::Folder& folder, const PathResolver::Folder& file) {
    if (folder.path.root != file.path.root || folder.rootKey != file.rootKey ||
        folder.partKeys.size() >= file.partKeys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < folder.partKeys.size(); ++i) {
        if (folder.partKeys[i] != file.partKeys[i]) return false;
    }
    return true;
}

// True for a part that names a file as it is spelled: no device, stream, wildcard or character that
// Windows reads otherwise or takes away.
bool IsPlainFilePart(std::string_view part) {
    if (part.empty() || part.back() == '.' || part.back() == ' ') return false;
    for (char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
            return false;
        }
    }
    // A device name is a device in every folder, whatever extension follows it.
    std::string base = FoldCase(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    static const char* const kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"};
    for (const char* device : kDevices) {
        if (base == device) return false;
    }
    if (base.size() >= 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0)) {
        std::string_view digit = std::string_view(base).substr(3);
        // COM0 to COM9, and the superscript ones, U+00B9, U+00B2 and U+00B3.
        if ((digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
            digit == "\xC2\xB3") {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FileNameText(std::string_view elementText, const text::Cp932ToUtf8& fromCp932) {
    // References are ASCII in either encoding, so the bytes are converted before they are resolved:
    // a character a reference stands for is never taken for code page 932.
    if (!text::IsValidUtf8(elementText) && fromCp932) {
        return DecodeElementText(fromCp932(std::string(elementText)));
    }
    return DecodeElementText(elementText);
}

std::string FoldCase(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    std::uint32_t codePoint;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = text::DecodeUtf8(utf8, i, codePoint);
        if (length == 0) {
            folded += utf8[i++];
            continue;
        }
        text::AppendUtf8(FoldCodePoint(codePoint), folded);
        i += length;
    }
    return folded;
}

WindowsPath ParseWindowsPath(std::string_view utf8) {
    std::string text(utf8);
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
    // Win32 file-namespace and device prefixes name the same files as the plain forms.
    if (text.compare(0, 4, "\\\\?\\") == 0 || text.compare(0, 4, "\\\\.\\") == 0) {
        text.erase(0, 4);
        if (StartsWithFolded(text, "UNC\\")) text.replace(0, 4, "\\\\");
    }

    WindowsPath path;
    std::string_view rest = text;
    if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') {
        // \\server\share: the two names are the root, whatever separators stand between them.
        std::vector<std::string> pieces = SplitParts(rest.substr(2));
        std::size_t used = 0;
        path.root = WindowsPath::Root::kUnc;
        path.rootText = "\\\\";
        int names = 0;
        while (used < pieces.size() && names < 2) {
            if (!pieces[used].empty()) {
                path.rootText += (names == 0 ? "" : "\\") + pieces[used];
                ++names;
            }
            ++used;
        }
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(used));
        path.parts = NormalizeParts(pieces, true);
        return path;
    }
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
        path.rootText = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
        if (!rest.empty() && rest[0] == '\\') {
            path.root = WindowsPath::Root::kDrive;
            rest.remove_prefix(1);
        } else {
            path.root = WindowsPath::Root::kDriveRelative;
        }
    } else if (!rest.empty() && rest[0] == '\\') {
        path.root = WindowsPath::Root::kCurrentRoot;
        rest.remove_prefix(1);
    }
    bool rooted = path.root != WindowsPath::Root::kRelative && path.root != WindowsPath::Root::kDriveRelative;
    path.parts = NormalizeParts(SplitParts(rest), rooted);
    return path;
}

std::string PathKey(std::string_view utf8Path) {
    WindowsPath path = ParseWindowsPath(utf8Path);
    std::string key;
    switch (path.root) {
        case WindowsPath::Root::kRelative:
            break;
        case WindowsPath::Root::kCurrentRoot:
            key = "\\";
            break;
        case WindowsPath::Root::kDriveRelative:
            key = path.rootText;
            break;
        case WindowsPath::Root::kDrive:
        case WindowsPath::Root::kUnc:
            key = path.rootText + "\\";
            break;
    }
    key += Join(path.parts, 0);
    return FoldCase(key);
}

std::string RelativePathKey(std::string_view utf8RelativePath) {
    return FoldCase(Join(ParseWindowsPath(utf8RelativePath).parts, 0));
}

PathResolver::PathResolver(std::string_view beforeFolder, std::string_view afterFolder, std::string_view slnFolder)
    : m_Before(Folded(ParseWindowsPath(beforeFolder))),
      m_After(Folded(ParseWindowsPath(afterFolder))),
      m_Sln(ParseWindowsPath(slnFolder)),
      m_HasBefore(!beforeFolder.empty()) {}

ResolvedPath PathResolver::Resolve(std::string_view utf8FileName) const {
    WindowsPath name = ParseWindowsPath(utf8FileName);
    const bool relativeName =
        name.root == WindowsPath::Root::kRelative || name.root == WindowsPath::Root::kDriveRelative;
    WindowsPath full;
    switch (name.root) {
        case WindowsPath::Root::kDriveRelative:
            // Windows would take the current folder of that drive; the solution folder is the only
            // one known, and only when it lies on that drive.
            if (m_Sln.root != WindowsPath::Root::kDrive || FoldCase(m_Sln.rootText) != FoldCase(name.rootText)) {
                return {};
            }
            [[fallthrough]];
        case WindowsPath::Root::kRelative: {
            full = m_Sln;
            std::vector<std::string> pieces = m_Sln.parts;
            pieces.insert(pieces.end(), name.parts.begin(), name.parts.end());
            full.parts = NormalizeParts(pieces, m_Sln.root != WindowsPath::Root::kRelative);
            break;
        }
        case WindowsPath::Root::kCurrentRoot:
            full = name;
            full.root = m_Sln.root;
            full.rootText = m_Sln.rootText;
            break;
        case WindowsPath::Root::kDrive:
        case WindowsPath::Root::kUnc:
            full = std::move(name);
            break;
    }

    Folder file = Folded(std::move(full));
    ResolvedPath resolved;
    std::size_t depth = 0;
    // The after folder is tried first so that it wins when both folders are the same.
    if (IsBelow(m_After, file)) {
        resolved.tree = PathTree::kAfter;
        depth = m_After.partKeys.size();
    }
    if (m_HasBefore && IsBelow(m_Before, file) &&
        (resolved.tree == PathTree::kNeither || m_Before.partKeys.size() > depth)) {
        resolved.tree = PathTree::kBefore;
        depth = m_Before.partKeys.size();
    }
    if (resolved.tree != PathTree::kNeither) {
        resolved.path = Join(file.path.parts, depth);
        resolved.key = Join(file.partKeys, depth);
        resolved.relativeName = relativeName;
    }
    return resolved;
}

std::optional<std::string> FileBelowFolder(std::string_view utf8Folder, std::string_view utf8FileName) {
    std::string name(utf8FileName);
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    // A namespace prefix is read through only to a drive or a share; anything else behind it is a
    // device or an object of the system, never a file of the folder.
    if (name.compare(0, 4, "\\\\?\\") == 0 || name.compare(0, 4, "\\\\.\\") == 0) {
        std::string_view rest = std::string_view(name).substr(4);
        bool drive = rest.size() >= 3 && IsAsciiLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\';
        if (!drive && !StartsWithFolded(rest, "UNC\\")) return std::nullopt;
    } else if (name.compare(0, 4, "\\??\\") == 0) {
        return std::nullopt;
    }
    const PathResolver::Folder folder = Folded(ParseWindowsPath(utf8Folder));
    if (!folder.path.IsAbsolute()) return std::nullopt;

    WindowsPath path = ParseWindowsPath(name);
    switch (path.root) {
        case WindowsPath::Root::kDriveRelative:
            if (folder.path.root != WindowsPath::Root::kDrive || folder.rootKey != FoldCase(path.rootText)) {
                return std::nullopt;
            }
            [[fallthrough]];
        case WindowsPath::Root::kRelative: {
            std::vector<std::string> pieces = folder.path.parts;
            pieces.insert(pieces.end(), path.parts.begin(), path.parts.end());
            path.parts = NormalizeParts(pieces, true);
            path.root = folder.path.root;
            path.rootText = folder.path.rootText;
            break;
        }
        case WindowsPath::Root::kCurrentRoot:
            path.root = folder.path.root;
            path.rootText = folder.path.rootText;
            break;
        case WindowsPath::Root::kDrive:
        case WindowsPath::Root::kUnc:
            break;
    }
    const PathResolver::Folder file = Folded(std::move(path));
    if (!IsBelow(folder, file)) return std::nullopt;
    std::string result(utf8Folder);
    if (result.empty() || (result.back() != '\\' && result.back() != '/')) result += '\\';
    for (std::size_t i = folder.partKeys.size(); i < file.path.parts.size(); ++i) {
        if (!IsPlainFilePart(file.path.parts[i])) return std::nullopt;
        if (i > folder.partKeys.size()) result += '\\';
        result += file.path.parts[i];
    }
    return result;
}
