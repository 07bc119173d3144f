// DuomatchU_Tool.exe as the main dialog sees it: started with a command line, it posts its blocks
// to a window and then the completion.
#include <windows.h>

#include <string>
#include <vector>

#include "comparer/ui_texts.h"
#include "platform/file_system.h"
#include "protocol/messages.h"
#include "testing/temp_folder.h"

namespace {

struct Reply {
    UINT message;
    int first;
    int last;
};

// Global because the window procedure gets no pointer to the fixture. It only grows, so SetUp
// clears it, and a test that runs the comparer twice must clear it in between.
std::vector<Reply> g_Replies;

LRESULT CALLBACK CollectReplies(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= kMainBeforeRange && message <= kMainAdvanceRun) {
        // The comparer widens each 32-bit number to the message parameters with its sign, so
        // cutting back to int restores negative values too.
        g_Replies.push_back({message, static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Stands in for the main dialog: a hidden window that records the posted ranges, with a
// white-space list as its child under the control id the comparer looks up. Run starts the real
// program against it and serves its messages until it exits.
class ComparerTest : public testing_support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = CollectReplies;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ComparerTestTarget";
        // The class stays registered after a test, so later calls in the same process fail and the
        // first registration serves. Only the window's creation is checked.
        RegisterClassA(&windowClass);
        m_Window = CreateWindowA("ComparerTestTarget", "target", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_Window, nullptr);
        // The white-space list of the main dialog, sorted as the dialog's is.
        m_List = CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWN | CBS_SORT, 0, 0, 80, 80, m_Window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWhitespaceListId)),
                               GetModuleHandleA(nullptr), nullptr);
        for (const char* item : {kWhitespaceCompareText, kWhitespaceIgnoreChangeText, kWhitespaceIgnoreAllText}) {
            SendMessageA(m_List, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        g_Replies.clear();
    }

    void TearDown() override {
        // Destroys the list as well, since it is a child of this window.
        DestroyWindow(m_Window);
        TempFolderTest::TearDown();
    }

    // Searches from the top for the whole text. The list sorts its items, so a position has to be
    // asked for and cannot be taken from the order of adding.
    int PositionOf(const char* text) {
        return static_cast<int>(
            SendMessageA(m_List, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
    }

    // Runs the comparer on the given argument text and collects what it posts; returns its exit code.
    DWORD Run(const std::string& arguments) {
        // The program is expected in the test's own folder. The quotes keep a folder name with
        // spaces in one piece.
        std::string command = "\"" + platform::ExecutableFolder() + "DuomatchU_Tool.exe\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            ADD_FAILURE() << "cannot start " << command;
            return 0xFFFFFFFF;
        }
        CloseHandle(process.hThread);
        // Stays the result when the deadline passes before the process ends, so the caller's check
        // of the exit code fails instead of the test hanging.
        DWORD exitCode = STILL_ACTIVE;
        // The comparer asks the list for its item text, so messages are handled while it runs.
        const ULONGLONG deadline = GetTickCount64() + 60000;
        while (GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            // Messages can arrive between the last look at the queue and the exit, so once the
            // process has ended the queue is emptied once more; without that the completion could
            // be missed.
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
                GetExitCodeProcess(process.hProcess, &exitCode);
                break;
            }
            // Sleeps until the process ends, a message comes in or 10 ms have passed, so the loop
            // neither spins nor leaves the comparer waiting for an answer.
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 10, QS_ALLINPUT);
        }
        CloseHandle(process.hProcess);
        return exitCode;
    }

    // The paths are quoted because some tests use folders with a space. The window handle travels
    // as a decimal number, which the comparer turns back into a handle.
    std::string Arguments(const std::string& before, const std::string& after, const std::string& options) {
        return "\"" + before + "\" \"" + after + "\" " + std::to_string(reinterpret_cast<INT_PTR>(m_Window)) + " " +
               options;
    }

    HWND m_Window = nullptr;
    HWND m_List = nullptr;
};

// Each block is four zero-based line numbers: first and last before, first and last after. {1, 2,
// 1, 1} becomes a before message with 1, 2 and an after message with 1, 1; the completion closes
// the list even when there are no blocks.
std::vector<Reply> Expected(std::initializer_list<std::initializer_list<int>> blocks) {
    std::vector<Reply> replies;
    for (const auto& block : blocks) {
        const int* v = block.begin();
        replies.push_back({kMainBeforeRange, v[0], v[1]});
        replies.push_back({kMainAfterRange, v[2], v[3]});
    }
    replies.push_back({kMainAdvanceRun, 0, 0});
    return replies;
}

void ExpectReplies(const std::vector<Reply>& expected) {
    // Leaves this function on a mismatch, so the loop below cannot index past the shorter list.
    ASSERT_EQ(g_Replies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_Replies[i].message, expected[i].message) << i;
        if (expected[i].message != kMainAdvanceRun) {
            EXPECT_EQ(g_Replies[i].first, expected[i].first) << i;
            EXPECT_EQ(g_Replies[i].last, expected[i].last) << i;
        }
    }
}

}  // namespace

