#include "run/run_engine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "analysis/line_shifts.h"
#include "comparer/engine/code_lines.h"
#include "run/ui_texts.h"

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

void RunObservers::OnRunStarted(std::int32_t pairCount, unsigned threads) {
    for (RunObserver* observer : m_Observers) observer->OnRunStarted(pairCount, threads);
}
void RunObservers::OnPairStarted(const PairTask& task) {
    for (RunObserver* observer : m_Observers) observer->OnPairStarted(task);
}
void RunObservers::OnPairDone(const PairRecord& record) {
    for (RunObserver* observer : m_Observers) observer->OnPairDone(record);
}
void RunObservers::OnRunEnded(const RunEnd& end) {
    for (RunObserver* observer : m_Observers) observer->OnRunEnded(end);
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

std::vector<bool> PairsToCompare(const RunPlan& plan) {
    const std::size_t count = plan.pairs.beforeFiles.size();
    std::vector<bool> selected(count, true);
    if (plan.files.empty() && plan.exclude.empty()) return selected;
    for (std::size_t i = 0; i < count; ++i) {
        selected[i] = IsPairSelected(plan.pairs.beforeFiles[i], plan.pairs.afterFiles[i], plan.beforeFolder,
                                     plan.afterFolder, plan.noneFilePath, plan.files, plan.exclude);
    }
    return selected;
}

std::int32_t CountPairsToCompare(const RunPlan& plan) {
    std::vector<bool> selected = PairsToCompare(plan);
    return static_cast<std::int32_t>(std::count(selected.begin(), selected.end(), true));
}

namespace {

std::atomic<int> g_ThreadStartsLeft{-1};

}  // namespace

std::thread StartRunThread(std::function<void()> body) {
    int left = g_ThreadStartsLeft.load();
    while (left >= 0) {
        if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        if (g_ThreadStartsLeft.compare_exchange_weak(left, left - 1)) break;
    }
    return std::thread(std::move(body));
}

void FailRunThreadStartsAfter(int count) {
    g_ThreadStartsLeft = count;
}

namespace {

// A pair's path below a tree's folder; empty for NoneFile.dat or a path outside the folder.
std::string PathBelow(const std::string& folder, const std::string& path, const std::string& noneFilePath) {
    if (path == noneFilePath || folder.empty() || path.compare(0, folder.size(), folder) != 0) return {};
    return path.substr(folder.size());
}

// The after file's code lines in the text the comparison saw: with the code-page option that is the
// text in UTF-8, whose lines are the file's lines; otherwise the bytes as they are.
std::vector<std::uint8_t> CodeLinesOf(const RunPlan& plan, const std::string& afterFile, std::string bytes) {
    comparer::CommentSyntax syntax = comparer::CommentSyntaxForPath(afterFile);
    if (plan.ignoreCodePage && plan.cp932ToUtf8) {
        return comparer::CodeLineFlags(comparer::ToComparableUtf8(bytes, plan.cp932ToUtf8), syntax);
    }
    return comparer::CodeLineFlags(bytes, syntax);
}

// One compared pair's result, written by the thread that compared it and read by the applying one.
struct Slot {
    bool done = false;
    enum class State { kCompared, kFailed, kGivenUp } state = State::kCompared;
    PairComparison comparison;
    std::optional<std::vector<std::uint8_t>> codeLines;
    std::string failure;
};

// Shared by the comparing threads and the applying one. Position p of the queue is the p-th pair
// the run compares (number p + 1).
class PairQueue {
  public:
    PairQueue(const RunPlan& plan, const std::vector<std::size_t>& compared, PairComparer& comparer,
              RunObserver& observer, RunControl& control)
        : m_Plan(plan),
          m_Compared(compared),
          m_Comparer(comparer),
          m_Observer(observer),
          m_Control(control),
          m_Slots(compared.size()) {}

    // Starts up to count threads; false when not even one could be started.
    bool StartThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                ++m_Running;
            }
            try {
                m_Threads.push_back(StartRunThread([this] { Work(); }));
            } catch (const std::system_error&) {
                // Fewer threads compare the same pairs; none at all ends the run.
                std::lock_guard<std::mutex> guard(m_Lock);
                --m_Running;
                break;
            }
        }
        return !m_Threads.empty();
    }
    unsigned Threads() const { return static_cast<unsigned>(m_Threads.size()); }

    // Ends the handing out and waits for the pairs under way.
    void Finish() {
        m_GiveUp = true;
        for (std::thread& thread : m_Threads) thread.join();
        m_Threads.clear();
    }

    // Waits for position p; null when it was never handed out (the run was stopped before it).
    // It waits for a few positions after it as well, so that the threads wake it once per batch of
    // pairs rather than once per pair: a wake-up costs a round trip to the system where threads are
    // emulated, as much as reading a file does.
    Slot* WaitFor(std::size_t p) {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (!m_Slots[p].done) {
            m_WakeFirst = p;
            m_WakeLast = std::min(p + kBatch, m_Slots.size() - 1);
            m_Changed.wait(lock, [&] { return (m_Slots[p].done && m_Slots[m_WakeLast].done) || m_Running == 0; });
            m_WakeFirst = m_WakeLast = kNobody;
        }
        return m_Slots[p].done ? &m_Slots[p] : nullptr;
    }

  private:
    void Work() {
        for (;;) {
            if (m_Control.Stopped() || m_GiveUp) break;
            std::size_t p = m_Next.fetch_add(1);
            if (p >= m_Slots.size()) break;
            std::size_t index = m_Compared[p];
            PairTask task{index, static_cast<std::int32_t>(p + 1), m_Plan.pairs.beforeFiles[index],
                          m_Plan.pairs.afterFiles[index]};
            Slot result;
            try {
                m_Control.SetPairUnderWay(task.number);
                m_Observer.OnPairStarted(task);
                result.comparison = m_Comparer.Compare(task, m_Control);
                result.codeLines = CodeLines(task, result.comparison);
            } catch (const PairGivenUp&) {
                result.state = Slot::State::kGivenUp;
                m_GiveUp = true;
            } catch (const std::exception& error) {
                result.state = Slot::State::kFailed;
                result.failure = error.what();
                m_GiveUp = true;
            }
            m_Control.SetPairUnderWay(0);
            bool wake;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                result.done = true;
                m_Slots[p] = std::move(result);
                wake = p == m_WakeFirst || p == m_WakeLast;
            }
            if (wake) m_Changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            --m_Running;
        }
        m_Changed.notify_all();
    }

    // The after file's code lines, when the switches need them for this pair: the file is read only
    // when the comparer kept no copy of it.
    std::optional<std::vector<std::uint8_t>> CodeLines(const PairTask& task, PairComparison& comparison) {
        if (!m_Plan.switches.codeLinesOnly || comparison.ranges.after.empty() ||
            task.afterFile == m_Plan.noneFilePath ||
            comparer::CommentSyntaxForPath(task.afterFile) == comparer::CommentSyntax::kNone) {
            return std::nullopt;
        }
        std::string bytes;
        if (comparison.afterText) {
            bytes = std::move(*comparison.afterText);
            comparison.afterText.reset();
        } else {
            try {
                bytes = m_Plan.readText(task.afterFile);
            } catch (const std::exception& error) {
                // A file that changed or went away since it was compared fails its pair with the
                // reason, never as something the comparer did.
                char text[4096];
                std::snprintf(text, sizeof text, kPairNotRead, task.beforeFile.c_str(), task.afterFile.c_str(),
                              error.what());
                throw PairFailure(text);
            }
        }
        return CodeLinesOf(m_Plan, task.afterFile, std::move(bytes));
    }

    const RunPlan& m_Plan;
    const std::vector<std::size_t>& m_Compared;
    PairComparer& m_Comparer;
    RunObserver& m_Observer;
    RunControl& m_Control;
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

