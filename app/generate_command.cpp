#include "app/hitmapperdlg.h"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include "app/resource.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/run_log.h"
#include "run/run_request.h"
#include "run/ui_texts.h"

struct CHitmapperDlg::InputsLoad {
    InputsLoad(HWND dialog, std::uint32_t run, RunRequest checked) : run(run), request(std::move(checked)) {
        try {
            thread = std::thread([this, dialog] {
                // Nothing leaves the thread: whatever fails is the run's refusal, and the dialog
                // hears of it.
                try {
                    problem = LoadRunInputs(request, inputs, nullptr, &control);
                } catch (const std::exception& error) {
                    problem = RunFailureText(error);
                }
                PostMessageA(dialog, kMainInputsLoaded, this->run, 0);
            });
        } catch (const std::system_error&) {
            // No thread: the caller sees it and refuses the run.
        }
    }
    ~InputsLoad() {
        control.Cancel();
        if (thread.joinable()) thread.join();
    }

    std::uint32_t run;
    RunRequest request;
    RunControl control;
    RunInputs inputs;
    std::string problem;
    std::thread thread;
};

void CHitmapperDlg::InputsLoadEnd::operator()(InputsLoad* load) const {
    delete load;
}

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
    request.options.ignoreCodePage = IsChecked(IDC_MAIN_IGNORE_CODE_PAGE);
    request.follow = more.follow;
    request.trace = more.trace;
    const bool builtIn = request.mode == ComparisonMode::kBuiltIn;
    SetItemText(IDC_MAIN_RESULT, "");

    EnableInputs(false);
    // The built-in comparison reads the options once, so nothing may change them during its run.
    if (builtIn) {
        EnableItem(IDC_MAIN_WHITESPACE, false);
        EnableItem(IDC_MAIN_ALGORITHM, false);
    }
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
    if (!problem.empty()) {
        Refuse(problem);
        return;
    }
    // An output file that cannot be written is found now, not after every pair has been compared.
    try {
        CheckOutputFile(request.outputFile);
    } catch (const platform::FileError& error) {
        RefuseFor(error);
        return;
    }

    // Files and folders that cannot be read refuse the run like any other input. They are read on a
    // thread of their own, so that the dialog stays responsive and a stop or a close is acted on
    // between the files.
    m_Abort = false;
    ++m_RunId;
    m_RunActive = true;
    m_Loading.reset(new InputsLoad(Handle(), m_RunId, std::move(request)));
    if (!m_Loading->thread.joinable()) {
        m_Loading.reset();
        m_RunActive = false;
        Refuse(kThreadNotStarted);
    }
}

void CHitmapperDlg::StopInputsLoad() {
    if (m_Loading) m_Loading->control.Stop();
}

void CHitmapperDlg::OnInputsLoaded(WPARAM run) {
    if (!m_Loading || run != m_RunId) return;  // a reading that was stopped and waited for already
    std::unique_ptr<InputsLoad, InputsLoadEnd> load = std::move(m_Loading);
    load->thread.join();
    // A stop that came after the reading's last look counts as well.
    const bool stopped = load->inputs.stopped || load->control.Stopped();
    if (stopped || !load->problem.empty()) {
        // Nothing was compared: a stop ends the run as a close does, without an output.
        m_RunActive = false;
        if (stopped) {
            UndoRunStart();
        } else {
            Refuse(load->problem);
        }
        return;
    }
    try {
        StartLoadedRun(std::move(load->request), std::move(load->inputs));
    } catch (const std::exception& error) {
        EndRunWithError(RunFailureText(error));
    }
}

void CHitmapperDlg::StartLoadedRun(RunRequest request, RunInputs inputs) {
    const bool builtIn = request.mode == ComparisonMode::kBuiltIn;
    ReadVersionFields();
    request.texts = {m_BreakpointVersion, m_ChecksumVersion, m_TextPositionVersion, m_AddressLocationVersion,
                     m_BreakpointLabel};
    // The comparer program runs one pair at a time, as its replies come to this one window.
    request.jobs = builtIn ? 0 : 1;
    RunPlan plan = MakeRunPlan(request, std::move(inputs));

    PostAndLog(m_StatusDialog.Handle(), kStatusPairCount, static_cast<std::uintptr_t>(CountPairsToCompare(plan)),
               "->StatusDialog WM_APP + 2");
    m_OutputBreakpoints.clear();
    if (builtIn) {
        StartRun(std::move(plan), true);
        return;
    }
    // The comparer program's run starts when this message comes: whatever a comparer of an earlier
    // run posted before it has been dropped by then.
    m_PendingPlan = std::make_unique<RunPlan>(std::move(plan));
    PostAndLog(Handle(), kMainAdvanceRun, kRunStartTag, "->WindowProc WM_APP + 3", static_cast<std::intptr_t>(m_RunId));
}

void CHitmapperDlg::UndoRunStart() {
    FlushLog();
    EnableInputs(true);
    m_StatusDialog.DestroyWindow();
}

void CHitmapperDlg::Refuse(const std::string& text) {
    FlushLog();
    platform::ShowMessage(Handle(), text);
    UndoRunStart();
}

void CHitmapperDlg::RefuseFor(const std::exception& error) {
    FlushLog();
    platform::ShowError(Handle(), error);
    UndoRunStart();
}

void CHitmapperDlg::ReadVersionFields() {
    m_BreakpointVersion = ItemText(IDC_MAIN_BREAKPOINT_VERSION);
    m_ChecksumVersion = ItemText(IDC_MAIN_CHECKSUM_VERSION);
    m_TextPositionVersion = ItemText(IDC_MAIN_TEXT_POSITION_VERSION);
    m_AddressLocationVersion = ItemText(IDC_MAIN_ADDRESS_LOCATION_VERSION);
    m_BreakpointLabel = ItemText(IDC_MAIN_LABEL);
}
