/*
 * Runs the comparer for one pair at a time on a thread of its own. HandOver leaves a job in m_Job,
 * and a kWorkerNextPair message makes WorkerLoop pass it to StartPair, which reports equal files
 * at once or starts the process the loop then waits on. Requests from other threads are stored
 * under m_Lock and signalled with m_Wake, while results go back through m_Reports and a posted
 * message. Start has to succeed before messages are posted to the thread.
 */
#include "run/comparer_worker.h"

#include <windows.h>

#include <utility>

#include "platform/file_system.h"
#include "protocol/messages.h"
#include "run/run_log.h"

ComparerWorker::ComparerWorker(void* mainWindow, unsigned reportMessage)
    : m_MainWindow(mainWindow), m_ReportMessage(reportMessage) {}

ComparerWorker::~ComparerWorker() {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Quit = true;
        // Breaks off a content check under way, so the thread gets back to its loop and sees
        // m_Quit.
        m_Cancel = true;
    }
    m_Wake.Set();
    m_Thread.Join();
}

bool ComparerWorker::Start() {
    if (!m_Thread.Start(ThreadFunc, this, 1024)) return false;
    // A thread message posted before the thread has a queue would be lost.
    WaitForSingleObject(m_Ready.Handle(), INFINITE);
    return true;
}

unsigned long __stdcall ComparerWorker::ThreadFunc(void* worker) {
    static_cast<ComparerWorker*>(worker)->WorkerLoop();
    return 0;
}

// There is a single slot: a job handed over before the last one was taken replaces it.
void ComparerWorker::HandOver(PairJob job) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Job = std::move(job);
}

void ComparerWorker::EndRun(std::uint32_t run) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // The number only grows: after EndRun(5), a late EndRun(3) leaves 5 in place.
        if (run > m_EndedRun) m_EndedRun = run;
        m_Cancel = true;
    }
    m_Wake.Set();
}

void ComparerWorker::StopNow(std::uint32_t run, std::int32_t pair) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_StopRun = run;
        m_StopPair = pair;
    }
    m_Wake.Set();
}

std::vector<WorkerReport> ComparerWorker::TakeReports() {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::vector<WorkerReport> reports(m_Reports.begin(), m_Reports.end());
    m_Reports.clear();
    return reports;
}

void ComparerWorker::Report(const WorkerReport& report) {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Reports.push_back(report);
    }
    // One TakeReports call may collect several reports, so a later message can find the list
    // empty.
    PostMessageA(static_cast<HWND>(m_MainWindow), m_ReportMessage, 0, 0);
}

// lastRun is inclusive: with comparers of runs 3 and 4 held, 3 ends just the first, and UINT32_MAX
// ends all.
void ComparerWorker::EndComparersOf(std::uint32_t lastRun) {
    if (m_Current.process.Handle() != nullptr && m_Current.run <= lastRun) {
        m_Current.process.Terminate();
        m_Current = Running();
    }
    for (auto it = m_Lingering.begin(); it != m_Lingering.end();) {
        if (it->run <= lastRun) {
            it->process.Terminate();
            it = m_Lingering.erase(it);
        } else {
            ++it;
        }
    }
}

void ComparerWorker::ApplyRequests(std::unique_lock<std::mutex>& lock) {
    // The requests are copied and the lock released, because Report locks m_Lock itself and a
    // std::mutex cannot be locked twice by one thread. A stop request is used up here; m_EndedRun
    // stays, since it also bars later jobs.
    std::uint32_t endedRun = m_EndedRun;
    bool quit = m_Quit;
    std::uint32_t stopRun = std::exchange(m_StopRun, 0);
    std::int32_t stopPair = std::exchange(m_StopPair, 0);
    lock.unlock();
    EndComparersOf(quit ? UINT32_MAX : endedRun);
    // The pair may have finished since the request was made, so both run and pair must match. Run
    // 0 means no request.
    if (stopRun != 0 && m_Current.process.Handle() != nullptr && m_Current.run == stopRun &&
        m_Current.pair == stopPair) {
        m_Current.process.Terminate();
        Report({stopRun, stopPair, WorkerReport::Kind::kStopped, 0});
        m_Current = Running();
    }
    lock.lock();
}

void ComparerWorker::WorkerLoop() {
    MSG message;
    PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the thread's queue
    m_Ready.Set();
    for (;;) {
        HANDLE handles[2] = {m_Wake.Handle(), m_Current.process.Handle()};
        // Without a comparer the second handle is null and must not be waited on.
        DWORD count = handles[1] != nullptr ? 2 : 1;
        DWORD woke = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLPOSTMESSAGE);
        if (woke == WAIT_OBJECT_0) {
            // Reset before the requests are read, so one that arrives during the reading wakes the
            // loop again.
            m_Wake.Reset();
            std::unique_lock<std::mutex> lock(m_Lock);
            ApplyRequests(lock);
            if (m_Quit) return;
        }
        if (m_Current.process.Handle() != nullptr && m_Current.process.HasExited()) {
            // Every message the comparer posted is in the main window's queue before this report.
            Report({m_Current.run, m_Current.pair, WorkerReport::Kind::kExited, m_Current.process.ExitCode()});
            m_Current = Running();
        }
        // Comparers that completed and then lingered are let go once they end by themselves.
        for (auto it = m_Lingering.begin(); it != m_Lingering.end();) {
            it = it->process.HasExited() ? m_Lingering.erase(it) : it + 1;
        }
        // The queue is emptied completely, because the wait does not return for messages that an
        // earlier look left behind.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT || message.message == kWorkerQuit) {
                EndComparersOf(UINT32_MAX);
                return;
            }
            if (message.message != kWorkerNextPair) continue;
            PairJob job;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                job = m_Job;
                if (job.run <= m_EndedRun || m_Quit) continue;  // its run is over: start nothing
                // EndRun leaves the flag set. Clearing it under the lock, after the check of the
                // run, keeps a cancel meant for this job from being lost.
                m_Cancel = false;
            }
            // A new pair is handed out only after the previous one completed: a comparer still
            // running now has said all it had to say and is ended with its run.
            if (m_Current.process.Handle() != nullptr) {
                m_Lingering.push_back(std::move(m_Current));
                m_Current = Running();
            }
            StartPair(job);
        }
    }
}

void ComparerWorker::StartPair(const PairJob& job) {
    PostAndLog(job.statusWindow, kStatusPairStarted, static_cast<std::uintptr_t>(job.pair),
               "->m_StatusDialog WM_APP + 3");
    // A knownContent of 1 or 2 settles the matter without reading the files.
    bool same = job.knownContent == 1 ||
                (job.knownContent == 0 && platform::SameContent(job.beforeFile, job.afterFile, &m_Cancel));
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (job.run <= m_EndedRun || m_Quit) return;  // ended while the files were read
    }
    if (same) {
        Report({job.run, job.pair, WorkerReport::Kind::kSameContent, 0});
        return;
    }
    platform::Process comparer;
    unsigned long error = 0;
    if (!platform::Process::StartHidden(job.program, job.commandLine, comparer, error)) {
        Report({job.run, job.pair, WorkerReport::Kind::kNotStarted, error});
        return;
    }
    // WorkerLoop has emptied m_Current before the call, and its next wait includes this process.
    m_Current.run = job.run;
    m_Current.pair = job.pair;
    m_Current.process = std::move(comparer);
}
