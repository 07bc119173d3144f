/*
 * Wraps Win32 ANSI calls that list, identify and compare folders and files, find where the program
 * keeps its own files, and convert text between code pages. ProgramFilePath ties several together:
 * it takes ExecutableFolder, probes it with CanWriteIn and falls back to UserDataFolder. Folder
 * and file names are joined by plain concatenation, so the folder has to bring its own final
 * backslash. ListFolder reports failure by throwing, while the other functions return an empty
 * optional, false or a fallback. The only shared state is the test folder, guarded by a mutex.
 */
#include "platform/file_system.h"

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "platform/fault_injection.h"
#include "platform/file.h"

namespace platform {
namespace {

// Closes the search however ListFolder is left, its throws included. Copying is deleted because
// two owners would close one handle twice.
class FindHandle {
  public:
    explicit FindHandle(HANDLE handle) : m_Handle(handle) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (m_Handle != INVALID_HANDLE_VALUE) {
            FindClose(m_Handle);
        }
    }
    HANDLE Get() const { return m_Handle; }

  private:
    HANDLE m_Handle;
};

}  // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    // At most a minute: a test that fails before it lets go must not hang the whole test program.
    if (void* hold = faults::ListingHold(folder)) WaitForSingleObject(static_cast<HANDLE>(hold), 60000);
    WIN32_FIND_DATAA entry;
    // "C:\maps\" becomes the pattern "C:\maps\*". Without the backslash, "C:\maps*" would search
    // the parent folder instead.
    FindHandle find(FindFirstFileA((folder + "*").c_str(), &entry));
    if (find.Get() == INVALID_HANDLE_VALUE) {
        throw FolderNotFound(folder);
    }
    std::vector<FolderEntry> entries;
    const bool breaksOff = faults::ListingFails(folder);  // a test's seam, asked once per folder
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") {
            // In a do-while loop this jumps to the condition, so FindNextFileA still moves on.
            continue;
        }
        entries.push_back({std::move(name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                           (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
        if (breaksOff) {
            // Leaves the kind of error a lost network drive would, so the check after the loop
            // takes its failure path.
            SetLastError(ERROR_NETNAME_DELETED);
            break;
        }
    } while (FindNextFileA(find.Get(), &entry));
    // A listing ends only with "no more files"; anything else (a network drive that went away)
    // would leave files out without a word.
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        throw FolderNotFound(folder);
    }
    return entries;
}

// The query needs no read or write access, so the folder is opened with access 0.
std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) {
    // Backup semantics open a folder; the handle reaches the link's target, not the link.
    HANDLE handle = CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok) {
        return std::nullopt;
    }
    // An index is unique only within its volume, so both are kept. The halves join into 64 bits:
    // high 1 and low 2 give 0x100000002.
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool PathExists(const std::string& path) {
    return PathFileExistsA(path.c_str()) != FALSE;
}

bool IsDirectory(const std::string& path) {
    return PathIsDirectoryA(path.c_str()) != FALSE;
}

bool IsFile(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Compares sizes first, then contents piece by piece. False may also mean unreadable or stopped,
// so it does not prove that the files differ.
bool SameContent(const std::string& a, const std::string& b, const std::atomic<bool>* stop) {
    try {
        File fileA = File::OpenForReading(a);
        File fileB = File::OpenForReading(b);
        std::uint64_t left = fileA.Size();
        if (fileB.Size() != left) return false;
        // At most 1 MiB per buffer: a 10-byte file gets 10 bytes, and two empty files skip the
        // loop and count as equal.
        std::string bufferA(static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 20)), '\0');
        std::string bufferB(bufferA.size(), '\0');
        while (left > 0) {
            if (stop != nullptr && stop->load()) return false;
            std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, bufferA.size()));
            // A short read, as when a file shrank after Size(), counts as a difference; otherwise
            // bytes left from the previous piece would be compared.
            if (fileA.Read(bufferA.data(), piece) != piece || fileB.Read(bufferB.data(), piece) != piece ||
                std::memcmp(bufferA.data(), bufferB.data(), piece) != 0) {
                return false;
            }
            left -= piece;
        }
        return true;
    } catch (const FileError&) {
        return false;
    }
}

namespace {

std::mutex g_FolderForTestsLock;
std::string g_FolderForTests;

}  // namespace

void SetExecutableFolderForTests(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_FolderForTestsLock);
    g_FolderForTests = folder;
}

std::string ExecutableFolder() {
    {
        std::lock_guard<std::mutex> guard(g_FolderForTestsLock);
        // The returned copy is made while the lock is still held.
        if (!g_FolderForTests.empty()) return g_FolderForTests;
    }
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit returns the full buffer size, so only a smaller length is
        // complete. The buffer otherwise doubles: 260, 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The last backslash that is not the second byte of a two-byte character ends the folder.
    std::size_t folderEnd = 0;
    // For "C:\a\b.exe" the backslashes at 2 and 4 leave folderEnd at 5, which gives "C:\a\".
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\') {
            folderEnd = i + 1;
        }
    }
    return path.substr(0, folderEnd);
}

bool CanWriteIn(const std::string& folder) {
    char name[64];
    // Process and thread numbers keep probes running at the same time from colliding.
    std::snprintf(name, sizeof name, "~hitmapper-%lu-%lu.tmp", GetCurrentProcessId(), GetCurrentThreadId());
    // CREATE_NEW refuses a name that exists, so no existing file is touched. Closing the handle
    // deletes the probe.
    HANDLE probe = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
    return true;
}

std::string UserDataFolder() {
    char folder[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        // Without a profile folder the temporary folder is the last place a user can always write.
        DWORD length = GetTempPathA(sizeof folder, folder);
        // Zero is a failure, and a length beyond the buffer is the size needed; neither leaves a
        // usable path.
        if (length == 0 || length >= sizeof folder) return ExecutableFolder();
    }
    std::string path = folder;
    // The temporary path already ends with a backslash, the profile path normally does not.
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "Hitmapper\\";
    // The result is not checked, since the call also fails when the folder is already there, the
    // usual case after the first run.
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

std::string ProgramFilePath(const std::string& name) {
    std::string beside = ExecutableFolder();
    return CanWriteIn(beside) ? beside + name : UserDataFolder() + name;
}

namespace {

// Goes through UTF-16, as Win32 has no direct conversion. Each step is called twice, first for the
// length, then for the text. The bytes 95 5C in code page 932 become one wide character, then
// three UTF-8 bytes.
std::string ToUtf8(UINT codePage, std::string_view text) {
    if (text.empty()) {
        return {};
    }
    int wideLength = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::string FullPath(const std::string& path) {
    DWORD length = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::string full(length, '\0');
    // The first length counts the terminating null, this one does not: 5, then 4 for "C:\a". A
    // result that no longer fits, as after a change of working folder, falls back to the input.
    length = GetFullPathNameA(path.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return full;
}

std::string AnsiToUtf8(const std::string& ansi) {
    return ToUtf8(CP_ACP, ansi);
}

std::string Cp932ToUtf8(std::string_view text) {
    return ToUtf8(932, text);
}

// The route of ToUtf8 in reverse. It can lose characters, so converting back may not restore the
// text.
std::string Utf8ToAnsi(std::string_view utf8) {
    if (utf8.empty()) return {};
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

}  // namespace platform
