// libFuzzer target for reading the file names of input breakpoints: any name must resolve without a
// fault, a name resolved into a tree must lie below that tree's folder (its path climbs nowhere and
// names that tree again when put under the folder), and folding letters twice folds nothing more.
// The input: a byte that chooses the run's folders, then the FileName element's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analysis/path_forms.h"
#include "text/utf8.h"

namespace {

struct Folders {
    const char* before;
    const char* after;
    const char* sln;
};

const Folders kFolders[] = {
    {"C:\\work\\old\\", "C:\\work\\new\\", "C:\\work\\new\\"},
    {"C:\\s\\old", "C:\\s\\new", "C:\\s"},
    {"C:\\s", "C:\\s\\new", "C:\\s\\new\\sln"},
    {"", "D:/tree/after", "D:/tree/after/sln"},
    {"\\\\server\\share\\old", "\\\\server\\share\\new", "\\\\server\\share\\new"},
    {"C:\\same", "C:\\same", "C:\\same"},
    {"C:\\\xE8\xA1\xA8\\old", "C:\\\xE8\xA1\xA8\\new", "C:\\\xE8\xA1\xA8"},
    {"\\\\?\\C:\\work\\old", "\\\\.\\C:\\work\\new", "C:\\work"},
};

// Code page 932 bytes as UTF-8 for the names the fuzzer makes up: a character per pair of bytes,
// so that a 0x5C second byte is never read as a separator afterwards.
std::string FromCp932(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "\xE3\x82\xBD";  // one character for the whole pair
            if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < text.size()) ++i;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Folders& folders = kFolders[data[0] % (sizeof kFolders / sizeof kFolders[0])];
    std::string_view element(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string name = FileNameText(element, FromCp932);
    if (!text::IsValidUtf8(name) && text::IsValidUtf8(element)) std::abort();
    const std::string folded = FoldCase(name);
    if (FoldCase(folded) != folded) std::abort();

    PathResolver resolver(folders.before, folders.after, folders.sln);
    ResolvedPath resolved = resolver.Resolve(name);
    if (resolved.tree == PathTree::kNeither) {
        if (!resolved.path.empty() || !resolved.key.empty()) std::abort();
        return 0;
    }
    // Below the folder: parts that are neither empty, "." nor "..", and no root.
    if (resolved.path.empty()) std::abort();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= resolved.path.size(); ++i) {
        if (i < resolved.path.size() && resolved.path[i] != '\\') continue;
        std::string_view part(resolved.path.data() + start, i - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string_view::npos) std::abort();
        start = i + 1;
    }
    // No file of a tree has a ':' in its name, so the run's path of a file never reads as a drive.
    if (resolved.path.find(':') == std::string::npos && resolved.key != RelativePathKey(resolved.path)) std::abort();
    // The same file named by its full path under the folder of its tree.
    std::string folder = resolved.tree == PathTree::kBefore ? folders.before : folders.after;
    ResolvedPath again = resolver.Resolve(folder + "\\" + resolved.path);
    if (again.key != resolved.key) std::abort();
    // Nested folders: the same file may be named through the longer one, never outside both.
    if (again.tree == PathTree::kNeither) std::abort();
    return 0;
}
