#include "app/hitmapperdlg.h"

#include <algorithm>
#include <string>

#include "analysis/source_tree_listing.h"
#include "app/resource.h"
#include "comparer/command_line.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/messages.h"
#include "run/pair_comparers.h"
#include "run/run_log.h"
#include "run/run_request.h"

// The built-in comparison: the run's pairs go to a thread of their own that compares them with the
// diff engine on every hardware thread. Progress goes to the status window and the end to the
// dialog, both as posted messages; the log gets one line for the start and one for the end.
void CHitmapperDlg::StartBuiltInRun() {
    BackgroundRunData data;
    data.pairs.beforeFiles = m_BeforeFiles;
    data.pairs.afterFiles = m_AfterFiles;
    data.slnFolder = m_SlnFolder;
    data.noneFilePath = ::GetNoneFilePath();
    data.inputBreakpoints = std::move(m_InputBreakpoints);
    data.texts = {m_BreakpointVersion, m_ChecksumVersion, m_TextPositionVersion, m_AddressLocationVersion,
                  m_BreakpointLabel};
    data.toUtf8 = [](const std::string& text) { return platform::AnsiToUtf8(text); };
    data.jobs = HardwareThreads();
    data.switches = m_Switches;
    data.readText = [](const std::string& path) { return platform::File::OpenForReading(path).ReadAll(); };
    WriteLog("built-in comparison: " + std::to_string(g_PairCount) + " pairs on " + std::to_string(data.jobs) +
             " threads");

    HWND self = Handle();
    HWND status = m_StatusDialog.Handle();
    WPARAM run = m_RunId;
    // The window shows the progress in steps of a two-hundredth: a text for every pair would cost the
    // system more than a pair of equal files takes to compare.
    std::int32_t step = std::max<std::int32_t>(1, g_PairCount / 200);
    m_BuiltInRun = std::make_unique<BackgroundRun>(
        std::move(data), std::make_unique<BuiltInComparer>(ReadDiffOptions()),
        [status, step](std::int32_t done, std::int32_t total) {
            if (done % step == 0 || done == total) {
                PostMessageA(status, kStatusPairStarted, static_cast<WPARAM>(done), 0);
            }
        },
        [self, run] { PostMessageA(self, kMainBuiltInRunEnded, run, 0); });
}

void CHitmapperDlg::OnBuiltInRunEnded(WPARAM run) {
    if (!m_RunActive || !m_BuiltInRun || run != m_RunId) return;  // a run that has already ended
    m_BuiltInRun->Wait();
    std::string failure = m_BuiltInRun->Failure();
    RunOutcome& outcome = m_BuiltInRun->Outcome();
    g_PairIndex = outcome.pairsApplied;
    m_CompletedPair = outcome.pairsApplied;
    if (!failure.empty()) {
        WriteLog("built-in comparison: failed after " + std::to_string(outcome.pairsApplied) + " pairs");
        EndRunWithError(failure);
        return;
    }
    m_OutputBreakpoints = std::move(outcome.breakpoints);
    m_NewBreakpoints = outcome.newBreakpoints;
    WriteLog(std::string("built-in comparison: ") + (outcome.aborted ? "stopped" : "done") + " after " +
             std::to_string(outcome.pairsApplied) + " pairs");
    FinishRun(true);
}

comparer::DiffOptions CHitmapperDlg::ReadDiffOptions() {
    comparer::DiffOptions options;
    // The white-space list means what its selected item says, as the comparer reads it.
    std::int32_t position = GetWhitespaceMode();
    std::optional<std::string> itemText;
    if (position >= 0) {
        LRESULT length = SendMessageA(Item(IDC_MAIN_WHITESPACE), CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0);
        if (length != CB_ERR) {
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            LRESULT copied = SendMessageA(Item(IDC_MAIN_WHITESPACE), CB_GETLBTEXT, static_cast<WPARAM>(position),
                                          reinterpret_cast<LPARAM>(text.data()));
            if (copied != CB_ERR) {
                text.resize(static_cast<std::size_t>(copied));
                itemText = text;
            }
        }
    }
    options.whitespace = comparer::WhitespaceFor(position, itemText);
    options.ignoreCase = GetIgnoreCase() == 1;
    options.ignoreBlankLines = GetIgnoreBlankLines() == 1;
    options.ignoreEol = GetIgnoreEol() == 1;
    options.ignoreComments = GetIgnoreComments() == 1;
    options.algorithm = comparer::AlgorithmAt(GetDiffAlgorithm());
    options.indentHeuristic = GetIndentHeuristic() == 1;
    options.ignoreCodePage = IsChecked(IDC_MAIN_IGNORE_CODE_PAGE);
    return options;
}
