// The progress window of a run: "pair started of pairs" and the abort button. Driven by posted
// messages only (protocol/messages.h); its window is created for each run and destroyed at its end.
#ifndef HITMAPPER_APP_STATUS_DIALOG_H_
#define HITMAPPER_APP_STATUS_DIALOG_H_

#include "platform/dialog.h"

class StatusDialog : public platform::Dialog {
  public:
    StatusDialog();

    // Shows the progress text for m_Current and m_Total.
    void UpdateStatusText();

    int m_Total = 0;
    int m_Current = 0;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    bool OnCommand(int controlId, int notifyCode) override;
    // Enter and Esc leave the progress where it is.
    void OnOK() override {}
    void OnCancel() override {}

  private:
    // First press: the run is to end after the pair under way, and the window says it waits for
    // that pair. A while later the button offers to stop that pair's comparer now.
    void OnAbort();
    void OnStopOffer();
    // Sets the progress text; the screen follows within a moment.
    void ShowText(const char* text);

    bool m_RepaintDue = false;
    bool m_Aborted = false;
    bool m_StopOffered = false;
};

#endif  // HITMAPPER_APP_STATUS_DIALOG_H_
