// Outputs of a run that every front end shares, each an observer of the pair records: the
// breakpoint file's records and the run's counts. Window-free.
#ifndef HITMAPPER_RUN_RUN_OUTPUTS_H_
#define HITMAPPER_RUN_RUN_OUTPUTS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"
#include "run/run_contract.h"

// The records of the breakpoint file: every applied pair's breakpoints, in pair order. The front end
// writes them once the run has ended well.
class BreakpointCollector : public RunObserver {
  public:
    // Writes every new breakpoint as a tracepoint of the run runId (a fresh run identifier), whose
    // message names it by its position in the file. With one breakpoint per changed block, a
    // block's tracepoint ends on the block's last line, so that it stands for all of the block.
    void TraceAs(std::string runId, bool onePerBlock);
    const std::string& TraceRun() const { return m_TraceRun; }

    void OnPairDone(const PairRecord& record) override;
    // A run that ended well (finished or stopped) ends the file with the input breakpoints written
    // as they were.
    void OnRunEnded(const RunEnd& end) override;
    const std::vector<BreakpointXMLData>& Breakpoints() const { return m_Breakpoints; }
    std::vector<BreakpointXMLData> TakeBreakpoints() { return std::move(m_Breakpoints); }

  private:
    std::vector<BreakpointXMLData> m_Breakpoints;
    std::string m_TraceRun;
    bool m_OnePerBlock = false;
};

// What the summary and the result line count.
class RunTally : public RunObserver {
  public:
    void OnPairDone(const PairRecord& record) override;

    std::int32_t pairsApplied = 0;    // pairs compared (or found equal) and applied
    std::int32_t differingPairs = 0;  // of those, pairs with at least one block
    std::int32_t newBreakpoints = 0;
    std::int32_t movedBreakpoints = 0;
};

// The files of the before tree that were paired with a file of another name or folder (follow
// mode), as their paths below the two folders, in pair order.
class RenameList : public RunObserver {
  public:
    void OnPairDone(const PairRecord& record) override {
        if (!record.Renamed()) return;
        renames.emplace_back(record.beforePath, record.afterPath);
        if (onRename) onRename(record.beforePath, record.afterPath);
    }
    std::vector<std::pair<std::string, std::string>> renames;
    // When set, told of each rename as its pair is applied (the dialog's log has a line each).
    std::function<void(const std::string& before, const std::string& after)> onRename;
};

#endif  // HITMAPPER_RUN_RUN_OUTPUTS_H_
