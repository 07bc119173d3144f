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
#include "run/run_request.h"
#include "run/ui_texts.h"

void CHitmapperDlg::OnGenerateBreakpoints() {
    RunRequest request;
    request.slnFolder = ItemText(IDC_MAIN_SLN_FOLDER);
    request.beforeFolder = ItemText(IDC_MAIN_BEFORE_FOLDER);
    request.afterFolder = ItemText(IDC_MAIN_AFTER_FOLDER);
    request.inputFile = ItemText(IDC_MAIN_INPUT_FILE);
    request.outputFile = ItemText(IDC_MAIN_OUTPUT_FILE);
    request.comparerPath = m_ComparerPath;
    MoreSettings more = GatherMoreSettings();
    request.mode = more.builtIn ? ComparisonMode::kBuiltIn : ComparisonMode::kExternal;
    request.switches = {more.codeLinesOnly, more.onePerBlock};
    if (more.filterFiles) request.files = more.files;
    request.exclude = more.exclude;
    SetItemText(IDC_MAIN_RESULT, "");

    EnableInputs(false);
    m_StatusDialog.Create(Handle());
    m_StatusDialog.Show();
    PostAndLog(m_StatusDialog.Handle(), kStatusReset, 0, "->StatusDialog WM_APP + 1");

    // A folder that passed its check shows the trailing backslash it got; an empty solution folder
    // stays empty in its edit.
    const RunRequest typed = request;
    std::string problem = CheckRunRequest(request);
    const std::pair<int, std::string RunRequest::*> folders[] = {{IDC_MAIN_BEFORE_FOLDER, &RunRequest::beforeFolder},
                                                                 {IDC_MAIN_AFTER_FOLDER, &RunRequest::afterFolder},
                                                                 {IDC_MAIN_SLN_FOLDER, &RunRequest::slnFolder}};
    for (const auto& [id, folder] : folders) {
        if (!(typed.*folder).empty() && request.*folder != typed.*folder) SetItemText(id, request.*folder);
    }
    m_SlnFolder = request.slnFolder;
    if (problem.empty() && request.mode == ComparisonMode::kExternal && !m_Worker) problem = kWorkerNotStarted;
    if (!problem.empty()) {
        Refuse(problem);
        return;
    }

    // Files and folders that cannot be read refuse the run like any other input.
    RunInputs inputs;
    problem = LoadRunInputs(request, inputs);
    if (!problem.empty()) {
        Refuse(problem);
        return;
    }
    m_InputBreakpoints = std::move(inputs.inputBreakpoints);
    m_BeforeFiles = std::move(inputs.pairs.beforeFiles);
    m_AfterFiles = std::move(inputs.pairs.afterFiles);
    g_PairCount = static_cast<std::int32_t>(m_BeforeFiles.size());

    g_PairIndex = 0;
    m_Abort = false;
    m_CompletedPair = 0;
    ++m_RunId;
    m_RunActive = true;
    m_RunStarted = false;
    PostAndLog(m_StatusDialog.Handle(), kStatusPairCount, static_cast<std::uintptr_t>(g_PairCount),
               "->StatusDialog WM_APP + 2");
    m_OutputBreakpoints.clear();
    m_Switches = request.switches;
    m_NewBreakpoints = 0;
    ReadVersionFields();
    if (request.mode == ComparisonMode::kBuiltIn) {
        StartBuiltInRun();
        return;
    }
    m_Prefetch = std::make_unique<PairPrefetch>(m_BeforeFiles, m_AfterFiles);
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
