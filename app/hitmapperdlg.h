// The main dialog: the user's inputs, the status window, and the adapter that hands a run to the
// engine (run/run_engine.h) and shows what it reports. Everything here runs on the dialog's thread;
// the run's threads belong to the run, which ends with the dialog.
#ifndef HITMAPPER_APP_HITMAPPERDLG_H_
#define HITMAPPER_APP_HITMAPPERDLG_H_

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "app/status_dialog.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"
#include "platform/dialog.h"
#include "run/run_engine.h"
#include "run/run_request.h"

class CHitmapperDlg : public platform::Dialog {
  public:
    explicit CHitmapperDlg(HWND parent = nullptr);
    ~CHitmapperDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    // Generate button: checks the inputs, reads the input file, pairs the trees and starts a run;
    // a refused input is shown and undone.
    void OnGenerateBreakpoints();
    void ReadVersionFields();

    // The seven options, read from the controls as each pair is handed out: a list gives its
    // position or -1, a check box 1 or 0.
    std::int32_t GetWhitespaceMode();
    std::int32_t GetIgnoreCase();
    std::int32_t GetIgnoreBlankLines();
    std::int32_t GetIgnoreEol();
    std::int32_t GetIgnoreComments();
    std::int32_t GetDiffAlgorithm();
    std::int32_t GetIndentHeuristic();

    // The seven options as the built-in comparison takes them, read from the controls now.
    comparer::DiffOptions ReadDiffOptions();

    // The 1-based number of the pair whose comparison is under way, 0 when none is (or when the
    // built-in comparison compares many at once).
    std::int32_t PairUnderWay() const;
    // The user gave up waiting for the pair under way after an abort: its comparer is ended, the
    // run finishes without it and the user is told which pair was left out.
    void SignalAbort();
    // The status window's abort: no pair is handed out any more, the run ends after those under way.
    void AbortRun();

    // Inputs around a run: the input controls and the comparison mode; the two lists and 1008 are
    // left alone when disabling, and enabled with the rest.
    void EnableInputs(bool enable);

    // Settings file next to the executable (docs/settings-file.md). SaveSettings throws
    // platform::FileError when the file cannot be written.
    void LoadSettings();
    void SaveSettings();
    // The controls of the values after the twelfth line (app/settings_file.h).
    void ApplyMoreSettings(const MoreSettings& more);
    MoreSettings GatherMoreSettings();
    void SplitString(std::string text, std::vector<std::string>& list, std::string delimiter);

    // Writes the run's breakpoints to the file that edit 1023 names at that moment; a trace run's
    // file records the run (traceRun) that wrote it.
    void WriteBreakpointXML(std::vector<BreakpointXMLData> list, const std::string& traceRun = std::string());

    HICON m_hIcon;
    // The breakpoints of the last written run, in file order.
    std::vector<BreakpointXMLData> m_OutputBreakpoints;
    std::string m_BreakpointVersion;
    std::string m_ChecksumVersion;
    std::string m_TextPositionVersion;
    std::string m_AddressLocationVersion;
    std::string m_BreakpointLabel;
    std::string m_SlnFolder;
    StatusDialog m_StatusDialog;
    bool m_Abort = false;

    // A run under way: its observers and the run itself on its own threads (app/run_adapter.cpp).
    // Every run has its own number; nothing of another run is ever applied.
    struct ActiveRun;
    std::unique_ptr<ActiveRun> m_Run;
    bool m_RunActive = false;
    std::uint32_t m_RunId = 0;
    // The comparer: DuomatchU_Tool.exe in Hitmapper's own folder, never one found by searching.
    std::string m_ComparerPath;
    // How long after an abort the status window waits before it offers to stop the comparer now.
    unsigned m_StopOfferMilliseconds = 3000;
    // The file the last run wrote: the breakpoint file of the hit report; and the run, when it was a
    // trace run: the one the report measures.
    std::string m_LastOutputFile;
    std::string m_LastTraceRun;
    // A hit report being made, on a thread of its own (app/report_command.cpp), and the number of
    // the last one.
    struct ReportJob;
    struct ReportJobEnd {
        void operator()(ReportJob* job) const;  // waits for its thread
    };
    std::unique_ptr<ReportJob, ReportJobEnd> m_Report;
    std::uint32_t m_ReportNumber = 0;
    // The reading of a run's inputs (the input file, the trees, the follow mode's renames) on a
    // thread of its own, before the run starts (app/generate_command.cpp); a stop or a close ends it.
    struct InputsLoad;
    struct InputsLoadEnd {
        void operator()(InputsLoad* load) const;  // stops it and waits for its thread
    };
    std::unique_ptr<InputsLoad, InputsLoadEnd> m_Loading;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int controlId, int notifyCode) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;

  private:
    void OnBnClickedExit();
    // A 参照 button: the picker of its field; false for another control.
    bool OnBrowse(int buttonId);
    // WM_DROPFILES; drop is the HDROP.
    void OnDropFiles(void* drop);
    void OnClose();

    // The run's messages (dialog's thread): the start of the run this dialog posted to itself, a
    // comparer's replies (handed to the run), the options a comparing thread asks for, and the end.
    void OnAdvanceRun(WPARAM wParam, LPARAM lParam);
    void OnComparerReply(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnReadOptions();
    void OnRunEnded(WPARAM run);
    // The run's inputs have been read: the run starts, or the refusal is shown.
    void OnInputsLoaded(WPARAM run);
    // An abort while the inputs are read: the reading ends, and the run with it, without an output.
    void StopInputsLoad();
    // The run of a request whose inputs have been read: its plan to the status window and the engine.
    void StartLoadedRun(RunRequest request, RunInputs inputs);
    // The report button: the last run's breakpoint file and the saved logs into the report page,
    // made on a thread of its own; when it is written, the page opens in the default browser.
    void OnMakeReport();
    void OnReportMade(WPARAM report);
    // Hands the plan to the engine on threads of its own, with the comparer of the chosen mode.
    void StartRun(RunPlan plan, bool builtIn);
    // Ends the run: writes the output file (unless the run failed), enables the inputs again and
    // closes the status window. A write failure is reported after that. A written file is told in
    // the result line with its count of new and moved breakpoints.
    void FinishRun(bool writeOutput);
    // Ends the run without an output file: its comparers are ended and nothing more starts.
    void CancelRun();
    // What every end of a run does first.
    void StopRun();
    // Ends a run that cannot go on, with a message.
    void EndRunWithError(const std::string& text);
    // Shows a refused input and undoes what the generate command did to the dialog.
    void Refuse(const std::string& text);
    void RefuseFor(const std::exception& error);
    void UndoRunStart();
    // The first paint that is not of the minimised window: defaults and settings.
    void InitialiseAtFirstPaint();

    // The plan of an external run, started when the run's own start message comes.
    std::unique_ptr<RunPlan> m_PendingPlan;
};

// Set at the first paint; the status dialog reaches the dialog through it.
extern CHitmapperDlg* g_pMainDlg;
// Cleared by the first paint that is not a minimised one.
extern bool g_FirstPaint;

#endif  // HITMAPPER_APP_HITMAPPERDLG_H_
