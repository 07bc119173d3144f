/*
 * Compares a pair of files in one of two ways: BuiltInComparer reads both texts and compares them
 * in this process, while ExternalComparer starts a comparer program. That program answers with
 * window messages, which reach a ReplyMailbox through Deliver; Run opens the mailbox, starts the
 * process and waits for the completion message. Both report equal files early through sameBytes,
 * throw PairGivenUp when the pair is to be given up and PairFailure when it fails.
 */
#include "run/pair_comparers.h"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "comparer/command_line.h"
#include "comparer/engine/diff.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "protocol/messages.h"
#include "run/comparer_command.h"
#include "run/ui_texts.h"

namespace {

// format receives three strings in this order: before path, after path, detail. Text beyond 4095
// characters is cut off.
[[noreturn]] void FailPair(const char* format, const std::string& beforeFile, const std::string& afterFile,
                           const std::string& detail) {
    char text[4096];
    std::snprintf(text, sizeof text, format, beforeFile.c_str(), afterFile.c_str(), detail.c_str());
    throw PairFailure(text);
}

}  // namespace

PairComparison BuiltInComparer::Compare(const PairTask& task, const RunControl& control) {
    std::string before;
    std::string after;
    try {
        platform::File::OpenForReading(task.beforeFile).ReadAllInto(before);
        platform::File::OpenForReading(task.afterFile).ReadAllInto(after);
    } catch (const platform::FileError& error) {
        FailPair(kPairNotRead, task.beforeFile, task.afterFile, platform::ErrorText(error));
    }
    PairComparison result;
    if (before == after) {
        result.sameBytes = true;
        return result;
    }
    try {
        result.ranges = RangesOf(comparer::CompareTexts(
            before, after, m_Options, comparer::CommentSyntaxForPath(task.beforeFile),
            comparer::CommentSyntaxForPath(task.afterFile), platform::Cp932ToUtf8, &control.CancelFlag()));
    } catch (const comparer::ComparisonStopped&) {
        // Translated into the exception ExternalComparer throws as well, so a caller has one type
        // to handle for a pair given up.
        throw PairGivenUp();
    }
    // Moved last, since CompareTexts reads the text above. For equal files the function has
    // returned before this, so afterText is not filled in.
    result.afterText = std::move(after);
    return result;
}

// The order is that of the option fields, because MakeComparerCommandLine writes the values as
// they stand. With ignoreCase as the one flag set, the second value is 1 and the third, fourth,
// fifth and seventh are 0.
std::array<int, 7> ComparerOptionValues(const comparer::DiffOptions& options) {
    return {comparer::WhitespacePosition(options.whitespace),
            options.ignoreCase ? 1 : 0,
            options.ignoreBlankLines ? 1 : 0,
            options.ignoreEol ? 1 : 0,
            options.ignoreComments ? 1 : 0,
            comparer::AlgorithmPosition(options.algorithm),
            options.indentHeuristic ? 1 : 0};
}

bool ReplyMailbox::IsReply(unsigned message) {
    return message == kMainBeforeRange || message == kMainAfterRange || message == kMainAdvanceRun ||
           message == kMainReplyMark;
}

// Clears what the previous pair left, so one mailbox can serve pairs one after another. The marks
// are not reset: they go on counting, so a late mark of an earlier pair is too low to pass for a
// new one.
void ReplyMailbox::Open() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Open = true;
    m_Completed = false;
    m_Ranges = PairRanges();
    m_Arrived.Reset();
}

void ReplyMailbox::Close() {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Until the next Open, ranges and completions are dropped, so a late message is not counted
    // for a pair.
    m_Open = false;
}

// Ranges are kept in order of arrival and count only between Open and the first completion. A mark
// is taken even while the mailbox is closed.
void ReplyMailbox::Deliver(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    bool awaited = false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (message == kMainReplyMark) {
            m_SyncedMark = wParam;
            awaited = true;
        } else if (m_Open && !m_Completed) {
            // Both values are narrowed to 32 bits: wParam 12 and lParam 15 give the range {12,
            // 15}.
            DiffInfo range{static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam)};
            if (message == kMainBeforeRange) m_Ranges.before.push_back(range);
            if (message == kMainAfterRange) m_Ranges.after.push_back(range);
            if (message == kMainAdvanceRun) m_Completed = awaited = true;
        }
    }
    // The waiting comparison looks at the completion and the marks only. A range wakes nobody: a
    // wake-up costs the waiting thread a few round trips to the system, where threads are emulated
    // as much as the message itself, and a comparer may send thousands of ranges.
    if (awaited) m_Arrived.Set();
}

