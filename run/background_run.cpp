#include "run/background_run.h"

#include <exception>
#include <utility>

class BackgroundRun::Progress : public RunProgress {
  public:
    explicit Progress(const OnProgress& onProgress) : m_OnProgress(onProgress) {}
    void OnPairDone(std::int32_t pairsDone, std::int32_t pairCount) override {
        if (m_OnProgress) m_OnProgress(pairsDone, pairCount);
    }

  private:
    const OnProgress& m_OnProgress;
};

BackgroundRun::BackgroundRun(BackgroundRunData data, std::unique_ptr<PairComparer> comparer, OnProgress onProgress,
                             OnEnd onEnd)
    : m_Data(std::move(data)),
      m_Comparer(std::move(comparer)),
      m_OnProgress(std::move(onProgress)),
      m_OnEnd(std::move(onEnd)),
      m_Thread([this] { Run(); }) {}

BackgroundRun::~BackgroundRun() {
    Stop();
    Wait();
}

void BackgroundRun::Wait() {
    if (m_Thread.joinable()) m_Thread.join();
}

void BackgroundRun::Run() {
    RunPlan plan{m_Data.pairs, m_Data.slnFolder, m_Data.noneFilePath, m_Data.inputBreakpoints, m_Data.texts,
                 m_Data.toUtf8, m_Data.jobs,     m_Data.switches,     m_Data.readText};
    Progress progress(m_OnProgress);
    try {
        m_Outcome = CompareAndUpdate(plan, *m_Comparer, progress, m_Stop);
    } catch (const std::exception& error) {
        m_Failure = error.what();
        if (m_Failure.empty()) m_Failure = "?";
    }
    if (m_OnEnd) m_OnEnd();
}
