#include "run/run_log.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/file.h"
#include "platform/file_system.h"
#include "run/log_line.h"

namespace {

constexpr int kGatherMilliseconds = 50;

// Lines are stamped and queued by the caller and appended, in queue order, by a thread of their
// own, so that neither the dialog nor the worker waits for the file. Each line still opens, appends
// to and closes the file, in the working folder of the moment the line was logged.
class LogWriter {
  public:
    ~LogWriter() {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Stop = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable()) m_Thread.join();
    }

    // Callers that post a message hold this lock across the post and the logging, so a line
    // logged right after a post always comes before the lines of the post's receiver.
    std::mutex& Lock() { return m_Lock; }

    // With Lock() held.
    void Add(const std::string& logString) {
        SYSTEMTIME sys;
        GetLocalTime(&sys);
        char folder[MAX_PATH * 2];
        DWORD length = GetFullPathNameA(kLogFileName, sizeof folder, folder, nullptr);
        std::string path = length > 0 && length < sizeof folder ? std::string(folder, length) : kLogFileName;
        m_Queue.emplace_back(std::move(path), FormatLogLine({sys.wYear, sys.wMonth, sys.wDay, sys.wHour, sys.wMinute,
                                                             sys.wSecond, sys.wMilliseconds},
                                                            logString));
        if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run(); });
        m_Wake.notify_one();
    }

    void Flush() {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Hurry = true;
        m_Wake.notify_all();
        m_Drained.wait(lock, [this] { return m_Queue.empty() && !m_Writing; });
        m_Hurry = false;
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;) {
            m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
            if (m_Queue.empty()) return;  // stopping, and everything is written
            // Lines that are waiting for the same file go in with one opening of it.
            std::string path = m_Queue.front().first;
            std::string lines;
            while (!m_Queue.empty() && m_Queue.front().first == path) {
                lines += m_Queue.front().second;
                m_Queue.pop_front();
            }
            m_Writing = true;
            lock.unlock();
            try {
                // Closing the file makes the lines visible to every reader; forcing them onto the
                // disk as well would cost more than half of a long run.
                platform::File::OpenForAppending(path).Write(lines);
            } catch (const platform::FileError& error) {
                // The log is a trace for people; a run never fails because of it. A working folder
                // the user cannot write (a program folder, say) sends it to the user's own folder.
                if (error.Code() == ERROR_ACCESS_DENIED || error.Code() == ERROR_WRITE_PROTECT) {
                    try {
                        platform::File::OpenForAppending(platform::UserDataFolder() + kLogFileName).Write(lines);
                    } catch (const platform::FileError&) {
                    }
                }
            }
            lock.lock();
            m_Writing = false;
            if (m_Queue.empty()) m_Drained.notify_all();
            // Let lines gather for a moment: during a long run both threads log for every pair,
            // and a few openings of the file a second load the system less than hundreds.
            m_Wake.wait_for(lock, std::chrono::milliseconds(kGatherMilliseconds), [this] { return m_Stop || m_Hurry; });
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Drained;
    std::deque<std::pair<std::string, std::string>> m_Queue;
    bool m_Writing = false;
    bool m_Stop = false;
    bool m_Hurry = false;  // someone waits in Flush
    std::thread m_Thread;
};

LogWriter& Writer() {
    static LogWriter writer;
    return writer;
}

}  // namespace

void WriteLog(std::string logString) {
    std::lock_guard<std::mutex> guard(Writer().Lock());
    Writer().Add(logString);
}

void FlushLog() {
    Writer().Flush();
}

void PostAndLog(void* window, unsigned message, std::uintptr_t wParam, const std::string& logString,
                std::intptr_t lParam) {
    std::lock_guard<std::mutex> guard(Writer().Lock());
    PostMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    Writer().Add(logString);
}

void PostThreadAndLog(unsigned long thread, unsigned message, const std::string& logString) {
    std::lock_guard<std::mutex> guard(Writer().Lock());
    PostThreadMessageA(thread, message, 0, 0);
    Writer().Add(logString);
}
