// Raw-bytes file on Win32 (ANSI paths). Every failure to open, create, read, write or flush
// throws FileError naming the file and the system's reason; the handle is closed by the destructor.
#ifndef HITMAPPER_PLATFORM_FILE_H_
#define HITMAPPER_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class FileError : public std::runtime_error {
  public:
    // code is the Win32 error code; reason is the system's text for it, in the ANSI code page.
    FileError(std::string path, unsigned long code, std::string reason);

    const std::string& Path() const { return m_Path; }
    unsigned long Code() const { return m_Code; }
    const std::string& Reason() const { return m_Reason; }

  private:
    std::string m_Path;
    unsigned long m_Code;
    std::string m_Reason;
};

// The system's text for a Win32 error code, without the trailing line break.
std::string SystemErrorText(unsigned long code);
// The system's text for the calling thread's last error: for a call that fails without an exception.
std::string LastSystemErrorText();

void WriteFileReplacing(const std::string& path, std::string_view bytes);

class File {
  public:
    // kAll lets others read, write, rename and delete the file while we read it: an editor that
    // saves a file of the tree at that moment must not fail because of us.
    enum class Share { kNone, kRead, kAll };

    // Opens an existing file for reading.
    static File OpenForReading(const std::string& path, Share share = Share::kAll);
    // Creates the file for writing, or empties an existing one; others may not open it meanwhile.
    static File Create(const std::string& path);
    // Opens the file for writing at its end, creating it empty when missing; others may not open it
    // meanwhile. Every write goes to the end.
    static File OpenForAppending(const std::string& path);
    // Opens the file for reading, creating it empty when missing; others may read, write and delete
    // it meanwhile, so that several programs can do this at once.
    static File OpenOrCreateShared(const std::string& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    const std::string& Path() const { return m_Path; }
    std::uint64_t Size() const;
    // Reads up to count bytes; returns how many were read (0 at the end of the file).
    std::size_t Read(void* buffer, std::size_t count);
    // Reads the whole file from its start into one string of exactly its length.
    std::string ReadAll();
    // The same into a string that may already have room, for a file that has not been read or moved
    // in yet.
    void ReadAllInto(std::string& bytes);
    // Writes all bytes or throws.
    void Write(const void* data, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    void SeekToStart();
    void Flush();
    // Closes the file; a second call does nothing.
    void Close();

  private:
    friend void WriteFileReplacing(const std::string& path, const std::function<void(File&)>& write);
    File(std::string path, void* handle) : m_Path(std::move(path)), m_Handle(handle) {}
    [[noreturn]] void Fail() const;

    std::string m_Path;
    void* m_Handle;
};

// Replaces the file's content in one step: the bytes go to a new file in the same folder, which
// then takes the place of the old one. On any failure the old file is left as it was, the new one
// is removed, and FileError names the target path.
void WriteFileReplacing(const std::string& path, std::string_view bytes);
// The same with the bytes written by write, piece by piece, to the new file.
void WriteFileReplacing(const std::string& path, const std::function<void(File&)>& write);
// Throws the FileError that WriteFileReplacing would throw for a folder where no new file can be
// made (a folder that does not exist, or cannot be written); leaves nothing behind.
void CheckReplaceable(const std::string& path);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_FILE_H_
