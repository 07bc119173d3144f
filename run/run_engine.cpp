#include "run/run_engine.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "analysis/line_shifts.h"
#include "comparer/engine/code_lines.h"

bool MakeRelativePath(const std::string& slnFolder, const std::string& afterPath, std::string& relPath) {
    if (afterPath.compare(0, slnFolder.size(), slnFolder) == 0) {
        relPath = ".\\" + afterPath.substr(slnFolder.size());
        return true;
    }
    relPath.clear();
    return false;
}

PairRanges RangesOf(const std::vector<comparer::Block>& blocks) {
    PairRanges ranges;
    ranges.before.reserve(blocks.size());
    ranges.after.reserve(blocks.size());
    for (const comparer::Block& block : blocks) {
        ranges.before.push_back({block.beforeFirst, block.beforeLast});
        ranges.after.push_back({block.afterFirst, block.afterLast});
    }
    return ranges;
}

std::vector<DiffInfo> NewBreakpointRanges(const std::vector<DiffInfo>& afterRanges,
                                          const std::vector<std::uint8_t>* codeFlags, bool onePerBlock) {
    std::vector<DiffInfo> lines;
    for (const DiffInfo& range : afterRanges) {
        // 64-bit, so that a range ending at the largest line number still ends.
        for (std::int64_t line = range.m_First; line <= range.m_Last; ++line) {
            bool code = codeFlags == nullptr ||
                        (line >= 0 && static_cast<std::uint64_t>(line) < codeFlags->size() && (*codeFlags)[line] != 0);
            if (!code) continue;
            lines.push_back({static_cast<std::int32_t>(line), static_cast<std::int32_t>(line)});
            if (onePerBlock) break;
        }
    }
    return lines;
}

std::vector<DiffInfo> NewBreakpointRangesOf(const std::string& afterFile, const std::string& noneFilePath,
                                            const std::vector<DiffInfo>& afterRanges,
                                            const BreakpointSwitches& switches, const ReadText& readText) {
    comparer::CommentSyntax syntax = comparer::CommentSyntaxForPath(afterFile);
    if (!switches.codeLinesOnly || syntax == comparer::CommentSyntax::kNone || afterRanges.empty() ||
        afterFile == noneFilePath) {
        return NewBreakpointRanges(afterRanges, nullptr, switches.onePerBlock);
    }
    std::vector<std::uint8_t> flags = comparer::CodeLineFlags(readText(afterFile), syntax);
    return NewBreakpointRanges(afterRanges, &flags, switches.onePerBlock);
}

namespace {

// One pair's result, written by the thread that compared it and read by the applying thread.
struct Slot {
    bool done = false;
    bool failed = false;
    PairRanges ranges;
    std::vector<DiffInfo> newBreakpointRanges;  // with the switches on
    std::string failure;
};

// Shared by the comparing threads and the applying one.
class PairQueue {
  public:
    PairQueue(const RunPlan& plan, PairComparer& comparer, const std::atomic<bool>& stop)
        : m_Plan(plan),
          m_Pairs(plan.pairs),
          m_Comparer(comparer),
          m_Stop(stop),
          m_Slots(plan.pairs.beforeFiles.size()) {}

    void StartThreads(unsigned count) {
        m_Running = count;
        for (unsigned i = 0; i < count; ++i) m_Threads.emplace_back([this] { Work(); });
    }

    // Ends the handing out and waits for the pairs under way.
    void Finish() {
        m_GiveUp = true;
        for (std::thread& thread : m_Threads) thread.join();
        m_Threads.clear();
    }

    // Waits for pair index; null when it was never handed out (the run was stopped before it).
    // It waits for a few pairs after it as well, so that the threads wake it once per batch of pairs
    // rather than once per pair: a wake-up costs a round trip to the system where threads are
    // emulated, as many as reading a file does.
    Slot* WaitFor(std::size_t index) {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!m_Slots[index].done) {
            m_WakeFirst = index;
            m_WakeLast = std::min(index + kBatch, m_Slots.size() - 1);
            m_Changed.wait(lock, [&] { return (m_Slots[index].done && m_Slots[m_WakeLast].done) || m_Running == 0; });
            m_WakeFirst = m_WakeLast = kNobody;
        }
        return m_Slots[index].done ? &m_Slots[index] : nullptr;
    }

