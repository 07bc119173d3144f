#include "run/run_engine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "analysis/follow_accounting.h"
#include "analysis/line_follow.h"
#include "analysis/line_shifts.h"
#include "analysis/path_forms.h"
#include "comparer/engine/code_lines.h"
#include "run/ui_texts.h"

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
    enum class State { kCompared, kFailed, kGivenUp } state = State::kCompared;
    PairComparison comparison;
    std::optional<std::vector<std::uint8_t>> codeLines;
    FollowedBreakpoints followed;  // follow mode: the pair's input breakpoints at their new lines
    std::string failure;
};

// The text of a file as the comparison saw it: in UTF-8 with the code-page option, else its bytes.
std::string ComparedText(const RunPlan& plan, std::string bytes) {
    if (plan.ignoreCodePage && plan.cp932ToUtf8) return comparer::ToComparableUtf8(bytes, plan.cp932ToUtf8);
    return bytes;
}

// Shared by the comparing threads and the applying one. Position p of the queue is the p-th pair
// the run compares (number p + 1).
class PairQueue {
  public:
    PairQueue(const RunPlan& plan, const std::vector<std::size_t>& compared, const FollowPlan* follow,
              PairComparer& comparer, RunObserver& observer, RunControl& control)
        : m_Plan(plan),
          m_Compared(compared),
          m_Follow(follow),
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
    // emulated, as much as reading a file does. The result of position p - 1, applied by now, is let
    // go: the run holds the results of the pairs compared and not yet applied, not of every pair.
    Slot* WaitFor(std::size_t p) {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (p > 0) m_Slots[p - 1].reset();
        if (!m_Slots[p]) {
            m_WakeFirst = p;
            m_WakeLast = std::min(p + kBatch, m_Slots.size() - 1);
            m_Changed.wait(lock, [&] { return (m_Slots[p] && m_Slots[m_WakeLast]) || m_Running == 0; });
            m_WakeFirst = m_WakeLast = kNobody;
        }
        return m_Slots[p].get();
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
            auto result = std::make_unique<Slot>();
            try {
                m_Control.SetPairUnderWay(task.number);
                m_Observer.OnPairStarted(task);
                result->comparison = m_Comparer.Compare(task, m_Control);
                if (m_Follow != nullptr) result->followed = Follow(task, result->comparison);
                result->codeLines = CodeLines(task, result->comparison);
                // Nothing after this needs the text: only the pairs under way hold one, however many
                // compared pairs wait to be applied.
                result->comparison.afterText.reset();
            } catch (const PairGivenUp&) {
                result->state = Slot::State::kGivenUp;
                m_GiveUp = true;
            } catch (const std::exception& error) {
                result->state = Slot::State::kFailed;
                result->failure = error.what();
                m_GiveUp = true;
            }
            m_Control.SetPairUnderWay(0);
            bool wake;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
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

    // A file's bytes; one that cannot be read fails its pair with the reason.
    std::string Read(const PairTask& task, const std::string& path) {
        try {
            return m_Plan.readText(path);
        } catch (const std::exception& error) {
            char text[4096];
            std::snprintf(text, sizeof text, kPairNotRead, task.beforeFile.c_str(), task.afterFile.c_str(),
                          error.what());
            throw PairFailure(text);
        }
    }

    // Follow mode: the pair's input breakpoints through its line alignment, found in the two texts
    // as the comparison saw them. A pair without a before file keeps them on their lines.
    FollowedBreakpoints Follow(const PairTask& task, const PairComparison& comparison) {
        const std::vector<std::size_t>& inputs = m_Follow->inputsOfPair[task.index];
        if (inputs.empty()) return {};
        std::string after =
            ComparedText(m_Plan, comparison.afterText ? *comparison.afterText : Read(task, task.afterFile));
        bool noBefore = task.beforeFile == m_Plan.noneFilePath;
        std::string before =
            comparison.sameBytes || noBefore ? after : ComparedText(m_Plan, Read(task, task.beforeFile));
        std::vector<std::string_view> beforeLines = SplitLineTexts(before);
        std::vector<std::string_view> afterLines = SplitLineTexts(after);
        std::vector<const BreakpointXMLData*> records;
        for (std::size_t input : inputs) records.push_back(&m_Plan.inputBreakpoints[input]);
        LineFollower follower = noBefore ? LineFollower({}, {}, afterLines, afterLines)
                                         : LineFollower(comparison.ranges.before, comparison.ranges.after, beforeLines,
                                                        afterLines, BreakpointLines(records));
        std::string fileName;
        MakeRelativePath(m_Plan.slnFolder, task.afterFile, fileName);
        return FollowInputBreakpoints(records, follower, ToElementText(fileName, m_Plan.toUtf8));
    }

    // The after file's code lines, when the switches need them for this pair: the file is read only
    // when the comparer kept no copy of it.
    std::optional<std::vector<std::uint8_t>> CodeLines(const PairTask& task, PairComparison& comparison) {
        if (!m_Plan.switches.codeLinesOnly || comparison.ranges.after.empty() ||
            task.afterFile == m_Plan.noneFilePath ||
            comparer::CommentSyntaxForPath(task.afterFile) == comparer::CommentSyntax::kNone) {
            return std::nullopt;
        }
        // A file that changed or went away since it was compared fails its pair with the reason,
        // never as something the comparer did.
        std::string bytes;
        if (comparison.afterText) {
            bytes = std::move(*comparison.afterText);
            comparison.afterText.reset();
        } else {
            bytes = Read(task, task.afterFile);
        }
        return CodeLinesOf(m_Plan, task.afterFile, std::move(bytes));
    }

    const RunPlan& m_Plan;
    const std::vector<std::size_t>& m_Compared;
    const FollowPlan* m_Follow;  // null unless in follow mode
    PairComparer& m_Comparer;
    RunObserver& m_Observer;
    RunControl& m_Control;
    std::atomic<bool> m_GiveUp{false};
    std::atomic<std::size_t> m_Next{0};
    std::vector<std::thread> m_Threads;

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::unique_ptr<Slot>> m_Slots;  // null until the pair has been compared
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

    const TreeFolders folders{plan.beforeFolder, plan.afterFolder, plan.slnFolder, plan.noneFilePath};
    std::optional<FollowPlan> follow;
    if (plan.follow) {
        follow = MakeFollowPlan(plan.pairs, folders, plan.inputBreakpoints, plan.toUtf8, plan.cp932ToUtf8);
    }

    RunEnd end;
    end.pairCount = static_cast<std::int32_t>(compared.size());
    PairQueue queue(plan, compared, follow ? &*follow : nullptr, comparer, observer, control);
    {
        FinishOnExit finish{queue};
        if (!queue.StartThreads(std::max(1u, plan.jobs))) {
            end.kind = RunEnd::Kind::kFailed;
            end.failure = kThreadNotStarted;
            observer.OnRunEnded(end);
            return end;
        }
        // What fails while a pair is applied (an output, the file update, an allocation) ends the
        // run as failed, with its reason: nothing may leave the thread that applies the pairs.
        try {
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
                const bool measured = !plan.measuredFilesOnly || record.afterPath.empty() ||
                                      UnmeasuredReason(record.afterPath, plan.files, plan.exclude) == Unmeasured::kNone;
                std::vector<DiffInfo> newRanges;
                if (plan.switches.Any() && measured) {
                    newRanges =
                        NewBreakpointRanges(record.ranges.after, record.codeLines ? &*record.codeLines : nullptr,
                                            plan.switches.onePerBlock);
                }
                inputsOfFile.clear();
                if (follow) {
                    for (std::size_t input : follow->inputsOfPair[index]) inputTaken[input] = 1;
                } else {
                    auto found = inputsByFile.find(ToElementText(record.fileName, plan.toUtf8));
                    if (found != inputsByFile.end()) {
                        for (std::size_t input : found->second) {
                            inputsOfFile.push_back(plan.inputBreakpoints[input]);
                            inputTaken[input] = 1;
                        }
                    }
                }
                record.newBreakpoints = UpdateFileBreakpoints(
                    {record.ranges.before, record.ranges.after, record.afterFile, record.fileName, plan.noneFilePath,
                     inputsOfFile, plan.texts, plan.toUtf8, plan.switches.Any() || !measured ? &newRanges : nullptr},
                    record.breakpoints, &record.newFlags);
                if (follow) {
                    MergedBreakpoints merged = MergeFollowed(std::move(record.breakpoints), std::move(slot->followed));
                    record.breakpoints = std::move(merged.breakpoints);
                    record.newFlags = std::move(merged.newFlags);
                    record.movedBreakpoints = merged.moved;
                    record.goneBreakpoints = merged.gone;
                    end.inputs.moved += record.movedBreakpoints - record.goneBreakpoints;
                    end.inputs.gone += record.goneBreakpoints;
                } else {
                    record.movedBreakpoints =
                        static_cast<std::int32_t>(record.breakpoints.size()) - record.newBreakpoints;
                    end.inputs.moved += record.movedBreakpoints;
                    end.inputs.droppedOnChangedLine +=
                        static_cast<std::int32_t>(inputsOfFile.size()) - record.movedBreakpoints;
                }
                ++end.pairsApplied;
                observer.OnPairDone(record);
            }
        } catch (const std::exception& error) {
            end.kind = RunEnd::Kind::kFailed;
            end.failure = RunFailureText(error);
        }
    }
    if (control.Cancelled()) {
        end.kind = RunEnd::Kind::kCancelled;
        end.failure.clear();
    }
    if (follow) {
        KeptInputs kept = KeepInputsNotTaken(plan.inputBreakpoints, *follow, inputTaken);
        end.inputs.droppedFileDeleted += kept.droppedFileDeleted;
        end.inputs.unchanged += static_cast<std::int32_t>(kept.kept.size());
        end.keptUnchanged = std::move(kept.kept);
    } else {
        NotTakenCounts counts =
            CountInputsNotTaken(plan.pairs, folders, plan.inputBreakpoints, inputTaken, plan.toUtf8);
        end.inputs.droppedFileDeleted += counts.fileDeleted;
        end.inputs.droppedNotCompared += counts.notCompared;
        end.inputs.droppedNotMatched += counts.notMatched;
    }
    observer.OnRunEnded(end);
    return end;
}