bool ReplyMailbox::Completed() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Completed;
}

PairRanges ReplyMailbox::TakeRanges() {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Hands the lists over without copying them; Open puts fresh ones in place for the next pair.
    return std::move(m_Ranges);
}

std::uintptr_t ReplyMailbox::NextMark() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return ++m_LastMark;
}

bool ReplyMailbox::Synced(std::uintptr_t mark) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Marks rise by one, so a later mark proves the earlier ones: when 3 is awaited, 4 will do.
    return m_SyncedMark >= mark;
}

namespace {

constexpr char kReplyWindowClass[] = "HitmapperComparerReplies";

LRESULT CALLBACK ReplyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until the constructor of ReplyWindow has stored the pointer, so messages sent during
    // the window's creation get the default handling.
    auto* mailbox = reinterpret_cast<ReplyMailbox*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (mailbox != nullptr && ReplyMailbox::IsReply(message)) {
        mailbox->Deliver(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterReplyWindowClass() {
    // A class name can be registered once in a process, but a window is made for each pair
    // compared without a shared mailbox. Threads that arrive together wait here until the class
    // exists.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ReplyWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kReplyWindowClass;
        RegisterClassA(&windowClass);
    });
}

// A message-only window of the calling thread that hands what it receives to a mailbox; destroyed
// with its owner.
class ReplyWindow {
  public:
    explicit ReplyWindow(ReplyMailbox& mailbox) {
        RegisterReplyWindowClass();
        m_Window = CreateWindowExA(0, kReplyWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        if (m_Window != nullptr) SetWindowLongPtrA(m_Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&mailbox));
    }
    ReplyWindow(const ReplyWindow&) = delete;
    ReplyWindow& operator=(const ReplyWindow&) = delete;
    // Has to run on the thread that made the window, since the system refuses DestroyWindow from
    // another.
    ~ReplyWindow() {
        if (m_Window != nullptr) DestroyWindow(m_Window);
    }
    HWND Handle() const { return m_Window; }