// Why the input breakpoints that no applied pair took were dropped: their file is gone from the
// after tree (it is a before file only, named as it would be in the after tree), it is in the trees
// but was not compared, or no file has their name.
void CountInputsNotTaken(const RunPlan& plan, const std::vector<std::uint8_t>& taken, InputCounts& counts) {
    std::unordered_map<std::string, bool> deletedOrNot;  // element-text file name: deleted
    for (std::size_t i = 0; i < plan.pairs.afterFiles.size(); ++i) {
        std::string fileName;
        if (plan.pairs.afterFiles[i] != plan.noneFilePath) {
            MakeRelativePath(plan.slnFolder, plan.pairs.afterFiles[i], fileName);
            deletedOrNot.emplace(ToElementText(fileName, plan.toUtf8), false);
        } else {
            std::string below = PathBelow(plan.beforeFolder, plan.pairs.beforeFiles[i], plan.noneFilePath);
            MakeRelativePath(plan.slnFolder, plan.afterFolder + below, fileName);
            deletedOrNot.emplace(ToElementText(fileName, plan.toUtf8), true);
        }
    }
    for (std::size_t i = 0; i < plan.inputBreakpoints.size(); ++i) {
        const BreakpointXMLData& input = plan.inputBreakpoints[i];
        if (taken[i] || input.BreakpointType == kBoundBreakpoint) continue;
        auto found = deletedOrNot.find(std::string(input.TextPosition.FileName));
        if (found == deletedOrNot.end()) {
            ++counts.droppedNotMatched;
        } else if (found->second) {
            ++counts.droppedFileDeleted;
        } else {
            ++counts.droppedNotCompared;
        }
    }
}

// Joins the comparing threads however the applying loop is left.
struct FinishOnExit {
    PairQueue& queue;
    ~FinishOnExit() { queue.Finish(); }
};

}  // namespace

