#include "platform/file.h"

#include "testing/temp_folder.h"

namespace {

class FileTest : public testing_support::TempFolderTest {};

}  // namespace

TEST_F(FileTest, CreateWriteAndAppend) {
    {
        platform::File file = platform::File::Create(PathOf("a.txt"));
        file.Write("one\n");
        file.Flush();
    }
    {
        platform::File file = platform::File::OpenForAppending(PathOf("a.txt"));
        file.Write("two\n");
    }
    platform::File reader = platform::File::OpenForReading(PathOf("a.txt"));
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
    EXPECT_THROW(platform::File::OpenForReading(PathOf("x.txt")), platform::FileError);
    owner.Close();
    EXPECT_EQ(platform::File::OpenForReading(PathOf("x.txt")).ReadAll(), "x");
}

TEST(SystemErrorText, GivesTheSystemsWordsWithoutLineBreak) {
    std::string text = platform::SystemErrorText(2);  // ERROR_FILE_NOT_FOUND
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
}