  private:
    void Work() {
        for (;;) {
            if (m_Stop || m_GiveUp) break;
            std::size_t index = m_Next.fetch_add(1);
            if (index >= m_Slots.size()) break;
            Slot result;
            try {
                if (m_Plan.switches.codeLinesOnly) {
                    std::optional<std::string> afterText;
                    result.ranges = m_Comparer.CompareKeepingAfterText(m_Pairs.beforeFiles[index],
                                                                       m_Pairs.afterFiles[index], afterText);
                    result.newBreakpointRanges = NewRanges(index, result.ranges, afterText);
                } else {
                    result.ranges = m_Comparer.Compare(m_Pairs.beforeFiles[index], m_Pairs.afterFiles[index]);
                    std::optional<std::string> none;
                    if (m_Plan.switches.Any()) result.newBreakpointRanges = NewRanges(index, result.ranges, none);
                }
            } catch (const std::exception& error) {
                result.failed = true;
                result.failure = error.what();
                m_GiveUp = true;
            }
            bool wake;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                result.done = true;
                m_Slots[index] = std::move(result);
                wake = index == m_WakeFirst || index == m_WakeLast;
            }
            if (wake) m_Changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            --m_Running;
        }
        m_Changed.notify_all();
    }

    // afterText: the after file's bytes when the comparer gave them; otherwise they are read.
    std::vector<DiffInfo> NewRanges(std::size_t index, const PairRanges& ranges,
                                    std::optional<std::string>& afterText) {
        ReadText given = [&afterText](const std::string&) { return std::move(*afterText); };
        return NewBreakpointRangesOf(m_Pairs.afterFiles[index], m_Plan.noneFilePath, ranges.after, m_Plan.switches,
                                     afterText ? given : m_Plan.readText);
    }

    const RunPlan& m_Plan;
    const FilePairs& m_Pairs;
    PairComparer& m_Comparer;
    const std::atomic<bool>& m_Stop;
    std::atomic<bool> m_GiveUp{false};
    std::atomic<std::size_t> m_Next{0};
    std::vector<std::thread> m_Threads;

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<Slot> m_Slots;
    unsigned m_Running = 0;
    // The pairs whose end wakes the applying thread (see WaitFor).
    static constexpr std::size_t kBatch = 16;
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    std::size_t m_WakeFirst = kNobody;
    std::size_t m_WakeLast = kNobody;
};

// Joins the comparing threads however the applying loop is left.
struct FinishOnExit {
    PairQueue& queue;
    ~FinishOnExit() { queue.Finish(); }
};

}  // namespace

RunOutcome CompareAndUpdate(const RunPlan& plan, PairComparer& comparer, RunProgress& progress,
                            const std::atomic<bool>& stop) {
    const std::size_t pairCount = plan.pairs.beforeFiles.size();

    // Each pair's input breakpoints are those whose file name is the pair's: found once here
    // instead of by a look through every input record per pair. The order within a file stays.
    std::unordered_map<std::string, std::vector<std::size_t>> inputsByFile;
    for (std::size_t i = 0; i < plan.inputBreakpoints.size(); ++i) {
        inputsByFile[plan.inputBreakpoints[i].TextPosition.FileName].push_back(i);
    }

    RunOutcome outcome;
    PairQueue queue(plan, comparer, stop);
    queue.StartThreads(plan.jobs == 0 ? 1 : plan.jobs);
    FinishOnExit finish{queue};

    std::vector<BreakpointXMLData> inputsOfFile;
    std::string relPath;
    for (std::size_t index = 0; index < pairCount; ++index) {
        Slot* slot = queue.WaitFor(index);
        if (slot == nullptr) {
            outcome.aborted = true;
            break;
        }
        if (slot->failed) throw PairFailure(slot->failure);

        PairRanges ranges = std::move(slot->ranges);

        const std::string& afterFile = plan.pairs.afterFiles[index];
        MakeRelativePath(plan.slnFolder, afterFile, relPath);
        inputsOfFile.clear();
        auto found = inputsByFile.find(ToElementText(relPath, plan.toUtf8));
        if (found != inputsByFile.end()) {
            for (std::size_t input : found->second) inputsOfFile.push_back(plan.inputBreakpoints[input]);
        }
        std::vector<DiffInfo> newRanges = std::move(slot->newBreakpointRanges);
        outcome.newBreakpoints +=
            UpdateFileBreakpoints({ranges.before, ranges.after, afterFile, relPath, plan.noneFilePath, inputsOfFile,
                                   plan.texts, plan.toUtf8, plan.switches.Any() ? &newRanges : nullptr},
                                  outcome.breakpoints);

        ++outcome.pairsApplied;
        if (!ranges.before.empty() || !ranges.after.empty()) ++outcome.differingPairs;
        progress.OnPairDone(outcome.pairsApplied, static_cast<std::int32_t>(pairCount));
    }
    return outcome;
}
