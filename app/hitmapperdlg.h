// The main dialog: the user's inputs, the status window, and the adapter that fills a run's request
// from the controls, hands it to a run session (run/run_session.h) and shows what the run reports. Everything here runs
// on the dialog's thread; the run's threads belong to the run, which ends with the dialog.
#ifndef HITMAPPER_APP_HITMAPPERDLG_H_
#define HITMAPPER_APP_HITMAPPERDLG_H_

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "app/status_dialog.h"
#include "comparer/engine/diff_options.h"
#include "platform/dialog.h"
#include "run/pair_comparers.h"
#include "run/run_session.h"

class CHitmapperDlg : public platform::Dialog {
  public:
    explicit CHitmapperDlg(HWND parent = nullptr);
    ~CHitmapperDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    // Generate button: checks the inputs, reads the input file, pairs the trees and starts a run;
    // a refused input is shown and undone.
    void OnGenerateBreakpoints();
    // Every input of a run as the controls show them now: the request is filled once, at the start.
    RunRequest ReadRunRequest();

    // The comparison options as the controls show them now: as the built-in comparison takes them,
    // and as the comparer program's command line carries them (a list's position or -1, a check box
    // 1 or 0), which the comparer program's run reads again as each pair is handed out.
    struct ComparisonOptions {
        comparer::DiffOptions options;
        ExternalComparer::Options values;
    };
    ComparisonOptions ReadComparisonOptions();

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

    HICON m_hIcon;
    std::string m_SlnFolder;
    StatusDialog m_StatusDialog;

    // The run under way, from the press of the button to the end of the run; null when none is.
    // Every run has its own number; nothing of another run is ever applied.
    std::unique_ptr<RunSession> m_Run;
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
    // The report button's own text, while it reads 中断 for a test program under way.
    std::string m_MakeReportText;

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
    // The report button: the last run's breakpoint file and the saved logs into the report page,
    // made on a thread of its own; when it is written, the page opens in the default browser.
    void OnMakeReport();
    void OnReportMade(WPARAM report);
    // Starts the comparing, with the outputs that show it.
    void StartRun();
    // The run has ended (or could not start): its comparers are ended, the inputs are enabled again
    // and the status window closes; then a written file is told in the result line with its count
    // of new and moved breakpoints, or the reason the run ended without one is shown.
    void ShowRunResult(const RunResult& result);
    // Ends the run without an output file: its comparers are ended and nothing more starts.
    void CancelRun();
    // Ends a run that cannot go on, with a message.
    void EndRunWithError(const std::string& text);
    // Shows a refused input (as a message, or as an error report) and undoes what the generate
    // command did to the dialog.
    void Refuse(const std::string& text, bool asError = false);
    void UndoRunStart();
    // The first paint that is not of the minimised window: defaults and settings.
    void InitialiseAtFirstPaint();
};

// Set at the first paint: the dialog the program shows.
extern CHitmapperDlg* g_pMainDlg;
// Cleared by the first paint that is not a minimised one.
extern bool g_FirstPaint;

#endif  // HITMAPPER_APP_HITMAPPERDLG_H_
