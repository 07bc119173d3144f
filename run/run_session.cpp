#include "run/run_session.h"

#include <atomic>
#include <exception>
#include <system_error>

#include "breakpoints/breakpoint_file.h"
#include "breakpoints/tracepoint.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "run/ui_texts.h"

namespace {

std::atomic<std::uint32_t> g_LastSessionId{0};

}  // namespace

RunSession::RunSession(RunRequest request) : m_Request(std::move(request)), m_Id(++g_LastSessionId) {}

RunSession::~RunSession() {
    m_Control.Cancel();
    if (m_LoadThread.joinable()) m_LoadThread.join();
    m_Run.reset();
}

void RunSession::ReplyTo(std::intptr_t replyWindow, ExternalComparer::ReadOptions readOptions) {
    m_ReplyWindow = replyWindow;
    m_ReadOptions = std::move(readOptions);
}

RunResult RunSession::Ended(RunResult::Kind kind, Status status) {
    RunResult result;
    result.kind = kind;
    result.status = std::move(status);
    result.hadInputs = !m_Request.inputFile.empty();
    return result;
}

RunResult RunSession::Run() {
    Status status = Check();
    if (!status.ok()) return Ended(status.IsIoError() ? RunResult::Kind::kFailed : RunResult::Kind::kRefused, status);
    status = Load();
    if (!status.ok()) return Ended(status.IsIoError() ? RunResult::Kind::kFailed : RunResult::Kind::kRefused, status);
    if (m_Inputs.stopped) return Ended(RunResult::Kind::kStopped, Status::Ok());
    MakePlan();
    if (!StartComparing()) return Ended(RunResult::Kind::kFailed, Status::IoError(kThreadNotStarted));
    return Finish();
}

Status RunSession::Check() {
    std::string refusal = CheckRunRequest(m_Request);
    if (!refusal.empty()) return Status::Refused(refusal);
    // An output file that cannot be written is found now, not after every pair has been compared.
    try {
        CheckOutputFile(m_Request.outputFile);
    } catch (const platform::FileError& error) {
        return Status::IoError(platform::ErrorText(error));
    }
    return Status::Ok();
}

Status RunSession::Load() {
    // Nothing leaves the reading: whatever fails is the run's refusal.
    try {
        return LoadRunInputs(m_Request, m_Inputs, &m_Control);
    } catch (const std::exception& error) {
        return Status::IoError(RunFailureText(error));
    }
}

bool RunSession::StartLoading(std::function<void()> loaded) {
    try {
        m_LoadThread = std::thread([this, loaded = std::move(loaded)] {
            m_LoadStatus = Load();
            loaded();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

Status RunSession::FinishLoading() {
    if (m_LoadThread.joinable()) m_LoadThread.join();
    return m_LoadStatus;
}

std::int32_t RunSession::MakePlan() {
    m_Plan = MakeRunPlan(m_Request, std::move(m_Inputs));
    m_Planned = true;
    return CountPairsToCompare(m_Plan);
}

bool RunSession::StartComparing() {
    std::unique_ptr<PairComparer> comparer;
    if (m_Request.mode == ComparisonMode::kBuiltIn) {
        comparer = std::make_unique<BuiltInComparer>(m_Request.options);
    } else if (m_ReadOptions) {
        comparer = std::make_unique<ExternalComparer>(m_Request.comparerPath, m_ReadOptions, m_ReplyWindow, m_Mailbox);
    } else {
        comparer = std::make_unique<ExternalComparer>(
            m_Request.comparerPath,
            ExternalComparer::Options{ComparerOptionValues(m_Request.options), m_Request.options.ignoreCodePage});
    }
    if (m_Request.trace) m_Breakpoints.TraceAs(NewRunId(), m_Request.switches.onePerBlock);
    for (const std::unique_ptr<RunObserver>& output : m_Display) m_Observers.Add(*output);
    m_Observers.Add(m_Renames);
    m_Observers.Add(m_Breakpoints);
    m_Observers.Add(m_Tally);
    m_Observers.Add(m_EndNotice);
    auto run = std::make_unique<BackgroundRun>(std::move(m_Plan), std::move(comparer), m_Observers, &m_Control);
    if (!run->Started()) return false;
    m_Run = std::move(run);
    return true;
}

std::int32_t RunSession::PairUnderWay() const {
    return m_Run && m_Request.mode == ComparisonMode::kExternal ? m_Control.PairUnderWay() : 0;
}

RunResult RunSession::Finish() {
    RunResult result = Ended(RunResult::Kind::kFailed, Status::Ok());
    result.compared = true;
    result.end = m_Run->Wait();
    const bool cancelled = m_Control.Cancelled();
    if (result.end.givenUpPair != 0) {
        result.givenUpBeforeFile = m_Run->Plan().pairs.beforeFiles[result.end.givenUpIndex];
        result.givenUpAfterFile = m_Run->Plan().pairs.afterFiles[result.end.givenUpIndex];
    }
    // The comparers that completed and stayed end with the run, before its file is written.
    m_Run.reset();
    result.counts = m_Tally;
    result.renames = m_Renames.renames;
    result.traceRun = m_Breakpoints.TraceRun();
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
        WriteBreakpointXML(m_Request.outputFile, m_Breakpoints.Breakpoints(), result.traceRun);
    } catch (const std::exception& error) {
        result.status = Status::IoError(platform::ErrorText(error));
        return result;
    }
    result.kind = RunResult::Kind::kWritten;
    result.outputFile = m_Request.outputFile;
    result.breakpointsWritten = m_Breakpoints.Breakpoints().size();
    return result;
}
