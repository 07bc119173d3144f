// Folders, paths and texts on Win32 (ANSI, code page 932).
#ifndef HITMAPPER_PLATFORM_FILE_SYSTEM_H_
#define HITMAPPER_PLATFORM_FILE_SYSTEM_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A folder that cannot be listed. Its text is "file not found"; Folder() names it.
class FolderNotFound : public std::runtime_error {
  public:
    explicit FolderNotFound(std::string folder) : std::runtime_error("file not found"), m_Folder(std::move(folder)) {}
    const std::string& Folder() const { return m_Folder; }

  private:
    std::string m_Folder;
};

struct FolderEntry {
    std::string name;
    bool isFolder = false;
    bool isLink = false;  // a symbolic link or junction: it may lead back into the tree
};

// The entries of a folder ("." and ".." left out) in the order the file system returns them.
// folder must end with a backslash. Throws FolderNotFound when the folder cannot be opened or its
// listing breaks off before the end.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// What makes a folder the same folder whatever path reaches it, links and junctions included.
struct FolderIdentity {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
};
std::optional<FolderIdentity> IdentifyFolder(const std::string& folder);

// The file system's own existence tests: letter case does not count, a folder also exists.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// True for an existing file that is not a folder.
bool IsFile(const std::string& path);

// True when both files can be read and hold the same bytes. Gives up (false) between pieces once
// *stop is true.
bool SameContent(const std::string& a, const std::string& b, const std::atomic<bool>* stop = nullptr);

// The folder of the running executable, ending with a backslash.
std::string ExecutableFolder();
// Tests only: ExecutableFolder() gives this folder (ending with a backslash) from now on, in place
// of the executable's own: a test program's private copy of the programs. Empty: the executable's
// own again. Set it before any thread asks.
void SetExecutableFolderForTests(const std::string& folder);

// True when a new file can be made in the folder (which ends with a backslash); the probe is gone
// again when this returns.
bool CanWriteIn(const std::string& folder);
// The user's own folder for what the programs keep when they cannot keep it beside themselves
// (%APPDATA%\Hitmapper\), made when missing; ends with a backslash.
std::string UserDataFolder();
// Where a file the program keeps beside itself goes: beside the executable when that folder can be
// written, else in UserDataFolder().
std::string ProgramFilePath(const std::string& name);

// The path made absolute against the working folder, as the system reads it ('.' and '..' applied);
// the path as it is when the system cannot.
std::string FullPath(const std::string& path);

// A text of the ANSI code page as UTF-8.
std::string AnsiToUtf8(const std::string& ansi);
// Code page 932 bytes as UTF-8, whatever the ANSI code page.
std::string Cp932ToUtf8(std::string_view text);
// UTF-8 as a text of the ANSI code page (a character it has no form for becomes '?').
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_FILE_SYSTEM_H_
