// A run on a thread of its own, for a front end that must stay responsive (the dialog). The thread
// belongs to the object: the destructor cancels the run and waits for it.
#ifndef HITMAPPER_RUN_BACKGROUND_RUN_H_
#define HITMAPPER_RUN_BACKGROUND_RUN_H_

#include <memory>
#include <thread>

#include "run/run_engine.h"

class BackgroundRun {
  public:
    // Starts the run. The observer is told of it on the run's threads and must outlive this object.
    // Started() is false when the system could not create the thread; nothing runs then.
    BackgroundRun(RunPlan plan, std::unique_ptr<PairComparer> comparer, RunObserver& observer);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun();

    bool Started() const { return m_Thread.joinable() || m_Ended; }
    RunControl& Control() { return m_Control; }
    // Waits for the end, and gives it.
    const RunEnd& Wait();

  private:
    RunPlan m_Plan;
    std::unique_ptr<PairComparer> m_Comparer;
    RunObserver& m_Observer;
    RunControl m_Control;
    RunEnd m_End;
    bool m_Ended = false;
    std::thread m_Thread;
};

#endif  // HITMAPPER_RUN_BACKGROUND_RUN_H_
