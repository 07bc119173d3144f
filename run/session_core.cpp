/*
 * Feeds a run's events to the shared outputs and turns the way the run ended into a RunResult.
 * StartComparing hooks up the outputs and starts the background run; Finish waits for it, collects
 * what the outputs gathered, and writes the file only for a run that ended well.
 */
#include "run/session_core.h"

SessionCore::SessionCore(bool hadInputs) : m_HadInputs(hadInputs) {}

SessionCore::~SessionCore() {
    // Without the cancel, the reset would wait for the pairs still to be compared.
    m_Control.Cancel();
    m_Run.reset();
}

RunResult SessionCore::Ended(RunResult::Kind kind, Status status) const {
    RunResult result;
    result.kind = kind;
    result.status = std::move(status);
    result.hadInputs = m_HadInputs;
    return result;
}

RunResult SessionCore::EndedBeforeComparing(Status status) const {
    // Read before the status is moved away in the next statement.
    const RunResult::Kind kind = status.IsIoError() ? RunResult::Kind::kFailed : RunResult::Kind::kRefused;
    return Ended(kind, std::move(status));
}

RunResult SessionCore::StoppedBeforeComparing() const {
    return Ended(RunResult::Kind::kStopped, Status::Ok());
}

bool SessionCore::StartComparing(RunPlan plan, std::unique_ptr<PairComparer> comparer) {
    for (const std::unique_ptr<RunObserver>& output : m_Display) m_Observers.Add(*output);
    m_Observers.Add(m_Renames);
    m_Observers.Add(m_Breakpoints);
    m_Observers.Add(m_Tally);
    m_Observers.Add(m_EndNotice);
    auto run = std::make_unique<BackgroundRun>(std::move(plan), std::move(comparer), m_Observers, &m_Control);
    if (!run->Started()) return false;
    m_Run = std::move(run);
    return true;
}

RunResult SessionCore::Finish(const std::string& outputFile, const WriteOutput& write, const ErrorText& errorText) {
    RunResult result = Ended(RunResult::Kind::kFailed, Status::Ok());
    result.compared = true;
    result.end = m_Run->Wait();
    // Looked at once the comparing is over, so a cancel that came late, even after the last pair,
    // still prevents the writing.
    const bool cancelled = m_Control.Cancelled();
    // The two paths are copied now because the plan goes away with m_Run below.
    if (result.end.givenUpPair != 0) {
        result.givenUpBeforeFile = m_Run->Plan().pairs.beforeFiles[result.end.givenUpIndex];
        result.givenUpAfterFile = m_Run->Plan().pairs.afterFiles[result.end.givenUpIndex];
    }
    // The comparers that completed and stayed end with the run, before its file is written.
    m_Run.reset();
    result.counts = m_Tally;
    result.renames = m_Renames.renames;
    result.traceRun = m_Breakpoints.TraceRun();
    // Only finished or stopped without a cancel leaves the switch for the writing; stopped with a
    // cancel falls through and returns kStopped.
    switch (result.end.kind) {
        case RunEnd::Kind::kFinished:
        case RunEnd::Kind::kStopped:
            if (!cancelled) break;
            [[fallthrough]];
        case RunEnd::Kind::kCancelled:
            result.kind = RunResult::Kind::kStopped;
            return result;
        case RunEnd::Kind::kFailed:
            result.status = Status::IoError(result.end.failure);
            return result;
    }
    try {
        write(m_Breakpoints.Breakpoints(), result.traceRun);
    } catch (const std::exception& error) {
        // The kind is still kFailed from the start, and outputFile stays empty.
        result.status = Status::IoError(errorText(error));
        return result;
    }
    result.kind = RunResult::Kind::kWritten;
    result.outputFile = outputFile;
    result.breakpointsWritten = m_Breakpoints.Breakpoints().size();
    return result;
}
