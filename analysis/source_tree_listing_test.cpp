/*
 * The tests build small trees on disk, run ListFilesRecursive or MakeFilePairs over them and
 * compare the paths that come back, so the file system's own rules on letter case, attributes and
 * links take part. Entries arrive in the file system's order, so results are sorted or gathered in
 * a set before they are compared. Failures of a listing are provoked with a missing folder or an
 * injected fault and have to reach the caller as exceptions. Tests that need folder links skip
 * themselves where none can be made.
 */
#include "analysis/source_tree_listing.h"

#include <windows.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "testing/temp_folder.h"

namespace {

using Paths = std::vector<std::string>;

// Tests that need a working folder get the fixture's own, given back afterwards.
class SourceTreeListingTest : public testing_support::WorkingFolderTest {
  protected:
    // The injected fault is global to the platform layer, so it is dropped here, where it also
    // happens after a failed assertion has ended a test early. The base class's TearDown has to be
    // called by hand, since this override replaces it.
    void TearDown() override {
        platform::faults::Reset();
        WorkingFolderTest::TearDown();
    }
    // The empty prefix makes the returned paths relative to the folder. EXPECT_TRUE is used
    // because GoogleTest's ASSERT macros need a function returning void.
    Paths List(const std::string& folder) {
        Paths list;
        EXPECT_TRUE(ListFilesRecursive(PathOf(folder), "", list));
        return list;
    }
    // A set forgets order and repeated pairs, so a test that cares about the number of pairs has
    // to check the list sizes itself. The loop counts by beforeFiles and relies on afterFiles
    // being equally long.
    std::set<std::pair<std::string, std::string>> PairSet(const FilePairs& pairs) {
        std::set<std::pair<std::string, std::string>> set;
        for (std::size_t i = 0; i < pairs.beforeFiles.size(); ++i) {
            set.insert({pairs.beforeFiles[i], pairs.afterFiles[i]});
        }
        return set;
    }
};

}  // namespace

TEST_F(SourceTreeListingTest, DepthFirstWithPrefixAndNoFolderEntries) {
    WriteBytes("t\\a.cpp", "");
    WriteBytes("t\\sub\\b.cpp", "");
    WriteBytes("t\\sub\\deep\\d.cpp", "");
    WriteBytes("t\\z.cpp", "");
    testing_support::MakeFolder(PathOf("t\\empty"));

    // The entry already in the list shows that listing appends and never clears: 1 kept entry and
    // 4 files make 5, and the empty folder adds none.
    Paths list = {"kept"};
    ListFilesRecursive(PathOf("t"), "pre\\", list);  // a folder text without its backslash
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], "kept");
    Paths listed(list.begin() + 1, list.end());
    Paths sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Paths{"pre\\a.cpp", "pre\\sub\\b.cpp", "pre\\sub\\deep\\d.cpp", "pre\\z.cpp"}));
    // Everything below sub stands together, where sub stood among its parent's entries.
    auto first =
        std::find_if(listed.begin(), listed.end(), [](const std::string& p) { return p.rfind("pre\\sub\\", 0) == 0; });
    ASSERT_NE(first, listed.end());
    // Two files lie below sub, so both entries counted from the first one must carry its prefix;
    // z.cpp standing between them would bring the count down to 1.
    EXPECT_EQ(std::count_if(first, first + 2, [](const std::string& p) { return p.rfind("pre\\sub\\", 0) == 0; }), 2);
}

TEST_F(SourceTreeListingTest, PairsBothTreesBeforeFilesFirst) {
    WriteBytes("old\\a.cpp", "1");
    WriteBytes("old\\sub\\b.cpp", "2");
    WriteBytes("new\\a.cpp", "1");
    WriteBytes("new\\sub\\c.cpp", "3");
    WriteBytes("new\\only\\x.cpp", "4");
    testing_support::MakeFolder(PathOf("old\\empty"));
    testing_support::MakeFolder(PathOf("new\\empty"));
    std::string none = GetNoneFilePath();

    FilePairs pairs = MakeFilePairs(PathOf("old\\"), PathOf("new\\"));
    // Five files give four pairs, because a.cpp is in both trees and is merged into one path.
    ASSERT_EQ(pairs.beforeFiles.size(), 4u);
    ASSERT_EQ(pairs.afterFiles.size(), 4u);
    EXPECT_EQ(PairSet(pairs), (std::set<std::pair<std::string, std::string>>{
                                  {PathOf("old\\a.cpp"), PathOf("new\\a.cpp")},
                                  {PathOf("old\\sub\\b.cpp"), none},
                                  {none, PathOf("new\\sub\\c.cpp")},
                                  {none, PathOf("new\\only\\x.cpp")},
                              }));
    // The before tree's files come first.
    EXPECT_NE(pairs.beforeFiles[0], none);
    EXPECT_NE(pairs.beforeFiles[1], none);
}

