#include "app/hitmapperdlg.h"

#include "app/resource.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "run/comparer_command.h"
#include "run/messages.h"
#include "run/run_log.h"

namespace {

// How long a comparer may still finish by itself once the abort button has been pressed.
constexpr unsigned long kAbortGraceMilliseconds = 3000;

}  // namespace

// The worker thread's start routine: it lives until the process ends.
unsigned long __stdcall ThreadFunc(void*) {
    CHitmapperDlg* dialog = g_pMainDlg;
    dialog->WorkerLoop();
    return 0;
}

void CHitmapperDlg::WorkerLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == kWorkerQuit) break;
        if (message.message == kWorkerNextPair) StartNextPair();
    }
}

void CHitmapperDlg::StartNextPair() {
    m_CurBeforeFile = GetBeforeFile(g_PairIndex);
    m_CurAfterFile = GetAfterFile(g_PairIndex);
    MakeRelativePath(m_SlnFolder, m_CurAfterFile, m_CurRelPath);
    m_BeforeDiffRanges.clear();
    m_AfterDiffRanges.clear();
    PostAndLog(m_StatusDialog.Handle(), kStatusPairStarted, static_cast<std::uintptr_t>(g_PairIndex + 1),
               "->m_StatusDialog WM_APP + 3");
    std::int32_t pair = ++g_PairIndex;

    // Equal bytes have no differences under any option: such a pair needs no comparer.
    PairPrefetch::Content content =
        m_Prefetch ? m_Prefetch->Known(static_cast<std::size_t>(pair - 1)) : PairPrefetch::Content::kUnknown;
    if (content == PairPrefetch::Content::kUnknown) {
        content = platform::SameContent(m_CurBeforeFile, m_CurAfterFile) ? PairPrefetch::Content::kSame
                                                                         : PairPrefetch::Content::kDifferent;
    }
    if (content == PairPrefetch::Content::kSame) {
        PostMessageA(Handle(), kMainAdvanceRun, 0, 0);  // what a comparer finding no block would send
        return;
    }
    // The options are read anew for each pair a comparer compares.
    std::string command = MakeComparerCommandLine(
        m_ComparerPath, m_CurBeforeFile, m_CurAfterFile, reinterpret_cast<std::intptr_t>(Handle()),
        {GetWhitespaceMode(), GetIgnoreCase(), GetIgnoreBlankLines(), GetIgnoreEol(), GetIgnoreComments(),
         GetDiffAlgorithm(), GetIndentHeuristic()});
    platform::Process comparer;
    unsigned long error = 0;
    if (!platform::Process::StartHidden(m_ComparerPath, command, comparer, error)) {
        PostMessageA(Handle(), kMainComparerNotStarted, static_cast<WPARAM>(pair), static_cast<LPARAM>(error));
        return;
    }
    // Waiting here costs nothing: the next pair comes only after this one has completed. The
    // dialog learns of the end after every message the comparer posted.
    if (comparer.WaitForExit(&m_AbortEvent, INFINITE) == platform::Process::Wait::kEvent &&
        comparer.WaitForExit(nullptr, kAbortGraceMilliseconds) != platform::Process::Wait::kExited) {
        comparer.Terminate();
        PostMessageA(Handle(), kMainComparerStopped, static_cast<WPARAM>(pair), 0);
        return;
    }
    PostMessageA(Handle(), kMainComparerExited, static_cast<WPARAM>(pair), static_cast<LPARAM>(comparer.ExitCode()));
}

std::string CHitmapperDlg::GetBeforeFile(std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_BeforeFiles.size() ? m_BeforeFiles[index] : std::string();
}

std::string CHitmapperDlg::GetAfterFile(std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_AfterFiles.size() ? m_AfterFiles[index] : std::string();
}

bool CHitmapperDlg::MakeRelativePath(std::string slnFolder, std::string afterPath, std::string& relPath) {
    if (afterPath.compare(0, slnFolder.size(), slnFolder) == 0) {
        relPath = ".\\" + afterPath.substr(slnFolder.size());
        return true;
    }
    relPath.clear();
    return false;
}

std::int32_t CHitmapperDlg::GetWhitespaceMode() {
    return Selection(IDC_MAIN_WHITESPACE);
}
std::int32_t CHitmapperDlg::GetIgnoreCase() {
    return IsChecked(IDC_MAIN_IGNORE_CASE) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreBlankLines() {
    return IsChecked(IDC_MAIN_IGNORE_BLANK_LINES) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreEol() {
    return IsChecked(IDC_MAIN_IGNORE_EOL) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetIgnoreComments() {
    return IsChecked(IDC_MAIN_IGNORE_COMMENTS) ? 1 : 0;
}
std::int32_t CHitmapperDlg::GetDiffAlgorithm() {
    return Selection(IDC_MAIN_ALGORITHM);
}
std::int32_t CHitmapperDlg::GetIndentHeuristic() {
    return IsChecked(IDC_MAIN_INDENT_HEURISTIC) ? 1 : 0;
}
