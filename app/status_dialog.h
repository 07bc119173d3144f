// The progress window of a run: "pair started of pairs" and the abort button. Driven by posted
// messages only (protocol/messages.h); its window is created for each run and destroyed at its end.
#ifndef HITMAPPER_APP_STATUS_DIALOG_H_
#define HITMAPPER_APP_STATUS_DIALOG_H_

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/dialog.h"

class StatusDialog : public platform::Dialog {
  public:
    // What the window's button acts on: the run it shows, handed in by its owner.
    struct Actions {
        std::function<void()> stop;                  // 中断: no pair is handed out any more
        std::function<std::int32_t()> pairUnderWay;  // the pair waited for; 0 when none
        std::function<void(std::int32_t)> giveUp;    // 今すぐ停止: that pair's comparison ends now
        unsigned stopOfferMilliseconds = 3000;       // how long after a stop the window offers 今すぐ停止
    };

    StatusDialog();
    void SetActions(Actions actions) { m_Actions = std::move(actions); }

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

    std::int32_t PairUnderWay() const { return m_Actions.pairUnderWay ? m_Actions.pairUnderWay() : 0; }

    Actions m_Actions;
    bool m_RepaintDue = false;
    bool m_Aborted = false;
    bool m_StopOffered = false;
};

#endif  // HITMAPPER_APP_STATUS_DIALOG_H_
