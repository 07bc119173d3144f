/*
 * Carries one run from its request to its result, either in one call or step by step: check, load,
 * plan, compare, finish. Each step leaves its outcome in the session for the next one, so the
 * order is fixed. Loading and comparing can each have a thread, and both look at the one control
 * in the core, which is how a stop or cancel reaches them.
 */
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

// m_Request is declared before m_Core and so is filled first; the core's flag is read from the
// member because the parameter has been moved from by then.
RunSession::RunSession(RunRequest request)
    : m_Request(std::move(request)), m_Id(++g_LastSessionId), m_Core(!m_Request.inputFile.empty()) {}

// The core's own end cancels the comparing and waits for it; the reading of the inputs, which
// looks at the core's control, ends first.
RunSession::~RunSession() {
    // Cancelling first lets the reading end early. The join must follow, as destroying a joinable
    // std::thread ends the process.
    m_Core.Control().Cancel();
    if (m_LoadThread.joinable()) m_LoadThread.join();
}

void RunSession::ReplyTo(std::intptr_t replyWindow, ExternalComparer::ReadOptions readOptions) {
    m_ReplyWindow = replyWindow;
    m_ReadOptions = std::move(readOptions);
}

RunResult RunSession::Run() {
    Status status = Check();
    if (!status.ok()) return m_Core.EndedBeforeComparing(status);
    status = Load();
    if (!status.ok()) return m_Core.EndedBeforeComparing(status);
    // A stopped load has an ok status, so it needs this test of its own.
    if (m_Inputs.stopped) return m_Core.StoppedBeforeComparing();
    MakePlan();
    if (!StartComparing()) return m_Core.EndedBeforeComparing(Status::IoError(kThreadNotStarted));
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
        return LoadRunInputs(m_Request, m_Inputs, &m_Core.Control());
    } catch (const std::exception& error) {
        return Status::IoError(RunFailureText(error));
    }
}

// The status is stored before loaded is called, and loaded runs on the loading thread itself:
// calling FinishLoading from it would make the thread join itself. Loading() stays true until that
// join, even when the reading is over.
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
    // This empties the lists in m_Inputs, but its stopped flag is a plain bool that a move only
    // copies, so Stopped() still answers correctly.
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
    if (m_Request.trace) m_Core.TraceAs(NewRunId(), m_Request.switches.onePerBlock);
    return m_Core.StartComparing(std::move(m_Plan), std::move(comparer));
}

std::int32_t RunSession::PairUnderWay() const {
    return m_Core.Comparing() && m_Request.mode == ComparisonMode::kExternal ? m_Core.Control().PairUnderWay() : 0;
}

// Needs a StartComparing that gave true, since the core waits on the run created there.
RunResult RunSession::Finish() {
    const std::string& outputFile = m_Request.outputFile;
    return m_Core.Finish(
        outputFile,
        [&outputFile](const std::vector<BreakpointXMLData>& breakpoints, const std::string& traceRun) {
            WriteBreakpointXML(outputFile, breakpoints, traceRun);
        },
        [](const std::exception& error) { return platform::ErrorText(error); });
}
