/*
 * Gathers the breakpoints and counts of a run from its pair records, passing over pairs that were
 * not applied. TraceAs has to come before the first pair, since breakpoints already collected are
 * not converted later.
 */
#include "run/run_outputs.h"

#include <iterator>
#include <utility>

#include "breakpoints/tracepoint.h"

void BreakpointCollector::TraceAs(std::string runId, bool onePerBlock) {
    m_TraceRun = std::move(runId);
    m_OnePerBlock = onePerBlock;
}

void BreakpointCollector::OnPairDone(const PairRecord& record) {
    if (!record.Applied()) return;
    for (std::size_t i = 0; i < record.breakpoints.size(); ++i) {
        m_Breakpoints.push_back(record.breakpoints[i]);
        // Breakpoints beyond the end of newFlags count as not new and stay as they are.
        if (m_TraceRun.empty() || i >= record.newFlags.size() || record.newFlags[i] == 0) continue;
        BreakpointXMLData& tracepoint = m_Breakpoints.back();
        // The size after the push is the one-based place, so plain breakpoints use up numbers too:
        // new, moved, new gives 1 and 3.
        MakeTracepoint(tracepoint, TracepointMessage(m_TraceRun, static_cast<std::uint32_t>(m_Breakpoints.size())));
        if (m_OnePerBlock) {
            std::int32_t line = LenientInt(tracepoint.TextPosition.startLine);
            // A line in no range keeps its own end line.
            for (const DiffInfo& range : record.ranges.after) {
                if (range.m_First <= line && line <= range.m_Last) {
                    tracepoint.TextPosition.EndLine = std::to_string(range.m_Last);
                    break;
                }
            }
        }
    }
}

void BreakpointCollector::OnRunEnded(const RunEnd& end) {
    if (end.kind != RunEnd::Kind::kFinished && end.kind != RunEnd::Kind::kStopped) return;
    m_Breakpoints.insert(m_Breakpoints.end(), end.keptUnchanged.begin(), end.keptUnchanged.end());
}

void RunTally::OnPairDone(const PairRecord& record) {
    if (!record.Applied()) return;
    ++pairsApplied;
    if (record.Differs()) ++differingPairs;
    newBreakpoints += record.newBreakpoints;
    // Those kept where their deleted lines stood (follow mode) did not move with their code.
    movedBreakpoints += record.movedBreakpoints - record.goneBreakpoints;
}
