#include "run/run_outputs.h"

#include <iterator>

void BreakpointCollector::OnPairDone(const PairRecord& record) {
    if (!record.Applied()) return;
    m_Breakpoints.insert(m_Breakpoints.end(), record.breakpoints.begin(), record.breakpoints.end());
}

void RunTally::OnPairDone(const PairRecord& record) {
    if (!record.Applied()) return;
    ++pairsApplied;
    if (record.Differs()) ++differingPairs;
    newBreakpoints += record.newBreakpoints;
    movedBreakpoints += record.movedBreakpoints;
}
