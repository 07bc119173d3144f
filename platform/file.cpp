#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/fault_injection.h"

namespace platform {
namespace {

[[noreturn]] void ThrowFor(const std::string& path, DWORD code) {
    throw FileError(path, code, SystemErrorText(code));
}

}  // namespace

FileError::FileError(std::string path, unsigned long code, std::string reason)
    : std::runtime_error(path + ": " + reason), m_Path(std::move(path)), m_Code(code), m_Reason(std::move(reason)) {}

std::string LastSystemErrorText() {
    return SystemErrorText(GetLastError());
}

std::string SystemErrorText(unsigned long code) {
    char* text = nullptr;
    DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result;
    if (length != 0 && text != nullptr) {
        result.assign(text, length);
        LocalFree(text);
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
            result.pop_back();
        }
    }
    if (result.empty()) {
        result = "error " + std::to_string(code);
    }
    return result;
}

File File::OpenForReading(const std::string& path, Share share) {
    DWORD shareMode = share == Share::kAll    ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                      : share == Share::kRead ? FILE_SHARE_READ
                                              : 0;
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowFor(path, GetLastError());
    }
    return File(path, handle);
}

File File::Create(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowFor(path, GetLastError());
    }
    return File(path, handle);
}

File File::OpenForAppending(const std::string& path) {
    HANDLE handle =
        CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowFor(path, GetLastError());
    }
    return File(path, handle);
}

File File::OpenOrCreateShared(const std::string& path) {
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowFor(path, GetLastError());
    }
    return File(path, handle);
}

File::File(File&& other) noexcept
    : m_Path(std::move(other.m_Path)), m_Handle(std::exchange(other.m_Handle, INVALID_HANDLE_VALUE)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_Path = std::move(other.m_Path);
        m_Handle = std::exchange(other.m_Handle, INVALID_HANDLE_VALUE);
    }
    return *this;
}

File::~File() {
    Close();
}

void File::Fail() const {
    ThrowFor(m_Path, GetLastError());
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_Handle, &size)) {
        Fail();
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t File::Read(void* buffer, std::size_t count) {
    // ReadFile takes 32-bit counts; larger requests are served in pieces.
    std::size_t total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < count) {
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(m_Handle, out + total, piece, &got, nullptr)) {
            Fail();
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}

void File::ReadAllInto(std::string& bytes) {
    bytes.resize(static_cast<std::size_t>(Size()));
    bytes.resize(Read(bytes.data(), bytes.size()));
}

std::string File::ReadAll() {
    SeekToStart();
    std::string bytes(static_cast<std::size_t>(Size()), '\0');
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

void File::Write(const void* data, std::size_t count) {
    const char* in = static_cast<const char*>(data);
    while (count > 0) {
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        DWORD written = 0;
        if (!faults::WriteMayGo(piece)) {
            ThrowFor(m_Path, ERROR_DISK_FULL);
        }
        if (!WriteFile(m_Handle, in, piece, &written, nullptr)) {
            Fail();
        }
        if (written == 0) {
            ThrowFor(m_Path, ERROR_WRITE_FAULT);
        }
        in += written;
        count -= written;
    }
}

void File::SeekToStart() {
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(m_Handle, zero, nullptr, FILE_BEGIN)) {
        Fail();
    }
}

void File::Flush() {
    if (!FlushFileBuffers(m_Handle)) {
        Fail();
    }
}

void File::Close() {
    if (m_Handle != INVALID_HANDLE_VALUE && m_Handle != nullptr) {
        CloseHandle(m_Handle);
        m_Handle = INVALID_HANDLE_VALUE;
    }
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    WriteFileReplacing(path, [&](File& file) { file.Write(bytes); });
}

namespace {

// A new, empty file beside path, for its replacement: its name goes to temporary. Throws FileError
// naming path when the folder takes no new file.
void MakeFileBeside(const std::string& path, char (&temporary)[MAX_PATH + 16]) {
    // The folder part ends at the last backslash that is not the second byte of a two-byte character.
    std::size_t folderEnd = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (path[i] == '\\' || path[i] == '/') {
            folderEnd = i + 1;
        }
    }
    std::string folder = folderEnd == 0 ? std::string(".") : path.substr(0, folderEnd);
    if (GetTempFileNameA(folder.c_str(), "hm", 0, temporary) == 0) {
        ThrowFor(path, GetLastError());
    }
}

}  // namespace

void CheckReplaceable(const std::string& path) {
    char temporary[MAX_PATH + 16];
    MakeFileBeside(path, temporary);
    DeleteFileA(temporary);
}

void WriteFileReplacing(const std::string& path, const std::function<void(File&)>& write) {
    char temporary[MAX_PATH + 16];
    MakeFileBeside(path, temporary);
    try {
        File file(temporary,
                  CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.m_Handle == INVALID_HANDLE_VALUE) {
            ThrowFor(path, GetLastError());
        }
        write(file);
        // On the disk before it takes the old file's place, so that a crash never leaves a short file.
        file.Flush();
        file.Close();
        if (!MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ThrowFor(path, GetLastError());
        }
    } catch (const FileError& error) {
        DeleteFileA(temporary);
        throw FileError(path, error.Code(), error.Reason());
    }
}

}  // namespace platform
