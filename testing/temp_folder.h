// Test helpers for anything that touches files: a fresh folder per test, removed with all it holds.
#ifndef HITMAPPER_TESTING_TEMP_FOLDER_H_
#define HITMAPPER_TESTING_TEMP_FOLDER_H_

#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Writes exactly these bytes to the file, creating the folders on the way.
void WriteBytes(const std::string& path, const std::string& bytes);
// The whole content of a file; fails the test when it cannot be read.
std::string ReadAll(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);
void RemoveTree(const std::string& path);
// Makes link a folder link to target. Under Wine, which cannot make links itself, it makes a link
// of the host's file system. False when neither works.
bool MakeFolderLink(const std::string& link, const std::string& target);

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The folder, ending with a backslash.
    const std::string& Folder() const { return m_Folder; }
    std::string PathOf(const std::string& name) const { return m_Folder + name; }
    void WriteBytes(const std::string& name, const std::string& bytes) {
        testing_support::WriteBytes(PathOf(name), bytes);
    }
    std::string ReadAll(const std::string& name) { return testing_support::ReadAll(PathOf(name)); }

  private:
    std::string m_Folder;
};

// A temporary folder that is also the working folder while the test runs.
class WorkingFolderTest : public TempFolderTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    std::string m_PreviousFolder;
};

// Moves a file out of the way for the life of the object and puts it back after, replacing what
// the test left there (a file or a folder).
class FileSetAside {
  public:
    explicit FileSetAside(std::string path);
    FileSetAside(const FileSetAside&) = delete;
    FileSetAside& operator=(const FileSetAside&) = delete;
    ~FileSetAside();

  private:
    std::string m_Path;
};

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_TEMP_FOLDER_H_
