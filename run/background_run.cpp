#include "run/background_run.h"

#include <system_error>
#include <utility>

BackgroundRun::BackgroundRun(RunPlan plan, std::unique_ptr<PairComparer> comparer, RunObserver& observer)
    : m_Plan(std::move(plan)), m_Comparer(std::move(comparer)), m_Observer(observer) {
    try {
        m_Thread = StartRunThread([this] { m_End = CompareAndUpdate(m_Plan, *m_Comparer, m_Observer, m_Control); });
    } catch (const std::system_error&) {
        // Started() tells the front end; there is nothing to end.
    }
}

BackgroundRun::~BackgroundRun() {
    m_Control.Cancel();
    Wait();
    // The comparer ends what it still holds (comparers that completed and stayed) with the run.
    m_Comparer.reset();
}

const RunEnd& BackgroundRun::Wait() {
    if (m_Thread.joinable()) {
        m_Thread.join();
        m_Ended = true;
    }
    return m_End;
}
