// The window and thread messages that drive a run, one name per receiver and number: the same
// offset from WM_APP (0x8000) means different things to different receivers. See docs/comparer.md.
#ifndef HITMAPPER_PROTOCOL_MESSAGES_H_
#define HITMAPPER_PROTOCOL_MESSAGES_H_

constexpr unsigned kAppMessageBase = 0x8000;  // WM_APP

// To the main dialog.
constexpr unsigned kMainBeforeRange = kAppMessageBase + 1;  // comparer: wParam first, lParam last line
constexpr unsigned kMainAfterRange = kAppMessageBase + 2;   // comparer: wParam first, lParam last line
constexpr unsigned kMainAdvanceRun = kAppMessageBase + 3;   // start of a run, or the comparer's pair done
// The start of a run carries this in wParam and the run's number in lParam, which tells it apart
// from a completion that a comparer of an earlier run still posts.
constexpr unsigned long kRunStartTag = 0x48524E53;
// From a run's thread: the run has ended; wParam is the run's number.
constexpr unsigned kMainRunEnded = kAppMessageBase + 6;
// From a comparing thread, behind a comparer that has ended: everything it posted has arrived once
// this has; wParam is the mark.
constexpr unsigned kMainReplyMark = kAppMessageBase + 7;
// From a comparing thread, sent: the comparison options as the dialog shows them (lResult packed,
// app/ reads it back).
constexpr unsigned kMainReadOptions = kAppMessageBase + 8;

// From the thread that makes a hit report: it is made; wParam is the report's number.
constexpr unsigned kMainReportMade = kAppMessageBase + 9;

// From the thread that reads a run's inputs: they are read (or the reading was stopped or
// refused); wParam is the run's number.
constexpr unsigned kMainInputsLoaded = kAppMessageBase + 10;

// To the status dialog.
constexpr unsigned kStatusReset = kAppMessageBase + 1;
constexpr unsigned kStatusPairCount = kAppMessageBase + 2;  // wParam: pairs of the run
constexpr unsigned kStatusPairStarted =
    kAppMessageBase + 3;  // wParam: 1-based number of the pair (built-in: pairs done)
constexpr unsigned kStatusDefaultOk = kAppMessageBase + 4;

// Dialog controls the comparer reads through the main dialog's window.
constexpr int kWhitespaceListId = 1000;

#endif  // HITMAPPER_PROTOCOL_MESSAGES_H_
