// The main dialog: it owns every list and text of a run. Its members are defined in the folders
// of their subsystems (run/, analysis/, breakpoints/, app/). Everything runs on the dialog's
// thread; the worker (run/comparer_worker.h) and the prefetch belong to it and end with it.
#ifndef HITMAPPER_APP_HITMAPPERDLG_H_
#define HITMAPPER_APP_HITMAPPERDLG_H_

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/diff_info.h"
#include "app/settings_file.h"
#include "app/status_dialog.h"
#include "breakpoints/breakpoint_xml_data.h"
#include "comparer/engine/diff_options.h"
#include "platform/dialog.h"
#include "platform/process.h"
#include "run/background_run.h"
#include "run/comparer_worker.h"
#include "run/pair_prefetch.h"

class CHitmapperDlg : public platform::Dialog {
  public:
    explicit CHitmapperDlg(HWND parent = nullptr);
    ~CHitmapperDlg() override;

    BOOL PreTranslateMessage(MSG* message) override;

    // Generate button: checks the inputs, reads the input file, pairs the trees and starts a run;
    // a refused input is shown and undone.
    void OnGenerateBreakpoints();
    void ReadVersionFields();

    std::string GetBeforeFile(std::int32_t index);
    std::string GetAfterFile(std::int32_t index);
    bool MakeRelativePath(std::string slnFolder, std::string afterPath, std::string& relPath);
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

    // The 1-based number of the pair whose comparison is under way, 0 when none is.
    std::int32_t PairUnderWay() const;
    // The user gave up waiting for the pair under way after an abort: its comparer is ended, the
    // run finishes without it and the user is told which pair was left out.
    void SignalAbort();
    // The status window's abort: no pair is handed out any more, the run ends after those under way.
    void AbortRun();

    // Inputs around a run: the sixteen input controls and the comparison mode; the two lists and
    // 1008 are left alone.
    void EnableInputs(bool enable);

    // Settings file next to the executable (docs/settings-file.md). SaveSettings throws
    // platform::FileError when the file cannot be written.
    void LoadSettings();
    void SaveSettings();
    // The controls of the values after the twelfth line (app/settings_file.h).
    void ApplyMoreSettings(const MoreSettings& more);
    MoreSettings GatherMoreSettings();
    void SplitString(std::string text, std::vector<std::string>& list, std::string delimiter);

    // Breakpoint files.
    // False when the file is not a breakpoint collection (no complete root element).
    bool ReadBreakpointXML(std::string path, std::vector<BreakpointXMLData>& list);
    void WriteBreakpointXML(std::vector<BreakpointXMLData> list);

    // Pairing of the two trees from edits 1010 and 1012; throws std::runtime_error("file not found").
    void MakeFilePairs();
    bool ListFilesRecursive(std::string folder, std::string prefix, std::vector<std::string>& list);
    std::string GetNoneFilePath();

    // The file update of the pair just compared.
    std::vector<ChangeInfo> MakeChangeInfoList();
    std::int32_t GetLineShift(const std::vector<ChangeInfo>& changeInfoList, std::int32_t line);
    std::vector<BreakpointXMLData> ShiftInputBreakpoints(std::string filePath,
                                                         const std::vector<ChangeInfo>& changeInfoList,
                                                         const std::vector<BreakpointXMLData>& breakpoints);
    std::vector<BreakpointXMLData> MakeChangedLineBreakpoints();
    void AppendBreakpointsOfFile(std::string filePath, std::vector<BreakpointXMLData>& dest,
                                 const std::vector<BreakpointXMLData>& source);
    bool RemoveOneDuplicateBreakpoint(std::vector<BreakpointXMLData>& list);
    void UpdateFileBreakpoints();

    HICON m_hIcon;
    std::string m_CurBeforeFile;
    std::string m_CurAfterFile;
    std::string m_CurRelPath;
    std::vector<std::string> m_BeforeFiles;
    std::vector<std::string> m_AfterFiles;
    std::vector<BreakpointXMLData> m_InputBreakpoints;
    std::vector<BreakpointXMLData> m_OutputBreakpoints;
    std::string m_BreakpointVersion;
    std::string m_ChecksumVersion;
    std::string m_TextPositionVersion;
    std::string m_AddressLocationVersion;
    std::string m_BreakpointLabel;
    std::string m_SlnFolder;
    StatusDialog m_StatusDialog;
    DWORD m_ThreadId = 0;
    bool m_Abort = false;
    // The run's switches for fewer breakpoints, and the new breakpoints written so far.
    BreakpointSwitches m_Switches;
    std::int32_t m_NewBreakpoints = 0;
    std::vector<DiffInfo> m_BeforeDiffRanges;
    std::vector<DiffInfo> m_AfterDiffRanges;

    // Run state beyond the counters. Every run has its own number; a report or message of another
    // run is never applied. m_RunStarted: the run's own start message has been handled.
    bool m_RunActive = false;
    bool m_RunStarted = false;
    std::uint32_t m_RunId = 0;
    std::int32_t m_CompletedPair = 0;
    // The comparer: DuomatchU_Tool.exe in Hitmapper's own folder, never one found by searching.
    std::string m_ComparerPath;
    // Which pairs of the run hold equal files, found ahead of the worker; it lives as long as its run.
    std::unique_ptr<PairPrefetch> m_Prefetch;
    // The worker thread, started at the first paint; null when it could not be started.
    std::unique_ptr<ComparerWorker> m_Worker;
    // The run of the built-in comparison (check box 1027), while one goes on.
    std::unique_ptr<BackgroundRun> m_BuiltInRun;
    // How long after an abort the status window waits before it offers to stop the comparer now.
    unsigned m_StopOfferMilliseconds = 3000;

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

    // The run coordinator's handlers (dialog's thread).
    void OnBeforeRange(WPARAM first, LPARAM last);
    void OnAfterRange(WPARAM first, LPARAM last);
    void OnAdvanceRun(WPARAM wParam, LPARAM lParam);
    void OnWorkerReport();
    void OnWorkerFailed();
    void OnBuiltInRunEnded(WPARAM run);
    // Hands the loaded run to a thread of its own that compares with the diff engine.
    void StartBuiltInRun();
    // The file update of the pair under way, then the next pair or the end of the run.
    void CompletePair();
    void Advance();
    // Makes the next pair current and hands it to the worker.
    void HandOutNextPair();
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
    // The first paint that is not of the minimised window: defaults, settings, worker.
    void InitialiseAtFirstPaint();
};

// Set at the first paint; the worker thread and the status dialog reach the dialog through it.
extern CHitmapperDlg* g_pMainDlg;
// Cleared by the first paint that is not a minimised one.
extern bool g_FirstPaint;
// Pairs handed to the comparer so far in the run (the index of the next one), and pairs of the run.
extern std::int32_t g_PairIndex;
extern std::int32_t g_PairCount;

#endif  // HITMAPPER_APP_HITMAPPERDLG_H_
