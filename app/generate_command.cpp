// The generate command: the run's request from the controls, its checks and the reading of its
// inputs, on a thread of the run's own so that the dialog stays responsive and a stop or a close is
// acted on between the files.
#include "app/hitmapperdlg.h"

#include <exception>
#include <utility>

#include "app/resource.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/run_log.h"
#include "run/ui_texts.h"

RunRequest CHitmapperDlg::ReadRunRequest() {
    RunRequest request;
    request.slnFolder = ItemText(IDC_MAIN_SLN_FOLDER);
    request.beforeFolder = ItemText(IDC_MAIN_BEFORE_FOLDER);
    request.afterFolder = ItemText(IDC_MAIN_AFTER_FOLDER);
    request.inputFile = ItemText(IDC_MAIN_INPUT_FILE);
    request.outputFile = ItemText(IDC_MAIN_OUTPUT_FILE);
    request.texts = {ItemText(IDC_MAIN_BREAKPOINT_VERSION), ItemText(IDC_MAIN_CHECKSUM_VERSION),
                     ItemText(IDC_MAIN_TEXT_POSITION_VERSION), ItemText(IDC_MAIN_ADDRESS_LOCATION_VERSION),
                     ItemText(IDC_MAIN_LABEL)};
    request.options = ReadComparisonOptions().options;
    request.comparerPath = m_ComparerPath;
    MoreSettings more = GatherMoreSettings();
    request.mode = more.builtIn ? ComparisonMode::kBuiltIn : ComparisonMode::kExternal;
    // The comparer program runs one pair at a time, as its replies come to this one window.
    request.jobs = more.builtIn ? 0 : 1;
    request.switches = {more.codeLinesOnly, more.onePerBlock};
    if (more.filterFiles) request.files = more.files;
    request.exclude = more.exclude;
    request.follow = more.follow;
    request.trace = more.trace;
    return request;
}

void CHitmapperDlg::OnGenerateBreakpoints() {
    m_Run = std::make_unique<RunSession>(ReadRunRequest());
    const RunRequest typed = m_Run->Request();
    SetItemText(IDC_MAIN_RESULT, "");

    EnableInputs(false);
    // The built-in comparison reads the options once, so nothing may change them during its run.
    if (typed.mode == ComparisonMode::kBuiltIn) {
        EnableItem(IDC_MAIN_WHITESPACE, false);
        EnableItem(IDC_MAIN_ALGORITHM, false);
    }
    m_StatusDialog.SetActions({[this] { AbortRun(); }, [this] { return m_Run ? m_Run->PairUnderWay() : 0; },
                               [this](std::int32_t pair) { m_Run->Control().GiveUpPair(pair); },
                               m_StopOfferMilliseconds});
    m_StatusDialog.Create(Handle());
    m_StatusDialog.Show();
    PostAndLog(m_StatusDialog.Handle(), kStatusReset, 0, "->StatusDialog WM_APP + 1");

    // A folder that passed its check shows the trailing backslash it got; an empty solution folder
    // stays empty in its edit.
    Status checked = m_Run->Check();
    const RunRequest& request = m_Run->Request();
    const std::pair<int, std::string RunRequest::*> folders[] = {{IDC_MAIN_BEFORE_FOLDER, &RunRequest::beforeFolder},
                                                                 {IDC_MAIN_AFTER_FOLDER, &RunRequest::afterFolder},
                                                                 {IDC_MAIN_SLN_FOLDER, &RunRequest::slnFolder}};
    for (const auto& [id, folder] : folders) {
        if (!(typed.*folder).empty() && request.*folder != typed.*folder) SetItemText(id, request.*folder);
    }
    m_SlnFolder = request.slnFolder;
    if (!checked.ok()) {
        Refuse(checked.message(), checked.IsIoError());
        return;
    }
    // Files and folders that cannot be read refuse the run like any other input.
    HWND dialog = Handle();
    if (!m_Run->StartLoading([dialog, run = m_Run->Id()] { PostMessageA(dialog, kMainInputsLoaded, run, 0); })) {
        Refuse(kThreadNotStarted);
    }
}

void CHitmapperDlg::OnInputsLoaded(WPARAM run) {
    // A reading that was stopped and waited for already.
    if (!m_Run || run != m_Run->Id() || !m_Run->Loading()) return;
    Status loaded = m_Run->FinishLoading();
    if (m_Run->Stopped()) {
        // Nothing was compared: a stop ends the run as a close does, without an output.
        m_Run.reset();
        UndoRunStart();
        return;
    }
    if (!loaded.ok()) {
        Refuse(loaded.message());
        return;
    }
    try {
        PostAndLog(m_StatusDialog.Handle(), kStatusPairCount, static_cast<std::uintptr_t>(m_Run->MakePlan()),
                   "->StatusDialog WM_APP + 2");
        if (m_Run->Request().mode == ComparisonMode::kBuiltIn) {
            StartRun();
            return;
        }
        // The comparer program's run starts when this message comes: whatever a comparer of an
        // earlier run posted before it has been dropped by then.
        PostAndLog(Handle(), kMainAdvanceRun, kRunStartTag, "->WindowProc WM_APP + 3",
                   static_cast<std::intptr_t>(m_Run->Id()));
    } catch (const std::exception& error) {
        EndRunWithError(RunFailureText(error));
    }
}

void CHitmapperDlg::UndoRunStart() {
    FlushLog();
    EnableInputs(true);
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::Refuse(const std::string& text, bool asError) {
    m_Run.reset();
    FlushLog();
    if (asError) {
        platform::ShowErrorText(Handle(), text);
    } else {
        platform::ShowMessage(Handle(), text);
    }
    UndoRunStart();
}
