/*
 * Moves the run on by one file pair: g_PairIndex selects the before and after file, the ranges of
 * the previous pair are emptied, and a PairJob carries paths, command line and status window to
 * the worker. The small getters turn the dialog's controls into the option numbers for that
 * command line. They read the controls at the moment of the call, so nothing here caches an
 * option.
 */
#include "app/hitmapperdlg.h"

#include "app/resource.h"
#include "protocol/messages.h"
#include "run/comparer_command.h"
#include "run/run_log.h"

// The coordinator makes the next pair current and hands it to the worker, with the options as
// the controls show them now: a change of the lists during a run applies to the pairs after it.
void CHitmapperDlg::HandOutNextPair() {
    std::int32_t index = g_PairIndex;
    m_CurBeforeFile = GetBeforeFile(index);
    m_CurAfterFile = GetAfterFile(index);
    MakeRelativePath(m_SlnFolder, m_CurAfterFile, m_CurRelPath);
    m_BeforeDiffRanges.clear();
    m_AfterDiffRanges.clear();
    // The local index keeps the old value for the rest of the method: for the first pair it stays
    // 0 for the prefetch lookup, while job.pair becomes 1.
    g_PairIndex = index + 1;

    PairJob job;
    job.run = m_RunId;
    job.pair = index + 1;
    job.beforeFile = m_CurBeforeFile;
    job.afterFile = m_CurAfterFile;
    job.program = m_ComparerPath;
    job.commandLine = MakeComparerCommandLine(
        m_ComparerPath, m_CurBeforeFile, m_CurAfterFile, reinterpret_cast<std::intptr_t>(Handle()),
        {GetWhitespaceMode(), GetIgnoreCase(), GetIgnoreBlankLines(), GetIgnoreEol(), GetIgnoreComments(),
         GetDiffAlgorithm(), GetIndentHeuristic()},
        IsChecked(IDC_MAIN_IGNORE_CODE_PAGE));
    job.statusWindow = m_StatusDialog.Handle();
    if (m_Prefetch) {
        PairPrefetch::Content known = m_Prefetch->Known(static_cast<std::size_t>(index));
        // Any answer other than same or different becomes 0.
        job.knownContent = known == PairPrefetch::Content::kSame        ? 1
                           : known == PairPrefetch::Content::kDifferent ? 2
                                                                        : 0;
    }
    // The job is handed over before the message is posted, so that it is there when the thread
    // handles the message. It is moved from here and must not be read afterwards.
    m_Worker->HandOver(std::move(job));
    PostThreadAndLog(m_ThreadId, kWorkerNextPair, "->ThreadFunc WM_APP + 1");
}

std::string CHitmapperDlg::GetBeforeFile(std::int32_t index) {
    // An index outside the list gives an empty path instead of a read past the vector.
    return index >= 0 && static_cast<std::size_t>(index) < m_BeforeFiles.size() ? m_BeforeFiles[index] : std::string();
}

std::string CHitmapperDlg::GetAfterFile(std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_AfterFiles.size() ? m_AfterFiles[index] : std::string();
}

bool CHitmapperDlg::MakeRelativePath(std::string slnFolder, std::string afterPath, std::string& relPath) {
    // The folder must end with a backslash: "C:\s\" and "C:\s\a\b.cpp" give ".\a\b.cpp". The match
    // is case-sensitive, and a path outside the folder empties relPath.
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
