// The window and thread messages that drive a run, one name per receiver and number: the same
// offset from WM_APP (0x8000) means different things to different receivers. See docs/comparer.md.
#ifndef HITMAPPER_RUN_MESSAGES_H_
#define HITMAPPER_RUN_MESSAGES_H_

constexpr unsigned kAppMessageBase = 0x8000;  // WM_APP

// To the main dialog.
constexpr unsigned kMainBeforeRange = kAppMessageBase + 1;  // comparer: wParam first, lParam last line
constexpr unsigned kMainAfterRange = kAppMessageBase + 2;   // comparer: wParam first, lParam last line
constexpr unsigned kMainAdvanceRun = kAppMessageBase + 3;   // start of a run, or the comparer's pair done
// From the worker thread, which watches the comparer; wParam: 1-based number of the pair.
constexpr unsigned kMainComparerExited = kAppMessageBase + 4;      // lParam: exit code
constexpr unsigned kMainComparerNotStarted = kAppMessageBase + 5;  // lParam: system error code
constexpr unsigned kMainComparerStopped = kAppMessageBase + 6;     // ended by the abort button

// To the worker thread.
constexpr unsigned kWorkerNextPair = kAppMessageBase + 1;
constexpr unsigned kWorkerQuit = kAppMessageBase + 2;

// To the status dialog.
constexpr unsigned kStatusReset = kAppMessageBase + 1;
constexpr unsigned kStatusPairCount = kAppMessageBase + 2;    // wParam: pairs of the run
constexpr unsigned kStatusPairStarted = kAppMessageBase + 3;  // wParam: 1-based number of the pair
constexpr unsigned kStatusDefaultOk = kAppMessageBase + 4;

// Dialog controls the comparer reads through the main dialog's window.
constexpr int kWhitespaceListId = 1000;

#endif  // HITMAPPER_RUN_MESSAGES_H_
