/*
 * Tests the folder, path and text functions against real files and folders made by the fixture.
 * The cases cover listing, existence, folder identity and content comparison, with missing paths
 * among them. The last two tests need no files and so do without the fixture.
 */
#include "platform/file_system.h"

#include <atomic>
#include <stdexcept>

#include "testing/temp_folder.h"

namespace {

class FileSystemTest : public testing_support::TempFolderTest {};

}  // namespace

TEST_F(FileSystemTest, ListFolderGivesEntriesWithoutDots) {
    WriteBytes("a.txt", "");
    testing_support::MakeFolder(PathOf("sub"));
    std::vector<platform::FolderEntry> entries = platform::ListFolder(Folder());
    ASSERT_EQ(entries.size(), 2u);
    for (const platform::FolderEntry& entry : entries) {
        // One check covers both entries: true is expected for "sub" and false for "a.txt".
        EXPECT_EQ(entry.isFolder, entry.name == "sub") << entry.name;
    }
    EXPECT_THROW(platform::ListFolder(PathOf("missing\\")), std::runtime_error);
}

TEST_F(FileSystemTest, ExistenceFollowsTheFileSystemsRules) {
    WriteBytes("File.txt", "");
    EXPECT_TRUE(platform::PathExists(PathOf("file.TXT")));
    EXPECT_TRUE(platform::PathExists(Folder()));
    EXPECT_FALSE(platform::PathExists(PathOf("none.txt")));
    EXPECT_TRUE(platform::IsDirectory(Folder()));
    EXPECT_FALSE(platform::IsDirectory(PathOf("File.txt")));
}

TEST_F(FileSystemTest, SameFolderHasOneIdentity) {
    testing_support::MakeFolder(PathOf("sub"));
    auto a = platform::IdentifyFolder(PathOf("sub"));
    // Another spelling of the same folder, with a detour and a final backslash, must reach the
    // same index.
    auto b = platform::IdentifyFolder(PathOf("sub\\..\\sub\\"));
    auto c = platform::IdentifyFolder(Folder());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->index, b->index);
    EXPECT_NE(a->index, c->index);
    EXPECT_FALSE(platform::IdentifyFolder(PathOf("missing")));
}

TEST_F(FileSystemTest, SameContentLooksAtEveryByte) {
    const std::string big(3 << 20, 'x');  // three pieces of the comparison
    std::string lastDiffers = big;
    lastDiffers.back() = 'y';
    WriteBytes("a", big);
    WriteBytes("same", big);
    WriteBytes("last", lastDiffers);
    // One byte shorter, so the size check rejects it before any content is read.
    WriteBytes("short", big.substr(1));
    EXPECT_TRUE(platform::SameContent(PathOf("a"), PathOf("same")));
    EXPECT_FALSE(platform::SameContent(PathOf("a"), PathOf("last")));  // equal sizes, a change after the first MiB
    EXPECT_FALSE(platform::SameContent(PathOf("a"), PathOf("short")));
    EXPECT_FALSE(platform::SameContent(PathOf("a"), PathOf("missing")));
    std::atomic<bool> stop{true};
    // The files are equal, so false can come only from the stop flag.
    EXPECT_FALSE(platform::SameContent(PathOf("a"), PathOf("same"), &stop));  // given up: no answer
}

TEST(AnsiToUtf8, ConvertsCodePage932) {
    // The second byte, 5C, is also the backslash, so the pair must be read as one character. This
    // expects the process to run with ANSI code page 932.
    EXPECT_EQ(platform::AnsiToUtf8("\x95\x5c"), "\xE8\xA1\xA8");  // 表
    EXPECT_EQ(platform::AnsiToUtf8("R&D"), "R&D");
    EXPECT_EQ(platform::AnsiToUtf8(""), "");
}

TEST(ExecutableFolder, EndsWithBackslash) {
    std::string folder = platform::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
}
