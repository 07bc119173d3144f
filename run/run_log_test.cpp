/*
 * Drives the run log through its public calls and reads back the real file. The fixture makes a
 * temporary folder the working folder, so that the log's relative name resolves there. Lines are
 * appended by the log's own thread, so each test calls FlushLog between logging and reading.
 */
#include "run/run_log.h"

#include <windows.h>

#include <thread>

#include "run/log_line.h"
#include "testing/temp_folder.h"

namespace {

class RunLogTest : public testing_support::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        GetCurrentDirectoryA(MAX_PATH, m_Previous);
        SetCurrentDirectoryA(Folder().c_str());
    }
    // Leaves the folder first, because Windows does not delete a directory that is a process's
    // current one.
    void TearDown() override {
        SetCurrentDirectoryA(m_Previous);
        TempFolderTest::TearDown();
    }
    char m_Previous[MAX_PATH];
};

// The lines of a log, without their time stamps.
std::vector<std::string> Texts(const std::string& log) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        EXPECT_NE(end, std::string::npos);
        std::string line = log.substr(start, end - start);
        // The fifth character is the slash after a four-digit year; a line with no text after its
        // 24-character stamp yields a space and fails here.
        EXPECT_EQ(line.size() > 24 ? line[4] : ' ', '/') << line;
        texts.push_back(line.size() > 24 ? line.substr(24) : line);
        start = end + 1;
    }
    return texts;
}

}  // namespace

TEST_F(RunLogTest, CreatesTheLogInTheWorkingFolderAndAppends) {
    WriteLog("->StatusDialog WM_APP + 1");
    FlushLog();
    EXPECT_EQ(Texts(ReadAll(kLogFileName)), std::vector<std::string>{"->StatusDialog WM_APP + 1"});
    WriteBytes(kLogFileName, "earlier line\n");
    WriteLog("->ThreadFunc WM_APP + 1");
    FlushLog();
    std::string log = ReadAll(kLogFileName);
    EXPECT_EQ(log.rfind("earlier line\n", 0), 0u);
    EXPECT_EQ(log.find('\r'), std::string::npos);
    // The expected text with its newline is itself 24 characters long; the equal length of the
    // time stamp is a coincidence.
    EXPECT_EQ(log.substr(log.size() - 24), "->ThreadFunc WM_APP + 1\n");
}

TEST_F(RunLogTest, TwoThreadsLoseNoLine) {
    auto write = [](const char* text) {
        for (int i = 0; i < 200; ++i) WriteLog(text);
    };
    std::thread worker(write, "worker");
    write("dialog");
    // Both threads must have queued their lines before FlushLog, which waits only for what is
    // already logged.
    worker.join();
    FlushLog();
    std::vector<std::string> texts = Texts(ReadAll(kLogFileName));
    EXPECT_EQ(texts.size(), 400u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "worker"), 200);
}

TEST_F(RunLogTest, ALineThatCannotBeWrittenIsDroppedAndTheLogGoesOn) {
    testing_support::MakeFolder(PathOf(kLogFileName));  // a folder where the file should be
    WriteLog("lost");
    FlushLog();  // returns: the line is given up, not retried for ever
    EXPECT_NE(GetFileAttributesA(PathOf(kLogFileName).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // The name has to be free again before the next line can create the file.
    RemoveDirectoryA(PathOf(kLogFileName).c_str());
    WriteLog("after");
    FlushLog();
    EXPECT_EQ(Texts(ReadAll(kLogFileName)), std::vector<std::string>{"after"});
}
