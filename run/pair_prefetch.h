// Finds out, ahead of the worker and on a thread of its own, which pairs hold two files with the
// same bytes: such a pair needs no comparer, and checking it on the worker's path would slow down
// runs over large trees in which few files changed.
#ifndef HITMAPPER_RUN_PAIR_PREFETCH_H_
#define HITMAPPER_RUN_PAIR_PREFETCH_H_

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class PairPrefetch {
  public:
    // Starts on copies of the run's pair lists.
    PairPrefetch(std::vector<std::string> beforeFiles, std::vector<std::string> afterFiles);
    PairPrefetch(const PairPrefetch&) = delete;
    PairPrefetch& operator=(const PairPrefetch&) = delete;
    // Stops the thread and waits for it; a file being read is given up between two pieces.
    ~PairPrefetch();

    enum class Content { kUnknown, kSame, kDifferent };
    // Any thread.
    Content Known(std::size_t pair) const;

  private:
    void Run();

    std::vector<std::string> m_BeforeFiles;
    std::vector<std::string> m_AfterFiles;
    std::unique_ptr<std::atomic<Content>[]> m_Content;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

#endif  // HITMAPPER_RUN_PAIR_PREFETCH_H_
