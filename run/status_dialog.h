// The progress window of a run: "pair started of pairs" and the abort button. Driven by posted
// messages only (run/messages.h); its window is created for each run and destroyed at its end.
#ifndef HITMAPPER_RUN_STATUS_DIALOG_H_
#define HITMAPPER_RUN_STATUS_DIALOG_H_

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
    void OnAbort();

    bool m_RepaintDue = false;
};

#endif  // HITMAPPER_RUN_STATUS_DIALOG_H_
