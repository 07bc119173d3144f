// One run, whichever front end asks for it: a value built from a complete request, which owns
// everything of the run (its plan, its comparer, its control, its threads, its number and the
// outputs every front end shares) and ends with a RunResult. A front end fills the request from its
// own inputs once, adds only the observers that show the run, and shows the result.
#ifndef HITMAPPER_RUN_RUN_SESSION_H_
#define HITMAPPER_RUN_RUN_SESSION_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "run/background_run.h"
#include "run/pair_comparers.h"
#include "run/run_contract.h"
#include "run/run_outputs.h"
#include "run/run_request.h"
#include "run/status.h"

// How a run ended, as a front end shows it.
struct RunResult {
    enum class Kind {
        kWritten,  // the output file was written: the run finished, or was stopped and wrote what it had
        kRefused,  // an input was refused before anything was compared (status says which)
        kStopped,  // stopped while its inputs were read, or cancelled: nothing was written
        kFailed,   // could not go on (status: why; an I/O error for a file that could not be read or written)
    };
    Kind kind = Kind::kFailed;
    Status status;
    bool compared = false;  // the comparing had started
    RunEnd end;             // how the comparing ended, its input breakpoints' counts included
    RunTally counts;        // pairs applied and differing, breakpoints new and moved
    std::size_t breakpointsWritten = 0;
    std::string outputFile;                                    // the file written; empty when none was
    std::string traceRun;                                      // a trace run: the run the file records
    bool hadInputs = false;                                    // the run had an input file
    std::vector<std::pair<std::string, std::string>> renames;  // follow mode: before and after paths
    // A stop that gave up the pair under way: its two files.
    std::string givenUpBeforeFile;
    std::string givenUpAfterFile;
};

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
    RunControl& Control() { return m_Control; }

    // A display output, told of the run before the standard outputs; the session keeps it. Before
    // the comparing starts.
    template <typename Output, typename... Args>
    Output& AddObserver(Args&&... args) {
        auto output = std::make_unique<Output>(std::forward<Args>(args)...);
        Output& added = *output;
        m_Display.push_back(std::move(output));
        return added;
    }
    // Told of each rename as its pair is applied (follow mode).
    void OnRename(std::function<void(const std::string& before, const std::string& after)> tell) {
        m_Renames.onRename = std::move(tell);
    }
    // Told on the run's thread once every output has heard of the end.
    void WhenEnded(std::function<void()> tell) { m_Ended = std::move(tell); }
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
    bool Stopped() const { return m_Inputs.stopped || m_Control.Stopped(); }
    // The plan over what was read; gives the number of pairs to compare.
    std::int32_t MakePlan();
    bool Planned() const { return m_Planned; }
    // Compares on a thread of the session's, with the comparer of the request's mode; false when the
    // system gives no thread.
    bool StartComparing();
    bool Comparing() const { return m_Run != nullptr; }
    // The comparer program's pair under way (1-based), 0 when none or with the built-in comparison.
    std::int32_t PairUnderWay() const;
    // Waits for the comparing to end, ends the comparers, writes the output file when the run ended
    // well (finished, or stopped without a cancel), and gives the result.
    RunResult Finish();

  private:
    RunResult Ended(RunResult::Kind kind, Status status);

    RunRequest m_Request;
    std::uint32_t m_Id;
    RunControl m_Control;
    RunInputs m_Inputs;
    Status m_LoadStatus;
    RunPlan m_Plan;
    bool m_Planned = false;
    std::intptr_t m_ReplyWindow = 0;
    ExternalComparer::ReadOptions m_ReadOptions;
    ReplyMailbox m_Mailbox;
    // The outputs: the display ones first, then the standard ones, then the end's notice.
    std::vector<std::unique_ptr<RunObserver>> m_Display;
    RenameList m_Renames;
    BreakpointCollector m_Breakpoints;
    RunTally m_Tally;
    std::function<void()> m_Ended;
    class EndNotice : public RunObserver {
      public:
        explicit EndNotice(RunSession& session) : m_Session(session) {}
        void OnRunEnded(const RunEnd&) override {
            if (m_Session.m_Ended) m_Session.m_Ended();
        }

      private:
        RunSession& m_Session;
    } m_EndNotice{*this};
    RunObservers m_Observers;
    // Destroyed first: the threads end before anything they use goes away.
    std::thread m_LoadThread;
    std::unique_ptr<BackgroundRun> m_Run;
};

#endif  // HITMAPPER_RUN_RUN_SESSION_H_
