// What a run session decides on its run's events, apart from the windows, files and processes that
// carry them: the outputs every front end shares and the order in which they hear of the run, the
// control that reaches the comparing, and how each way a run ends becomes the RunResult a front end
// shows. Window-free; RunSession (run/run_session.h) carries it with the request's checks, the
// reading of the inputs, the comparer and the writing of the file.
#ifndef HITMAPPER_RUN_SESSION_CORE_H_
#define HITMAPPER_RUN_SESSION_CORE_H_

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"
#include "run/background_run.h"
#include "run/run_contract.h"
#include "run/run_engine.h"
#include "run/run_outputs.h"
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

class SessionCore {
  public:
    // hadInputs: the run reads an input file.
    explicit SessionCore(bool hadInputs);
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;
    // Cancels the comparing and waits for it.
    ~SessionCore();

    // The run's one control: the reading of the inputs and the comparing both look at it.
    RunControl& Control() { return m_Control; }
    const RunControl& Control() const { return m_Control; }

    // A display output, told of the run before the standard outputs; kept here. Before the
    // comparing starts.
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
    // The new breakpoints become tracepoints of the run runId. Before the comparing starts.
    void TraceAs(std::string runId, bool onePerBlock) { m_Breakpoints.TraceAs(std::move(runId), onePerBlock); }

    // A run that ends before its comparing: a step whose status is not ok (an I/O error fails the
    // run, anything else refuses it), or a stop while its inputs were read.
    RunResult EndedBeforeComparing(Status status) const;
    RunResult StoppedBeforeComparing() const;

    // Compares the plan with the comparer on a thread of its own. The outputs hear of the run in
    // this order: the display ones, the renames, the breakpoint file's records, the counts, then
    // the end's notice. False when the system gives no thread; nothing runs then.
    bool StartComparing(RunPlan plan, std::unique_ptr<PairComparer> comparer);
    bool Comparing() const { return m_Run != nullptr; }

    // Writes the breakpoint file; throws std::exception when it cannot.
    using WriteOutput =
        std::function<void(const std::vector<BreakpointXMLData>& breakpoints, const std::string& traceRun)>;
    // The text a write that failed is shown with.
    using ErrorText = std::function<std::string(const std::exception& error)>;
    // Waits for the comparing to end, ends the comparer (the comparers that completed and stayed
    // end with it), writes the file through write when the run ended well (finished, or stopped
    // without a cancel) and gives the result, which names outputFile when it was written.
    RunResult Finish(const std::string& outputFile, const WriteOutput& write, const ErrorText& errorText);

  private:
    RunResult Ended(RunResult::Kind kind, Status status) const;

    bool m_HadInputs;
    RunControl m_Control;
    // The outputs: the display ones first, then the standard ones, then the end's notice.
    std::vector<std::unique_ptr<RunObserver>> m_Display;
    RenameList m_Renames;
    BreakpointCollector m_Breakpoints;
    RunTally m_Tally;
    std::function<void()> m_Ended;
    class EndNotice : public RunObserver {
      public:
        explicit EndNotice(SessionCore& core) : m_Core(core) {}
        void OnRunEnded(const RunEnd&) override {
            if (m_Core.m_Ended) m_Core.m_Ended();
        }

      private:
        SessionCore& m_Core;
    } m_EndNotice{*this};
    RunObservers m_Observers;
    // Destroyed first: the comparing ends before anything it tells goes away.
    std::unique_ptr<BackgroundRun> m_Run;
};

#endif  // HITMAPPER_RUN_SESSION_CORE_H_
