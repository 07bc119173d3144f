/*
 * Makes, fills, reads and removes files and folders for tests, and gives test fixtures a folder of
 * their own. TempFolderTest builds a unique folder before a test and removes it afterwards;
 * WorkingFolderTest also makes it the current directory in between. Paths are in the ANSI code
 * page, so the folder walks step over two-byte characters whose second byte may equal a backslash.
 * Under Wine, links to folders are made, and if need be removed, by programs of the host.
 */
#include "testing/temp_folder.h"

#include <windows.h>

#include <atomic>
#include <functional>

namespace testing_support {

// Creates the folder level by level; results are ignored, since a level that exists already makes
// the call fail harmlessly.
void MakeFolder(const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        // Only the separators outside a two-byte character end a folder name.
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            partial += path[++i];
            continue;
        }
        if (path[i] == '\\' && partial.size() > 3) {
            CreateDirectoryA(partial.c_str(), nullptr);
        }
    }
    CreateDirectoryA(path.c_str(), nullptr);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos) {
        MakeFolder(path.substr(0, slash + 1));
    }
    // Replaces a file that exists and shares it with nobody while it is open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // ASSERT_TRUE leaves only this function, so the handle is closed before it.
    ASSERT_TRUE(ok && written == bytes.size()) << path;
}

std::string ReadAll(const std::string& path) {
    // Sharing for writing lets a file be read while another handle still has it open for writing.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    // Cuts the text to what was really read, which is nothing if the read failed.
    bytes.resize(got);
    return bytes;
}

bool FileExists(const std::string& path) {
    // True for a folder as well as for a file.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// Runs a program of the host (under Wine) and waits until check() holds, at most ten seconds: Wine
// cannot wait on a host process's handle.
bool RunOnHost(std::string command, const std::function<bool()>& check) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // A thousand tries of 10 ms make the ten seconds, on top of the wait on the handle above.
    for (int tries = 0; tries < 1000 && !check(); ++tries) Sleep(10);
    return check();
}

// The host's name of a path, under Wine; empty elsewhere.
std::string HostPath(const std::string& path) {
    using UnixName = char* (*)(const wchar_t*);
    // Only Wine's kernel32.dll exports this function, so a null pointer means Windows itself.
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return {};
    std::wstring wide(path.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // The length counts the closing null character, which is dropped here; a failed conversion
    // gives 0 and an empty name.
    wide.resize(length > 0 ? length - 1 : 0);
    char* name = unixName(wide.c_str());
    std::string result = name != nullptr ? name : "";
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A link made on the host's file system, which Wine cannot remove itself.
void RemoveHostLink(const std::string& link) {
    std::string host = HostPath(link);
    if (host.empty()) return;
    while (!host.empty() && host.back() == '/') host.pop_back();
    // The name has no slash at its end here, as rm would otherwise look at the folder behind the
    // link.
    RunOnHost("/bin/rm -f \"" + host + "\"",
              [&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace

// Empties the folder depth first and then removes it, as Windows removes only empty folders; a
// path that does not exist is left at that.
void RemoveTree(const std::string& path) {
    // A folder named 表 (95 5C) ends in the backslash's byte without ending in a backslash.
    bool endsWithBackslash = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
            endsWithBackslash = false;
        } else {
            endsWithBackslash = path[i] == '\\';
        }
    }
    std::string folder = path;
    if (!endsWithBackslash) {
        folder += '\\';
    }
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = entry.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            std::string full = folder + name;
            // A read-only file cannot be deleted, so its attributes are reset first.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Links to folders are not entered, so what they point to keeps its contents.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveTree(full);
            } else if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                // Removes the link itself, with the host's help only when both Windows calls fail.
                if (!RemoveDirectoryA(full.c_str()) && !DeleteFileA(full.c_str())) RemoveHostLink(full);
            } else {
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(find, &entry));
        // An open search handle would keep the folder from being removed below.
        FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
}

// A non-empty host name means Wine, where the host's ln makes the link; elsewhere Windows makes a
// symbolic link.
bool MakeFolderLink(const std::string& link, const std::string& target) {
    std::string hostTarget = HostPath(target);
    if (!hostTarget.empty()) {
        std::string linkParent = link.substr(0, link.find_last_of('\\'));
        std::string command = "/bin/ln -s \"" + hostTarget + "\" \"" + HostPath(linkParent) + "/" +
                              link.substr(link.find_last_of('\\') + 1) + "\"";
        return RunOnHost(command, [&] { return GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES; });
    }
    return CreateSymbolicLinkA(link.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
}

void TempFolderTest::SetUp() {
    static std::atomic<int> counter{0};
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Process numbers come round again under Wine: the tick count keeps a folder of an earlier run
    // from being taken for this one.
    m_Folder = std::string(temp) + "hm_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(GetTickCount64()) + "_" + std::to_string(counter++) + "\\";
    // The counter gives folders made within one tick different names, such as hm_40_9000_0 and
    // hm_40_9000_1.
    RemoveTree(m_Folder);
    MakeFolder(m_Folder);
}

void TempFolderTest::TearDown() {
    RemoveTree(m_Folder);
}

void WorkingFolderTest::SetUp() {
    // The base class comes first, because it makes the folder that is entered below.
    TempFolderTest::SetUp();
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    m_PreviousFolder = previous;
    SetCurrentDirectoryA(Folder().c_str());
}

void WorkingFolderTest::TearDown() {
    // Goes back before the folder is removed: Windows does not remove a process's current
    // directory.
    SetCurrentDirectoryA(m_PreviousFolder.c_str());
    TempFolderTest::TearDown();
}

FileSetAside::FileSetAside(std::string path) : m_Path(std::move(path)) {
    // Uses m_Path, as path has been moved from by now.
    MoveFileExA(m_Path.c_str(), (m_Path + ".aside").c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Clears away whatever the test left at the path, folder or file, and moves the original back; if
// nothing was set aside, the path ends up empty.
FileSetAside::~FileSetAside() {
    RemoveTree(m_Path);
    DeleteFileA(m_Path.c_str());
    MoveFileExA((m_Path + ".aside").c_str(), m_Path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace testing_support
