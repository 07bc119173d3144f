// The comparison worker: a thread of its own that starts the comparer for one pair at a time and
// watches the process. It reports back only by posting to the main window (a report mailbox read
// with TakeReports), never touches a window's state, and ends every comparer it started: when its
// pair is given up, when its run ends, and when the worker itself is destroyed.
#ifndef HITMAPPER_RUN_COMPARER_WORKER_H_
#define HITMAPPER_RUN_COMPARER_WORKER_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/process.h"

// One pair to compare, handed out by the run coordinator.
struct PairJob {
    std::uint32_t run = 0;
    std::int32_t pair = 0;  // 1-based number in its run
    std::string beforeFile;
    std::string afterFile;
    std::string program;
    std::string commandLine;
    void* statusWindow = nullptr;  // told the pair number as the pair starts
    // What is already known of the two files: 0 nothing, 1 the same bytes, 2 different bytes.
    int knownContent = 0;
};

struct WorkerReport {
    enum class Kind {
        kSameContent,  // the files hold the same bytes: the pair is complete with no block
        kExited,       // the comparer ended; code is its exit code
        kNotStarted,   // the comparer could not be started; code is the system's error
        kStopped,      // the comparer was ended on request before it finished
    };
    std::uint32_t run;
    std::int32_t pair;
    Kind kind;
    unsigned long code;
};

class ComparerWorker {
  public:
    // mainWindow receives reportMessage (wParam and lParam 0) whenever a report is waiting.
    ComparerWorker(void* mainWindow, unsigned reportMessage);
    ComparerWorker(const ComparerWorker&) = delete;
    ComparerWorker& operator=(const ComparerWorker&) = delete;
    // Ends every comparer still running and waits for the thread.
    ~ComparerWorker();

    // Starts the thread and waits until it can take messages. False when it cannot be created.
    bool Start();
    unsigned long ThreadId() const { return m_Thread.Id(); }

    // The job the next kWorkerNextPair message starts (dialog's thread, before posting it).
    void HandOver(PairJob job);
    // Every comparer of the run and of earlier runs is ended and no job of them starts any more.
    // Returns at once; the worker does it before it takes its next message. Any thread.
    void EndRun(std::uint32_t run);
    // Ends the comparer of this pair now, if it is still running; a kStopped report follows.
    void StopNow(std::uint32_t run, std::int32_t pair);
    // The reports posted since the last call, oldest first (dialog's thread).
    std::vector<WorkerReport> TakeReports();

    // The thread's start routine and its loop.
    static unsigned long __stdcall ThreadFunc(void* worker);
    void WorkerLoop();

  private:
    struct Running {
        std::uint32_t run = 0;
        std::int32_t pair = 0;
        platform::Process process;
    };

    void StartPair(const PairJob& job);
    void Report(const WorkerReport& report);
    // With m_Lock held: what EndRun, StopNow and the destructor asked for.
    void ApplyRequests(std::unique_lock<std::mutex>& lock);
    void EndComparersOf(std::uint32_t lastRun);

    void* m_MainWindow;
    unsigned m_ReportMessage;
    platform::Thread m_Thread;
    platform::Event m_Ready;
    platform::Event m_Wake;

    std::mutex m_Lock;
    PairJob m_Job;
    std::deque<WorkerReport> m_Reports;
    std::uint32_t m_EndedRun = 0;  // runs up to this one are over
    std::uint32_t m_StopRun = 0;
    std::int32_t m_StopPair = 0;
    bool m_Quit = false;
    std::atomic<bool> m_Cancel{false};  // stops a content check that is under way

    // Worker thread only: the comparer under way, and those that completed but have not ended.
    Running m_Current;
    std::vector<Running> m_Lingering;
};

#endif  // HITMAPPER_RUN_COMPARER_WORKER_H_