  private:
    HWND m_Window = nullptr;
};

// Handles what is waiting for the calling thread's own windows (the message-only reply window).
void DispatchWaiting() {
    MSG message;
    // Dispatching calls ReplyWindowProc on this thread, so replies that were waiting are in the
    // mailbox on return.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

// How often a waiting comparison looks whether it is to give up.
constexpr DWORD kPollMilliseconds = 100;

}  // namespace

// The fixed options are wrapped in a function, so Compare asks for them in the same way whichever
// constructor was used.
ExternalComparer::ExternalComparer(std::string program, const Options& options)
    : m_Program(std::move(program)), m_ReadOptions([options](const RunControl&) { return options; }) {}

// The mailbox is kept by address and must outlive this object. It holds the replies of one pair,
// so calls of Compare that share it must not overlap.
ExternalComparer::ExternalComparer(std::string program, ReadOptions readOptions, std::intptr_t replyWindow,
                                   ReplyMailbox& mailbox)
    : m_Program(std::move(program)),
      m_ReadOptions(std::move(readOptions)),
      m_ReplyWindow(replyWindow),
      m_Mailbox(&mailbox) {}

ExternalComparer::~ExternalComparer() {
    for (platform::Process& process : m_Lingering) process.Terminate();
}

PairComparison ExternalComparer::Compare(const PairTask& task, const RunControl& control) {
    PairComparison result;
    // Two files with the same bytes need no comparer; a file that cannot be read is left to the
    // comparer, which says so.
    if (platform::SameContent(task.beforeFile, task.afterFile, &control.CancelFlag())) {
        result.sameBytes = true;
        return result;
    }
    // The content check is given the cancel flag, so its false alone is no reason to go on.
    if (control.GivingUp(task.number)) throw PairGivenUp();
    std::optional<Options> options = m_ReadOptions(control);
    if (!options) throw PairGivenUp();
    if (m_Mailbox != nullptr) {
        result.ranges = Run(task, control, *options, m_ReplyWindow, *m_Mailbox);
    } else {
        ReplyMailbox mailbox;
        // Declared after the mailbox and therefore destroyed first: the window never holds a
        // pointer to a mailbox that is gone.
        ReplyWindow window(mailbox);
        if (window.Handle() == nullptr) {
            FailPair(kComparerNotStarted, task.beforeFile, task.afterFile, platform::LastSystemErrorText());
        }
        result.ranges = Run(task, control, *options, reinterpret_cast<std::intptr_t>(window.Handle()), mailbox);
    }
    return result;
}

PairRanges ExternalComparer::Run(const PairTask& task, const RunControl& control, const Options& options,
                                 std::intptr_t window, ReplyMailbox& mailbox) {
    std::string commandLine = MakeComparerCommandLine(m_Program, task.beforeFile, task.afterFile, window,
                                                      options.values, options.ignoreCodePage);
    mailbox.Open();
    // Closes the mailbox when an exception leaves the function too. On the normal way out it runs
    // after TakeRanges has moved the ranges into the return value.
    struct CloseOnExit {
        ReplyMailbox& mailbox;
        ~CloseOnExit() { mailbox.Close(); }
    } closeOnExit{mailbox};

    platform::Process process;
    unsigned long error = 0;
    bool started = platform::Process::StartHidden(m_Program, commandLine, process, error);
    if (!started) FailPair(kComparerNotStarted, task.beforeFile, task.afterFile, platform::SystemErrorText(error));

    HANDLE handles[2] = {static_cast<HANDLE>(process.Handle()), static_cast<HANDLE>(mailbox.Event())};
    bool exited = false;
    for (;;) {
        // Re-armed before each look, so that what arrives after the look wakes the wait.
        mailbox.Rearm();
        // Looked at first, so a finished pair counts even if its process has ended or giving up
        // was requested meanwhile.
        if (mailbox.Completed()) break;
        if (control.GivingUp(task.number)) {
            process.Terminate();
            throw PairGivenUp();
        }
        // True only on a pass after the mark has been dealt with: the process is gone and its
        // completion never came, so the pair has failed.
        if (exited) {
            char text[4096];
            std::snprintf(text, sizeof text, kComparerFailed, process.ExitCode(), task.beforeFile.c_str(),
                          task.afterFile.c_str());
            throw PairFailure(text);
        }
        // Returns when the process ends, the mailbox event is set, a message is posted or 100 ms
        // have passed, so GivingUp is checked about ten times a second even when nothing arrives.
        DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, kPollMilliseconds, QS_ALLPOSTMESSAGE);
        DispatchWaiting();
        // The process is the first handle and wins when both are signalled. A completion that came
        // with it is still found at the top of the loop.
        if (woke == WAIT_OBJECT_0) {
            // The comparer has ended. Everything it posted is queued for the reply window before a
            // mark posted now; once the mark has arrived, so has all of that.
            exited = true;
            std::uintptr_t mark = mailbox.NextMark();
            bool posted = PostMessageA(reinterpret_cast<HWND>(window), kMainReplyMark, mark, 0) != FALSE;
            for (;;) {
                mailbox.Rearm();
                // If the mark could not be posted there is nothing to wait for, and the outer loop
                // decides by what has arrived.
                if (!posted || mailbox.Synced(mark)) break;
                if (control.GivingUp(task.number)) throw PairGivenUp();
                // Waits on the mailbox event alone: the handle of an ended process stays signalled
                // and would end each wait at once.
                MsgWaitForMultipleObjects(1, &handles[1], FALSE, kPollMilliseconds, QS_ALLPOSTMESSAGE);
                DispatchWaiting();
            }
        }
    }
    // A comparer that has said all it had to say but stays is let go on: it is ended with the run.
    if (!process.HasExited()) Linger(std::move(process));
    return mailbox.TakeRanges();
}

// Drops the processes that have ended before adding this one, so the list does not pile up
// finished comparers. The lock allows comparisons on several threads to add theirs.
void ExternalComparer::Linger(platform::Process process) {
    std::lock_guard<std::mutex> guard(m_LingeringLock);
    for (auto it = m_Lingering.begin(); it != m_Lingering.end();) {
        it = it->HasExited() ? m_Lingering.erase(it) : it + 1;
    }
    m_Lingering.push_back(std::move(process));
}