TEST_F(SourceTreeListingTest, HiddenSystemAndCaseVariantFilesFormPairs) {
    WriteBytes("old\\Foo.cpp", "a");
    WriteBytes("new\\foo.cpp", "b");
    WriteBytes("old\\h.cpp", "");
    WriteBytes("new\\h.cpp", "");
    SetFileAttributesA(PathOf("old\\h.cpp").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA(PathOf("new\\h.cpp").c_str(), FILE_ATTRIBUTE_HIDDEN);

    // MergeFileLists compares exactly and keeps both spellings. The spelling missing from a tree's
    // listing is then looked up with IsFile, and the pair carries the spelling asked for, not the
    // one on disk.
    FilePairs pairs = MakeFilePairs(PathOf("old\\"), PathOf("new\\"));
    // Foo.cpp and foo.cpp are two entries, and the file system finds a file on both sides of each.
    EXPECT_EQ(PairSet(pairs), (std::set<std::pair<std::string, std::string>>{
                                  {PathOf("old\\Foo.cpp"), PathOf("new\\Foo.cpp")},
                                  {PathOf("old\\foo.cpp"), PathOf("new\\foo.cpp")},
                                  {PathOf("old\\h.cpp"), PathOf("new\\h.cpp")},
                              }));
}

TEST_F(SourceTreeListingTest, EmptyBeforeFolderPairsEveryAfterFileWithNoneFile) {
    WriteBytes("new\\a.cpp", "");
    WriteBytes("a.cpp", "");  // would be found by a path relative to the working folder
    FilePairs pairs = MakeFilePairs("", PathOf("new\\"));
    EXPECT_EQ(pairs.beforeFiles, (Paths{GetNoneFilePath()}));
    EXPECT_EQ(pairs.afterFiles, (Paths{PathOf("new\\a.cpp")}));
}

TEST_F(SourceTreeListingTest, FolderThatCannotBeListedThrowsFileNotFound) {
    try {
        // With both trees missing, the before tree's exception is the one rethrown, after the
        // other thread has been waited for.
        MakeFilePairs(PathOf("missing\\"), PathOf("missing\\"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "file not found");
    }
}

TEST_F(SourceTreeListingTest, LinkLoopIsListedOnce) {
    WriteBytes("t\\a.cpp", "");
    WriteBytes("t\\sub\\b.cpp", "");
    if (!testing_support::MakeFolderLink(PathOf("t\\sub\\loop"), PathOf("t"))) {
        GTEST_SKIP() << "no folder links here";
    }
    // The link's target has the same identity as t, which is a level of the current walk, so the
    // link is left without listing anything below it.
    Paths listed = List("t\\");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Paths{"a.cpp", "sub\\b.cpp"}));
}

TEST_F(SourceTreeListingTest, LinksAreFollowedAndTheirTargetsListedToo) {
    WriteBytes("t\\b\\f.cpp", "");
    WriteBytes("t\\shared\\s.cpp", "");
    testing_support::MakeFolder(PathOf("t\\libA"));
    testing_support::MakeFolder(PathOf("t\\libB"));
    // Each link's name sorts before its target's, so a link is met before the real folder.
    if (!testing_support::MakeFolderLink(PathOf("t\\a_link"), PathOf("t\\b")) ||
        !testing_support::MakeFolderLink(PathOf("t\\libA\\common"), PathOf("t\\shared")) ||
        !testing_support::MakeFolderLink(PathOf("t\\libB\\common"), PathOf("t\\shared"))) {
        GTEST_SKIP() << "no folder links here";
    }
    // Reaching shared by several ways is no loop: a walk remembers only the folders above the
    // current one, and libA's levels are popped before libB is entered. So s.cpp appears three
    // times, under three paths.
    Paths listed = List("t\\");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed,
              (Paths{"a_link\\f.cpp", "b\\f.cpp", "libA\\common\\s.cpp", "libB\\common\\s.cpp", "shared\\s.cpp"}));
}

TEST_F(SourceTreeListingTest, AListingThatBreaksOffIsAnErrorNotAShortList) {
    WriteBytes("old\\sub\\a.cpp", "");
    WriteBytes("old\\sub\\b.cpp", "");
    WriteBytes("new\\sub\\a.cpp", "");
    // The fault sits one level down in the before tree, so the error has to travel out of the
    // recursion and through the future to the caller.
    platform::faults::FailListingOf("old\\sub\\");
    try {
        MakeFilePairs(PathOf("old\\"), PathOf("new\\"));
        ADD_FAILURE() << "no error";
    } catch (const platform::FolderNotFound& error) {
        EXPECT_EQ(error.Folder(), PathOf("old\\sub\\"));
    }
}

TEST_F(SourceTreeListingTest, AFileOnOneSideAndAFolderOnTheOtherAreNoPair) {
    WriteBytes("old\\x", "a file");
    WriteBytes("new\\x\\a.cpp", "");
    // The merged paths are x and x\a.cpp. On the after side x exists but only as a folder, which
    // IsFile does not accept, so each path has a file on one side only.
    FilePairs pairs = MakeFilePairs(PathOf("old\\"), PathOf("new\\"));
    std::string none = GetNoneFilePath();
    EXPECT_EQ(PairSet(pairs), (std::set<std::pair<std::string, std::string>>{
                                  {PathOf("old\\x"), none},
                                  {none, PathOf("new\\x\\a.cpp")},
                              }));
}

TEST_F(SourceTreeListingTest, FolderNameEndingInTrailByte5CIsListed) {
    // 表 is 0x95 0x5C in code page 932: its second byte is the backslash's.
    WriteBytes("t\\\x95\x5c\\a.cpp", "");
    // The first call meets the folder as an entry below t, the second is given it as the top
    // folder without a separator. There the last byte equals a backslash, yet a real one still has
    // to be added before entry names are joined on.
    EXPECT_EQ(List("t\\"), (Paths{"\x95\x5c\\a.cpp"}));
    EXPECT_EQ(List("t\\\x95\x5c"), (Paths{"a.cpp"}));
}

TEST_F(SourceTreeListingTest, NoneFileLiesBesideTheExecutable) {
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string expected = module;
    // The + 1 keeps the backslash in the folder part. The expectation holds where NoneFile.dat is
    // already there or the executable's folder can be written; otherwise GetNoneFilePath answers
    // with the user's data folder.
    expected = expected.substr(0, expected.find_last_of('\\') + 1) + "NoneFile.dat";
    EXPECT_EQ(GetNoneFilePath(), expected);
}