RunEnd CompareAndUpdate(const RunPlan& plan, PairComparer& comparer, RunObserver& observer, RunControl& control) {
    const std::size_t pairCount = plan.pairs.beforeFiles.size();
    const std::vector<bool> selected = PairsToCompare(plan);
    std::vector<std::size_t> compared;
    for (std::size_t i = 0; i < pairCount; ++i) {
        if (selected[i]) compared.push_back(i);
    }

    // Each pair's input breakpoints are those whose file name is the pair's: found once here
    // instead of by a look through every input record per pair. The order within a file stays.
    std::unordered_map<std::string, std::vector<std::size_t>> inputsByFile;
    for (std::size_t i = 0; i < plan.inputBreakpoints.size(); ++i) {
        if (plan.inputBreakpoints[i].BreakpointType == kBoundBreakpoint) continue;
        inputsByFile[plan.inputBreakpoints[i].TextPosition.FileName].push_back(i);
    }
    std::vector<std::uint8_t> inputTaken(plan.inputBreakpoints.size(), 0);

    RunEnd end;
    end.pairCount = static_cast<std::int32_t>(compared.size());
    PairQueue queue(plan, compared, comparer, observer, control);
    {
        FinishOnExit finish{queue};
        if (!queue.StartThreads(std::max(1u, plan.jobs))) {
            end.kind = RunEnd::Kind::kFailed;
            end.failure = kThreadNotStarted;
            observer.OnRunEnded(end);
            return end;
        }
        observer.OnRunStarted(end.pairCount, queue.Threads());

        std::vector<BreakpointXMLData> inputsOfFile;
        std::size_t position = 0;
        for (std::size_t index = 0; index < pairCount; ++index) {
            PairRecord record;
            record.index = index;
            record.beforeFile = plan.pairs.beforeFiles[index];
            record.afterFile = plan.pairs.afterFiles[index];
            record.beforePath = PathBelow(plan.beforeFolder, record.beforeFile, plan.noneFilePath);
            record.afterPath = PathBelow(plan.afterFolder, record.afterFile, plan.noneFilePath);
            MakeRelativePath(plan.slnFolder, record.afterFile, record.fileName);
            if (!selected[index]) {
                record.outcome = PairRecord::Outcome::kLeftOut;
                observer.OnPairDone(record);
                continue;
            }
            record.number = static_cast<std::int32_t>(position + 1);
            Slot* slot = queue.WaitFor(position++);
            if (slot == nullptr) {
                end.kind = RunEnd::Kind::kStopped;
                break;
            }
            if (slot->state != Slot::State::kCompared) {
                if (control.Cancelled()) break;  // a cancelled comparison is no failure of its pair
                bool givenUp = slot->state == Slot::State::kGivenUp;
                record.outcome = givenUp ? PairRecord::Outcome::kGivenUp : PairRecord::Outcome::kFailed;
                record.failure = slot->failure;
                observer.OnPairDone(record);
                end.kind = givenUp ? RunEnd::Kind::kStopped : RunEnd::Kind::kFailed;
                end.failure = slot->failure;
                if (givenUp) {
                    end.givenUpPair = record.number;
                    end.givenUpIndex = index;
                }
                break;
            }

            record.outcome =
                slot->comparison.sameBytes ? PairRecord::Outcome::kSameBytes : PairRecord::Outcome::kCompared;
            record.ranges = std::move(slot->comparison.ranges);
            record.codeLines = std::move(slot->codeLines);
            std::vector<DiffInfo> newRanges;
            if (plan.switches.Any()) {
                newRanges = NewBreakpointRanges(record.ranges.after, record.codeLines ? &*record.codeLines : nullptr,
                                                plan.switches.onePerBlock);
            }
            inputsOfFile.clear();
            auto found = inputsByFile.find(ToElementText(record.fileName, plan.toUtf8));
            if (found != inputsByFile.end()) {
                for (std::size_t input : found->second) {
                    inputsOfFile.push_back(plan.inputBreakpoints[input]);
                    inputTaken[input] = 1;
                }
            }
            record.newBreakpoints = UpdateFileBreakpoints(
                {record.ranges.before, record.ranges.after, record.afterFile, record.fileName, plan.noneFilePath,
                 inputsOfFile, plan.texts, plan.toUtf8, plan.switches.Any() ? &newRanges : nullptr},
                record.breakpoints, &record.newFlags);
            record.movedBreakpoints = static_cast<std::int32_t>(record.breakpoints.size()) - record.newBreakpoints;
            end.inputs.moved += record.movedBreakpoints;
            end.inputs.droppedOnChangedLine += static_cast<std::int32_t>(inputsOfFile.size()) - record.movedBreakpoints;
            ++end.pairsApplied;
            observer.OnPairDone(record);
        }
    }
    if (control.Cancelled()) {
        end.kind = RunEnd::Kind::kCancelled;
        end.failure.clear();
    }
    CountInputsNotTaken(plan, inputTaken, end.inputs);
    observer.OnRunEnded(end);
    return end;
}
