/*
 * Maps files read-only and owns what that takes, and builds identity texts and short paths. OfPath
 * opens the file and leaves the mapping to OfHandle, then takes ownership of the handle; a caller
 * of OfHandle keeps its own. Failures give an object with no bytes instead of an exception. The
 * view returned by Bytes() is valid only while the object holding the mapping lives.
 */
#include "platform/mapped_file.h"

#include <windows.h>

#include <utility>

namespace platform {

namespace {

std::wstring Wide(const std::string& ansi) {
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], size);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int size =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], size, nullptr, nullptr);
    return ansi;
}

}  // namespace

MappedFile MappedFile::OfHandle(void* file) {
    MappedFile mapped;
    LARGE_INTEGER size{};
    // Windows cannot map a file of length zero, so it leaves here with the failures.
    if (file == nullptr || file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size) || size.QuadPart == 0)
        return mapped;
    // Two zero sizes make the mapping as long as the file is now.
    mapped.m_Mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapped.m_Mapping == nullptr) return mapped;
    const void* view = MapViewOfFile(mapped.m_Mapping, FILE_MAP_READ, 0, 0, 0);
    if (view != nullptr) mapped.m_Bytes = std::string_view(static_cast<const char*>(view), size.QuadPart);
    return mapped;
}

MappedFile MappedFile::OfPath(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return MappedFile();
    MappedFile mapped = OfHandle(file);
    // Stored even when mapping failed, so the destructor closes the handle in either case.
    mapped.m_File = file;
    return mapped;
}

// The source is left with nulls and an empty view, so its destructor releases nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_File(std::exchange(other.m_File, nullptr)),
      m_Mapping(std::exchange(other.m_Mapping, nullptr)),
      m_Bytes(std::exchange(other.m_Bytes, {})) {}

// Swapping hands the old mapping to other, which releases it when destroyed, not at this point.
MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    std::swap(m_File, other.m_File);
    std::swap(m_Mapping, other.m_Mapping);
    std::swap(m_Bytes, other.m_Bytes);
    return *this;
}

MappedFile::~MappedFile() {
    // A null data pointer means that no view was mapped.
    if (m_Bytes.data() != nullptr) UnmapViewOfFile(m_Bytes.data());
    if (m_Mapping != nullptr) CloseHandle(m_Mapping);
    if (m_File != nullptr) CloseHandle(m_File);
}

std::string OpenFileIdentity(void* file, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == nullptr || file == INVALID_HANDLE_VALUE || path.empty() ||
        !GetFileInformationByHandle(file, &information))
        return {};
    // Sizes and times are written as high and low 32-bit halves: 5 GiB reads "1:1073741824".
    return path + "\n" + std::to_string(information.nFileSizeHigh) + ":" + std::to_string(information.nFileSizeLow) +
           "\n" + std::to_string(information.ftLastWriteTime.dwHighDateTime) + ":" +
           std::to_string(information.ftLastWriteTime.dwLowDateTime);
}

// The prefix turns off path normalisation, so path should be absolute and use backslashes.
std::string ShortPath(const std::string& path) {
    // The long form of the name goes through the wide call, which takes paths of any length.
    const std::wstring full = L"\\\\?\\" + Wide(path);
    std::wstring shorter(32768, L'\0');
    const DWORD length = GetShortPathNameW(full.c_str(), &shorter[0], static_cast<DWORD>(shorter.size()));
    // A length beyond the buffer is the size needed, not a result.
    if (length == 0 || length >= shorter.size()) return {};
    shorter.resize(length);
    // "\\?\C:\PROGRA~1" becomes "C:\PROGRA~1".
    if (shorter.rfind(L"\\\\?\\", 0) == 0) shorter.erase(0, 4);
    return Narrow(shorter);
}

}  // namespace platform
