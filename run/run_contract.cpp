/*
 * Converts the engine's blocks into ranges, passes run events to the observers in turn and words
 * the text of a failed run. RunObservers holds plain pointers and owns nothing, so an observer
 * must live until its last event.
 */
#include "run/run_contract.h"

#include <exception>
#include <new>

#include "run/ui_texts.h"

PairRanges RangesOf(const std::vector<comparer::Block>& blocks) {
    PairRanges ranges;
    ranges.before.reserve(blocks.size());
    ranges.after.reserve(blocks.size());
    for (const comparer::Block& block : blocks) {
        // One push on each side per block keeps entry n of both lists on block n.
        ranges.before.push_back({block.beforeFirst, block.beforeLast});
        ranges.after.push_back({block.afterFirst, block.afterLast});
    }
    return ranges;
}

void RunObservers::OnRunStarted(std::int32_t pairCount, unsigned threads) {
    // An exception here skips the observers further down the list, unlike in OnRunEnded.
    for (RunObserver* observer : m_Observers) observer->OnRunStarted(pairCount, threads);
}
void RunObservers::OnPairStarted(const PairTask& task) {
    for (RunObserver* observer : m_Observers) observer->OnPairStarted(task);
}
void RunObservers::OnPairDone(const PairRecord& record) {
    for (RunObserver* observer : m_Observers) observer->OnPairDone(record);
}
void RunObservers::OnRunEnded(const RunEnd& end) {
    // Every output hears of the end, the one that tells the front end included, even when one of
    // them fails; the first failure is passed on after.
    std::exception_ptr failure;
    for (RunObserver* observer : m_Observers) {
        try {
            observer->OnRunEnded(end);
        } catch (const std::exception&) {
            // Keeps the first exception with its own type for the rethrow; later ones are dropped.
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

std::string RunFailureText(const std::exception& error) {
    // The what() text of bad_alloc differs between standard libraries, so a fixed text stands in
    // for it.
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return std::string(kRunEndedByError) + kOutOfMemory;
    return std::string(kRunEndedByError) + error.what();
}
