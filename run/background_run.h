// A run on a thread of its own, so that whoever started it stays responsive (a run session). The
// thread belongs to the object: the destructor cancels the run and waits for it.
#ifndef HITMAPPER_RUN_BACKGROUND_RUN_H_
#define HITMAPPER_RUN_BACKGROUND_RUN_H_

#include <memory>
#include <thread>

#include "run/run_engine.h"

class BackgroundRun {
  public:
    // Starts the run. The observer is told of it on the run's threads and must outlive this object.
    // Started() is false when the system could not create the thread; nothing runs then. control,
    // when given, is the run's control instead of one of its own, and must outlive this object.
    BackgroundRun(RunPlan plan, std::unique_ptr<PairComparer> comparer, RunObserver& observer,
                  RunControl* control = nullptr);
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun();

    bool Started() const { return m_Thread.joinable() || m_Ended; }
    RunControl& Control() { return m_Control; }
    const RunPlan& Plan() const { return m_Plan; }
    // Waits for the end, and gives it.
    const RunEnd& Wait();

  private:
    RunPlan m_Plan;
    std::unique_ptr<PairComparer> m_Comparer;
    RunObserver& m_Observer;
    RunControl m_OwnControl;
    RunControl& m_Control;
    RunEnd m_End;
    bool m_Ended = false;
    std::thread m_Thread;
};

#endif  // HITMAPPER_RUN_BACKGROUND_RUN_H_