TEST_F(ComparerTest, PostsEachBlockThenTheCompletion) {
    WriteBytes("old dir\\a.cpp", "keep\nold 1\nold 2\nkeep\nkeep 2\ngone\n");
    WriteBytes("new dir\\a.cpp", "keep\nnew\nkeep\nkeep 2\nadded\n");
    // Position -1 names no list item, so the comparer does not ask the window for a text.
    EXPECT_EQ(Run(Arguments(PathOf("old dir\\a.cpp"), PathOf("new dir\\a.cpp"), "-1 0 0 0 0 0 0")), 0u);
    ExpectReplies(Expected({{1, 2, 1, 1}, {5, 5, 4, 4}}));
}

TEST_F(ComparerTest, EqualFilesGiveOnlyTheCompletion) {
    WriteBytes("a.txt", "same\n");
    WriteBytes("b.txt", "same\n");
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("b.txt"), "0 0 0 0 0 0 0")), 0u);
    ExpectReplies(Expected({}));
}

TEST_F(ComparerTest, WhiteSpacePositionMeansWhatTheListShowsThere) {
    WriteBytes("a.txt", "a b\n");
    WriteBytes("b.txt", "ab\n");
    std::string files = "\"" + PathOf("a.txt") + "\" \"" + PathOf("b.txt") + "\" ";
    auto options = [](int position) { return std::to_string(position) + " 0 0 0 0 0 0"; };

    // The same pair of files is run with each item's position, so only the text found there can
    // change the outcome.
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("b.txt"), options(PositionOf(kWhitespaceIgnoreAllText)))), 0u);
    ExpectReplies(Expected({}));
    g_Replies.clear();
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("b.txt"), options(PositionOf(kWhitespaceCompareText)))), 0u);
    ExpectReplies(Expected({{0, 0, 0, 0}}));
    g_Replies.clear();
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("b.txt"), options(PositionOf(kWhitespaceIgnoreChangeText)))), 0u);
    ExpectReplies(Expected({{0, 0, 0, 0}}));  // removing the only space is a change of amount
}

TEST_F(ComparerTest, OptionFieldsReachTheComparison) {
    WriteBytes("a.cpp", "Hello; // x\n\nb\n");
    WriteBytes("b.cpp", "hello; // y\nb\n");
    EXPECT_EQ(Run(Arguments(PathOf("a.cpp"), PathOf("b.cpp"), "-1 1 1 0 1 3 1")), 0u);
    ExpectReplies(Expected({{1, 1, 1, 0}}));
}

TEST_F(ComparerTest, TheCodePageFieldComparesCp932AndUtf8AsOneText) {
    // 表示 / ソース in code page 932 (second bytes 0x5C) and in UTF-8 with a byte-order mark.
    WriteBytes("a.cpp", "\x95\x5C\x8E\xA6\r\nx\r\n\x83\x5C\x81\x5B\x83\x58\r\n");
    WriteBytes("b.cpp", "\xEF\xBB\xBF\xE8\xA1\xA8\xE7\xA4\xBA\r\ny\r\n\xE3\x82\xBD\xE3\x83\xBC\xE3\x82\xB9\r\n");
    // The eighth field switches the code-page option on. The second run leaves it out, which is
    // still a valid command line, and then all three lines differ as bytes.
    EXPECT_EQ(Run(Arguments(PathOf("a.cpp"), PathOf("b.cpp"), "1 0 0 0 0 0 0 1")), 0u);
    ExpectReplies(Expected({{1, 1, 1, 1}}));
    g_Replies.clear();
    EXPECT_EQ(Run(Arguments(PathOf("a.cpp"), PathOf("b.cpp"), "1 0 0 0 0 0 0")), 0u);
    ExpectReplies(Expected({{0, 2, 0, 2}}));
}

TEST_F(ComparerTest, UnreadableFileEndsWithoutCompletion) {
    WriteBytes("a.txt", "x\n");
    // Both files are read before anything is posted, so one missing file means no messages at all.
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("missing.txt"), "0 0 0 0 0 0 0")), 3u);
    EXPECT_TRUE(g_Replies.empty());
}

TEST_F(ComparerTest, BadCommandLineEndsWithoutCompletion) {
    WriteBytes("a.txt", "x\n");
    // The file exists, so exit code 2 rather than 3 shows that the fields were refused before any
    // reading.
    EXPECT_EQ(Run(PathOf("a.txt") + " " + PathOf("a.txt") + " 1 2 3"), 2u);
    EXPECT_TRUE(g_Replies.empty());
}

TEST_F(ComparerTest, ManyBlocksAllArriveEvenPastTheQueueLimit) {
    // 12,000 blocks are 24,001 messages, more than a message queue holds at once.
    std::string before, after;
    for (int i = 0; i < 12000; ++i) {
        before += "same " + std::to_string(i) + "\nold " + std::to_string(i) + "\n";
        after += "same " + std::to_string(i) + "\nnew " + std::to_string(i) + "\n";
    }
    WriteBytes("a.txt", before);
    WriteBytes("b.txt", after);
    // The comparer retries a post while the queue is full, so it can finish only because Run keeps
    // taking messages out.
    EXPECT_EQ(Run(Arguments(PathOf("a.txt"), PathOf("b.txt"), "0 0 0 0 0 0 0")), 0u);
    ASSERT_EQ(g_Replies.size(), 24001u);
    EXPECT_EQ(g_Replies[2 * 11999].first, 2 * 11999 + 1);
    EXPECT_EQ(g_Replies.back().message, kMainAdvanceRun);
}
