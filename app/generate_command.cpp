#include "app/hitmapperdlg.h"

#include <exception>

#include "analysis/source_tree_pairing.h"
#include "app/resource.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/comparer_command.h"
#include "run/run_log.h"
#include "run/ui_texts.h"

namespace {

// Normalises a folder edit: a folder that is given must exist and ends with a backslash after this.
// Returns the refusal, or an empty text.
std::string CheckFolder(CHitmapperDlg& dialog, int id, std::string& path, const char* refusal) {
    if (path.empty()) return {};
    if (!platform::IsDirectory(path)) return refusal;
    if (!EndsWithBackslash(path)) {
        path += '\\';
        dialog.SetItemText(id, path);
    }
    return {};
}

}  // namespace

void CHitmapperDlg::OnGenerateBreakpoints() {
    m_SlnFolder = ItemText(IDC_MAIN_SLN_FOLDER);
    std::string beforePath = ItemText(IDC_MAIN_BEFORE_FOLDER);
    std::string afterPath = ItemText(IDC_MAIN_AFTER_FOLDER);
    std::string inputXMLPath = ItemText(IDC_MAIN_INPUT_FILE);
    std::string outputXMLPath = ItemText(IDC_MAIN_OUTPUT_FILE);

    EnableInputs(false);
    m_StatusDialog.Create(Handle());
    m_StatusDialog.Show();
    PostAndLog(m_StatusDialog.Handle(), kStatusReset, 0, "->StatusDialog WM_APP + 1");

    std::string problem = CheckFolder(*this, IDC_MAIN_BEFORE_FOLDER, beforePath, kBeforeFolderInvalid);
    if (problem.empty()) problem = CheckFolder(*this, IDC_MAIN_AFTER_FOLDER, afterPath, kAfterFolderInvalid);
    if (problem.empty() && !inputXMLPath.empty() && !platform::PathExists(inputXMLPath)) problem = kInputFileInvalid;
    if (problem.empty() && outputXMLPath.empty()) problem = kOutputFileMissing;
    if (problem.empty()) {
        if (m_SlnFolder.empty()) m_SlnFolder = afterPath;
        if (!platform::IsDirectory(m_SlnFolder)) {
            problem = kSlnFolderInvalid;
        } else {
            if (!EndsWithBackslash(m_SlnFolder)) {
                m_SlnFolder += '\\';
                SetItemText(IDC_MAIN_SLN_FOLDER, m_SlnFolder);
            }
            // Letter case counts: the relative paths are cut from the after paths by this text.
            if (afterPath.compare(0, m_SlnFolder.size(), m_SlnFolder) != 0) problem = kSlnFolderMismatch;
        }
    }
    if (problem.empty() && !platform::PathExists(m_ComparerPath)) problem = kComparerMissing + m_ComparerPath;
    if (problem.empty() && !m_Worker) problem = kWorkerNotStarted;
    if (!problem.empty()) {
        Refuse(problem);
        return;
    }

    // Files and folders that cannot be read refuse the run like any other input.
    try {
        m_InputBreakpoints.clear();
        if (!inputXMLPath.empty() && !ReadBreakpointXML(inputXMLPath, m_InputBreakpoints)) {
            Refuse(kInputFileInvalid);
            return;
        }
        std::string noneFile = GetNoneFilePath();
        if (!platform::PathExists(noneFile)) {
            platform::File::Create(noneFile).Close();
        } else if (platform::File::OpenForReading(noneFile).Size() != 0) {
            Refuse(kNoneFileName + std::string(kNoneFileChanged));
            return;
        }
        MakeFilePairs();
        m_Prefetch = std::make_unique<PairPrefetch>(m_BeforeFiles, m_AfterFiles);
    } catch (const platform::FolderNotFound& error) {
        Refuse(kFolderNotListed + error.Folder());
        return;
    } catch (const std::exception& error) {
        Refuse(platform::ErrorText(error));
        return;
    }

    g_PairIndex = 0;
    m_Abort = false;
    m_CompletedPair = 0;
    ++m_RunId;
    m_RunActive = true;
    m_RunStarted = false;
    PostAndLog(m_StatusDialog.Handle(), kStatusPairCount, static_cast<std::uintptr_t>(g_PairCount),
               "->StatusDialog WM_APP + 2");
    m_OutputBreakpoints.clear();
    ReadVersionFields();
    PostAndLog(Handle(), kMainAdvanceRun, kRunStartTag, "->WindowProc WM_APP + 3", static_cast<std::intptr_t>(m_RunId));
}

void CHitmapperDlg::Refuse(const std::string& text) {
    FlushLog();
    platform::ShowMessage(Handle(), text);
    EnableInputs(true);
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::ReadVersionFields() {
    m_BreakpointVersion = ItemText(IDC_MAIN_BREAKPOINT_VERSION);
    m_ChecksumVersion = ItemText(IDC_MAIN_CHECKSUM_VERSION);
    m_TextPositionVersion = ItemText(IDC_MAIN_TEXT_POSITION_VERSION);
    m_AddressLocationVersion = ItemText(IDC_MAIN_ADDRESS_LOCATION_VERSION);
    m_BreakpointLabel = ItemText(IDC_MAIN_LABEL);
}
