// One run, whichever front end asks for it: a value built from a complete request, which owns
// everything of the run (its plan, its comparer, its control, its threads, its number and the
// outputs every front end shares) and ends with a RunResult. A front end fills the request from its
// own inputs once, adds only the observers that show the run, and shows the result. What it decides
// on the run's events is SessionCore's (run/session_core.h); this carries it with the request's
// checks, the reading of the inputs, the comparer and the file.
#ifndef HITMAPPER_RUN_RUN_SESSION_H_
#define HITMAPPER_RUN_RUN_SESSION_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "run/pair_comparers.h"
#include "run/run_contract.h"
#include "run/run_request.h"
#include "run/session_core.h"
#include "run/status.h"

class RunSession {
  public:
    // Nothing starts yet. Every session of the process has a number of its own.
    explicit RunSession(RunRequest request);
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    // Cancels whatever is under way and waits for it: nothing of the run outlives the session, and
    // the comparers that completed but stayed end with it.
    ~RunSession();

    std::uint32_t Id() const { return m_Id; }
    // After Check: its folders with the trailing backslashes they got, the solution folder filled in.
    const RunRequest& Request() const { return m_Request; }
    // Stop: the reading of the inputs ends, or no pair is handed out any more; Cancel: nothing is
    // written either.
    RunControl& Control() { return m_Core.Control(); }

    // A display output, told of the run before the standard outputs; the session keeps it. Before
    // the comparing starts.
    template <typename Output, typename... Args>
    Output& AddObserver(Args&&... args) {
        return m_Core.AddObserver<Output>(std::forward<Args>(args)...);
    }
    // Told of each rename as its pair is applied (follow mode).
    void OnRename(std::function<void(const std::string& before, const std::string& after)> tell) {
        m_Core.OnRename(std::move(tell));
    }
    // Told on the run's thread once every output has heard of the end.
    void WhenEnded(std::function<void()> tell) { m_Core.WhenEnded(std::move(tell)); }
    // The comparer program reports to replyWindow (a window handle), whose owner hands what comes
    // to Mailbox(), and readOptions gives the options as each pair is handed out. Without it, each
    // comparing thread has a window of its own and the options are the request's.
    void ReplyTo(std::intptr_t replyWindow, ExternalComparer::ReadOptions readOptions);
    ReplyMailbox& Mailbox() { return m_Mailbox; }

    // The whole run on the caller's thread (the comparing on a thread of the session's).
    RunResult Run();

    // Or step by step. The request's checks (refused), and the output file's folder (an I/O
    // error): nothing has been read yet.
    Status Check();
    // Reads the input file and the trees, on the caller's thread; Stopped() tells a stop.
    Status Load();
    // Or on a thread of the session's, which tells loaded when the reading is over; false when the
    // system gives no thread. FinishLoading waits for that thread and gives Load's status.
    bool StartLoading(std::function<void()> loaded);
    bool Loading() const { return m_LoadThread.joinable(); }
    Status FinishLoading();
    // The reading was stopped (a stop after its last look counts too).
    bool Stopped() const { return m_Inputs.stopped || m_Core.Control().Stopped(); }
    // The plan over what was read; gives the number of pairs to compare.
    std::int32_t MakePlan();
    bool Planned() const { return m_Planned; }
    // Compares on a thread of the session's, with the comparer of the request's mode; false when the
    // system gives no thread.
    bool StartComparing();
    bool Comparing() const { return m_Core.Comparing(); }
    // The comparer program's pair under way (1-based), 0 when none or with the built-in comparison.
    std::int32_t PairUnderWay() const;
    // Waits for the comparing to end, ends the comparers, writes the output file when the run ended
    // well (finished, or stopped without a cancel), and gives the result.
    RunResult Finish();

  private:
    RunRequest m_Request;
    std::uint32_t m_Id;
    RunInputs m_Inputs;
    Status m_LoadStatus;
    RunPlan m_Plan;
    bool m_Planned = false;
    std::intptr_t m_ReplyWindow = 0;
    ExternalComparer::ReadOptions m_ReadOptions;
    ReplyMailbox m_Mailbox;
    // After what the comparer uses: the comparing ends before those go away.
    SessionCore m_Core;
    std::thread m_LoadThread;
};

#endif  // HITMAPPER_RUN_RUN_SESSION_H_
