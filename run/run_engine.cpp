#include "run/run_engine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "analysis/line_follow.h"
#include "analysis/line_shifts.h"
#include "analysis/path_forms.h"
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
    FollowedBreakpoints followed;  // follow mode: the pair's input breakpoints at their new lines
    std::string failure;
};

// Follow mode: which input breakpoints belong to which pair, by any form of their file names.
struct FollowPlan {
    std::vector<std::vector<std::size_t>> inputsOfPair;  // by pair index, input order
    std::vector<std::size_t> unchanged;                  // inputs of no file of the trees
    std::vector<std::size_t> ofDeletedFiles;             // inputs of a file that is gone
};

FollowPlan MakeFollowPlan(const RunPlan& plan) {
    FollowPlan follow;
    const std::size_t pairCount = plan.pairs.beforeFiles.size();
    follow.inputsOfPair.resize(pairCount);
    PathResolver resolver(plan.toUtf8(plan.beforeFolder), plan.toUtf8(plan.afterFolder), plan.toUtf8(plan.slnFolder));
    std::unordered_map<std::string, std::size_t> byBeforeKey;
    std::unordered_map<std::string, std::size_t> byAfterKey;
    for (std::size_t i = 0; i < pairCount; ++i) {
        std::string before = PathBelow(plan.beforeFolder, plan.pairs.beforeFiles[i], plan.noneFilePath);
        std::string after = PathBelow(plan.afterFolder, plan.pairs.afterFiles[i], plan.noneFilePath);
        if (!before.empty()) byBeforeKey.emplace(RelativePathKey(plan.toUtf8(before)), i);
        if (!after.empty()) byAfterKey.emplace(RelativePathKey(plan.toUtf8(after)), i);
    }
    for (std::size_t i = 0; i < plan.inputBreakpoints.size(); ++i) {
        const BreakpointXMLData& input = plan.inputBreakpoints[i];
        if (input.BreakpointType == kBoundBreakpoint) continue;
        ResolvedPath resolved = resolver.Resolve(FileNameText(input.TextPosition.FileName, plan.cp932ToUtf8));
        if (resolved.tree == PathTree::kNeither) {
            follow.unchanged.push_back(i);
            continue;
        }
        // A path of one tree that the other tree holds names that file too: a name written as the
        // after tree would have it (the file names breakpoints carry) for a file renamed or gone.
        const auto& keys = resolved.tree == PathTree::kAfter ? byAfterKey : byBeforeKey;
        const auto& otherKeys = resolved.tree == PathTree::kAfter ? byBeforeKey : byAfterKey;
        std::optional<std::size_t> pair;
        if (auto found = keys.find(resolved.key); found != keys.end()) {
            pair = found->second;
        } else if (auto other = otherKeys.find(resolved.key); other != otherKeys.end()) {
            pair = other->second;
        }
        if (!pair) {
            follow.unchanged.push_back(i);
        } else if (plan.pairs.afterFiles[*pair] == plan.noneFilePath) {
            follow.ofDeletedFiles.push_back(i);
        } else {
            follow.inputsOfPair[*pair].push_back(i);
        }
    }
    return follow;
}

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
                if (m_Follow != nullptr) result.followed = Follow(task, result.comparison);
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
        LineFollower follower =
            noBefore ? LineFollower({}, {}, afterLines, afterLines)
                     : LineFollower(comparison.ranges.before, comparison.ranges.after, beforeLines, afterLines);
        std::vector<const BreakpointXMLData*> records;
        for (std::size_t input : inputs) records.push_back(&m_Plan.inputBreakpoints[input]);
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

// Follow mode: the pair's followed input breakpoints join its new ones, in line order, new ones
// first on a shared line. None of them is dropped: the user's breakpoint and the new one may share a
// line, and several whose lines are gone share the line where those stood.
void MergeFollowed(FollowedBreakpoints followed, PairRecord& record) {
    std::vector<BreakpointXMLData> merged;
    std::vector<std::uint8_t> flags;
    merged.reserve(record.breakpoints.size() + followed.moved.size());
    // The followed ones come in input order, the order the user set them in: taken by line, input
    // order kept on a shared line.
    std::vector<std::size_t> byLine(followed.moved.size());
    std::iota(byLine.begin(), byLine.end(), std::size_t{0});
    std::stable_sort(byLine.begin(), byLine.end(), [&](std::size_t a, std::size_t b) {
        return LenientInt(followed.moved[a].TextPosition.startLine) <
               LenientInt(followed.moved[b].TextPosition.startLine);
    });
    std::size_t n = 0;
    for (std::size_t f : byLine) {
        std::int32_t line = LenientInt(followed.moved[f].TextPosition.startLine);
        while (n < record.breakpoints.size() && LenientInt(record.breakpoints[n].TextPosition.startLine) <= line) {
            merged.push_back(std::move(record.breakpoints[n]));
            flags.push_back(1);
            ++n;
        }
        merged.push_back(std::move(followed.moved[f]));
        flags.push_back(0);
        if (followed.outcomes[f] == FollowOutcome::kGone) ++record.goneBreakpoints;
    }
    for (; n < record.breakpoints.size(); ++n) {
        merged.push_back(std::move(record.breakpoints[n]));
        flags.push_back(1);
    }
    record.movedBreakpoints = static_cast<std::int32_t>(followed.moved.size());
    record.breakpoints = std::move(merged);
    record.newFlags = std::move(flags);
}

// Follow mode: the input breakpoints no applied pair took are written as they were (their file is in
// neither tree, or was not compared), but those of a file that is gone.
void KeepInputsNotTaken(const RunPlan& plan, const FollowPlan& follow, const std::vector<std::uint8_t>& taken,
                        RunEnd& end) {
    std::vector<std::uint8_t> deleted(plan.inputBreakpoints.size(), 0);
    for (std::size_t input : follow.ofDeletedFiles) deleted[input] = 1;
    for (std::size_t i = 0; i < plan.inputBreakpoints.size(); ++i) {
        const BreakpointXMLData& input = plan.inputBreakpoints[i];
        if (taken[i] || input.BreakpointType == kBoundBreakpoint) continue;
        if (deleted[i]) {
            ++end.inputs.droppedFileDeleted;
        } else {
            end.keptUnchanged.push_back(input);
            ++end.inputs.unchanged;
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

    std::optional<FollowPlan> follow;
    if (plan.follow) follow = MakeFollowPlan(plan);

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
                 inputsOfFile, plan.texts, plan.toUtf8, plan.switches.Any() ? &newRanges : nullptr},
                record.breakpoints, &record.newFlags);
            if (follow) {
                MergeFollowed(std::move(slot->followed), record);
                end.inputs.moved += record.movedBreakpoints - record.goneBreakpoints;
                end.inputs.gone += record.goneBreakpoints;
            } else {
                record.movedBreakpoints = static_cast<std::int32_t>(record.breakpoints.size()) - record.newBreakpoints;
                end.inputs.moved += record.movedBreakpoints;
                end.inputs.droppedOnChangedLine +=
                    static_cast<std::int32_t>(inputsOfFile.size()) - record.movedBreakpoints;
            }
            ++end.pairsApplied;
            observer.OnPairDone(record);
        }
    }
    if (control.Cancelled()) {
        end.kind = RunEnd::Kind::kCancelled;
        end.failure.clear();
    }
    if (follow) {
        KeepInputsNotTaken(plan, *follow, inputTaken, end);
    } else {
        CountInputsNotTaken(plan, inputTaken, end.inputs);
    }
    observer.OnRunEnded(end);
    return end;
}
