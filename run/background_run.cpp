#include "run/background_run.h"

#include <system_error>
#include <utility>

namespace {

// Hands every event on, and remembers whether the end was told.
class EndWatch : public RunObserver {
  public:
    explicit EndWatch(RunObserver& observer) : m_Observer(observer) {}
    void OnRunStarted(std::int32_t pairCount, unsigned threads) override {
        m_Observer.OnRunStarted(pairCount, threads);
    }
    void OnPairStarted(const PairTask& task) override { m_Observer.OnPairStarted(task); }
    void OnPairDone(const PairRecord& record) override { m_Observer.OnPairDone(record); }
    void OnRunEnded(const RunEnd& end) override {
        told = true;
        m_Observer.OnRunEnded(end);
    }
    bool told = false;

  private:
    RunObserver& m_Observer;
};

}  // namespace

BackgroundRun::BackgroundRun(RunPlan plan, std::unique_ptr<PairComparer> comparer, RunObserver& observer,
                             RunControl* control)
    : m_Plan(std::move(plan)),
      m_Comparer(std::move(comparer)),
      m_Observer(observer),
      m_Control(control != nullptr ? *control : m_OwnControl) {
    try {
        m_Thread = StartRunThread([this] {
            // No exception leaves the thread: the run ends failed with its reason, and the outputs
            // are told so unless they have been told of the end already.
            EndWatch watch(m_Observer);
            try {
                m_End = CompareAndUpdate(m_Plan, *m_Comparer, watch, m_Control);
            } catch (const std::exception& error) {
                m_End.kind = RunEnd::Kind::kFailed;
                m_End.failure = RunFailureText(error);
                if (!watch.told) {
                    try {
                        m_Observer.OnRunEnded(m_End);
                    } catch (const std::exception&) {
                        // Told as far as it could be; the end stands as it is.
                    }
                }
            }
        });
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
