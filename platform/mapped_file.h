// A file's bytes mapped read-only into memory, for reading large images without copying them, and
// what tells an open file apart from every other (its path, size and time of change).
#ifndef HITMAPPER_PLATFORM_MAPPED_FILE_H_
#define HITMAPPER_PLATFORM_MAPPED_FILE_H_

#include <string>
#include <string_view>

namespace platform {

class MappedFile {
  public:
    // Maps the file at path, or an open file's handle (kept open by its owner). An empty file, or
    // one that cannot be opened or mapped, gives no bytes.
    static MappedFile OfPath(const std::string& path);
    static MappedFile OfHandle(void* file);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view Bytes() const { return m_Bytes; }

  private:
    MappedFile() = default;
    void* m_File = nullptr;  // ours to close, when opened by path
    void* m_Mapping = nullptr;
    std::string_view m_Bytes;
};

// The path, size and time of last change of an open file as one text; "" when they cannot be read.
std::string OpenFileIdentity(void* file, const std::string& path);

// The short form of a path (each long name as its 8.3 alias); "" when there is none.
std::string ShortPath(const std::string& path);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_MAPPED_FILE_H_
