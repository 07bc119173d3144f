// A run's comparing and updating on a thread of its own, for a front end that must stay responsive
// (the dialog). The thread belongs to the object: Stop ends the handing out of pairs, and the
// destructor stops and waits for it.
#ifndef HITMAPPER_RUN_BACKGROUND_RUN_H_
#define HITMAPPER_RUN_BACKGROUND_RUN_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "run/run_engine.h"

// What the run compares and the texts its breakpoints get; owned by the run while it goes on.
struct BackgroundRunData {
    FilePairs pairs;
    std::string slnFolder;
    std::string noneFilePath;
    std::vector<BreakpointXMLData> inputBreakpoints;
    NewBreakpointTexts texts;
    TextToUtf8 toUtf8;
    unsigned jobs = 1;
    BreakpointSwitches switches;
    ReadText readText;
};

class BackgroundRun {
  public:
    // Called on the run's thread: after each pair applied, and once at the end (whatever the end).
    using OnProgress = std::function<void(std::int32_t pairsDone, std::int32_t pairCount)>;
    using OnEnd = std::function<void()>;

    BackgroundRun(BackgroundRunData data, std::unique_ptr<PairComparer> comparer, OnProgress onProgress,
                  OnEnd onEnd);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun();

    // No pair is handed out any more; the run ends once the pairs under way are applied. Any thread.
    void Stop() { m_Stop = true; }

    // Waits for the end. Afterwards: the failure text (empty when the run did not fail) and the outcome.
    void Wait();
    const std::string& Failure() const { return m_Failure; }
    RunOutcome& Outcome() { return m_Outcome; }

  private:
    class Progress;
    void Run();

    BackgroundRunData m_Data;
    std::unique_ptr<PairComparer> m_Comparer;
    OnProgress m_OnProgress;
    OnEnd m_OnEnd;
    std::atomic<bool> m_Stop{false};
    std::string m_Failure;
    RunOutcome m_Outcome;
    std::thread m_Thread;
};

#endif  // HITMAPPER_RUN_BACKGROUND_RUN_H_
