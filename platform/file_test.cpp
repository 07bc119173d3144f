/*
 * Tests File and WriteFileReplacing on real files, mostly through the sharing rules and the state
 * left after a failure. Handles are closed by scopes or by Close before a file is opened again
 * wherever the first opening shuts others out. The replacement test also uses the fault switches,
 * which are global to the program and so are reset within the test.
 */
#include "platform/file.h"

#include <windows.h>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "testing/temp_folder.h"

namespace {

class FileTest : public testing_support::TempFolderTest {};

}  // namespace

TEST_F(FileTest, CreateWriteAndAppend) {
    {
        // The scope closes the file at its end; while it is open, the append below could not open
        // it.
        platform::File file = platform::File::Create(PathOf("a.txt"));
        file.Write("one\n");
        file.Flush();
    }
    {
        platform::File file = platform::File::OpenForAppending(PathOf("a.txt"));
        file.Write("two\n");
    }
    platform::File reader = platform::File::OpenForReading(PathOf("a.txt"));
    // Four bytes from each write: a total of 8 shows that appending kept the first line.
    EXPECT_EQ(reader.Size(), 8u);
    EXPECT_EQ(reader.ReadAll(), "one\ntwo\n");
    char byte = 0;
    EXPECT_EQ(reader.Read(&byte, 1), 0u);  // ReadAll left the position at the end
}

TEST_F(FileTest, OpenForAppendingCreatesAMissingFileEmpty) {
    platform::File file = platform::File::OpenForAppending(PathOf("new.txt"));
    EXPECT_EQ(file.Size(), 0u);
    file.Close();
    file.Close();
    EXPECT_TRUE(testing_support::FileExists(PathOf("new.txt")));
}

TEST_F(FileTest, NoSharingShutsOthersOut) {
    WriteBytes("x.txt", "x");
    platform::File owner = platform::File::OpenForReading(PathOf("x.txt"), platform::File::Share::kNone);
    // The second opening offers full sharing, yet the first handle's kNone decides.
    EXPECT_THROW(platform::File::OpenForReading(PathOf("x.txt")), platform::FileError);
    owner.Close();
    // The same opening now succeeds, which ties the earlier refusal to the open handle.
    EXPECT_EQ(platform::File::OpenForReading(PathOf("x.txt")).ReadAll(), "x");
}

TEST_F(FileTest, AReaderLetsOthersWriteRenameAndDelete) {
    WriteBytes("x.txt", "x");
    platform::File reader = platform::File::OpenForReading(PathOf("x.txt"));
    // An editor saving the file while Hitmapper reads it.
    HANDLE writer =
        CreateFileA(PathOf("x.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
    // The reader's handle is still open here, so renaming and deleting depend on its sharing
    // delete access.
    EXPECT_TRUE(MoveFileA(PathOf("x.txt").c_str(), PathOf("y.txt").c_str()));
    EXPECT_TRUE(DeleteFileA(PathOf("y.txt").c_str()));
}

TEST_F(FileTest, ReplacingTakesTheOldFilesPlaceOrLeavesItAsItWas) {
    WriteBytes("out.xml", "old content");
    platform::WriteFileReplacing(PathOf("out.xml"), "new content");
    EXPECT_EQ(ReadAll("out.xml"), "new content");

    platform::faults::FailWritesAfter(4);  // the disk fills up part of the way
    try {
        platform::WriteFileReplacing(PathOf("out.xml"), "newer content");
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        // The error has to name the target, not the new file on which the write failed.
        EXPECT_EQ(error.Path(), PathOf("out.xml"));
    }
    // Switched off before the later steps, so that the last check meets only the missing folder.
    platform::faults::Reset();
    EXPECT_EQ(ReadAll("out.xml"), "new content");
    std::vector<platform::FolderEntry> entries = platform::ListFolder(Folder());
    // Stops the test here on a wrong count, so entries[0] is not read from an empty list.
    ASSERT_EQ(entries.size(), 1u);  // nothing half-written is left beside it
    EXPECT_EQ(entries[0].name, "out.xml");

    EXPECT_THROW(platform::WriteFileReplacing(PathOf("missing\\out.xml"), "x"), platform::FileError);
}

TEST(SystemErrorText, GivesTheSystemsWordsWithoutLineBreak) {
    std::string text = platform::SystemErrorText(2);  // ERROR_FILE_NOT_FOUND
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}
