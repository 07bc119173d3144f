#include "run/pair_comparers.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "comparer/command_line.h"
#include "comparer/engine/diff.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "protocol/messages.h"
#include "run/comparer_command.h"
#include "run/ui_texts.h"

namespace {

[[noreturn]] void FailPair(const char* format, const std::string& beforeFile, const std::string& afterFile,
                           const std::string& detail) {
    char text[4096];
    std::snprintf(text, sizeof text, format, beforeFile.c_str(), afterFile.c_str(), detail.c_str());
    throw PairFailure(text);
}

}  // namespace

PairRanges BuiltInComparer::Compare(const std::string& beforeFile, const std::string& afterFile) {
    std::optional<std::string> afterText;
    return CompareKeepingAfterText(beforeFile, afterFile, afterText);
}

PairRanges BuiltInComparer::CompareKeepingAfterText(const std::string& beforeFile, const std::string& afterFile,
                                                    std::optional<std::string>& afterText) {
    std::string before;
    std::string after;
    try {
        platform::File::OpenForReading(beforeFile).ReadAllInto(before);
        platform::File::OpenForReading(afterFile).ReadAllInto(after);
    } catch (const platform::FileError& error) {
        FailPair(kPairNotRead, beforeFile, afterFile, platform::ErrorText(error));
    }
    if (before == after) return {};
    PairRanges ranges =
        RangesOf(comparer::CompareTexts(before, after, m_Options, comparer::CommentSyntaxForPath(beforeFile),
                                        comparer::CommentSyntaxForPath(afterFile), platform::Cp932ToUtf8));
    afterText = std::move(after);
    return ranges;
}

std::array<int, 7> ComparerOptionValues(const comparer::DiffOptions& options) {
    return {comparer::WhitespacePosition(options.whitespace),
            options.ignoreCase ? 1 : 0,
            options.ignoreBlankLines ? 1 : 0,
            options.ignoreEol ? 1 : 0,
            options.ignoreComments ? 1 : 0,
            comparer::AlgorithmPosition(options.algorithm),
            options.indentHeuristic ? 1 : 0};
}

namespace {

constexpr char kReplyWindowClass[] = "HitmapperComparerReplies";

// What the comparer of one pair has posted so far.
struct Replies {
    PairRanges ranges;
    bool completed = false;
};

LRESULT CALLBACK ReplyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* replies = reinterpret_cast<Replies*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (replies != nullptr && !replies->completed) {
        // Range messages carry 32-bit line numbers, taken as they are.
        DiffInfo range{static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam)};
        switch (message) {
            case kMainBeforeRange:
                replies->ranges.before.push_back(range);
                return 0;
            case kMainAfterRange:
                replies->ranges.after.push_back(range);
                return 0;
            case kMainAdvanceRun:
                replies->completed = true;
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterReplyWindowClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ReplyWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kReplyWindowClass;
        RegisterClassA(&windowClass);
    });
}

// A message-only window of the calling thread, destroyed with its owner.
class ReplyWindow {
  public:
    explicit ReplyWindow(Replies& replies) {
        RegisterReplyWindowClass();
        m_Window = CreateWindowExA(0, kReplyWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        if (m_Window != nullptr) SetWindowLongPtrA(m_Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&replies));
    }
    ReplyWindow(const ReplyWindow&) = delete;
    ReplyWindow& operator=(const ReplyWindow&) = delete;
    ~ReplyWindow() {
        if (m_Window != nullptr) DestroyWindow(m_Window);
    }
    HWND Handle() const { return m_Window; }

  private:
    HWND m_Window = nullptr;
};

void DispatchWaiting() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&message);
    }
}

constexpr DWORD kCancelPollMilliseconds = 100;
// A comparer that has posted its completion gets this long to end by itself.
constexpr DWORD kExitGraceMilliseconds = 5000;

}  // namespace

PairRanges ExternalComparer::Compare(const std::string& beforeFile, const std::string& afterFile) {
    // Two files with the same bytes need no comparer, as in the dialog; a file that cannot be read
    // is left to the comparer, which says so.
    if (platform::SameContent(beforeFile, afterFile, &m_Cancel)) return {};
    Replies replies;
    ReplyWindow window(replies);
    if (window.Handle() == nullptr) {
        FailPair(kComparerNotStarted, beforeFile, afterFile, platform::SystemErrorText(GetLastError()));
    }
    std::string commandLine =
        MakeComparerCommandLine(m_Program, beforeFile, afterFile, reinterpret_cast<std::intptr_t>(window.Handle()),
                                m_Options, m_IgnoreCodePage);
    platform::Process process;
    unsigned long error = 0;
    bool started;
    {
        // One start at a time: under Wine, processes started from several threads at once now and
        // then fail with an internal error (seen about once in a few hundred starts).
        static std::mutex starting;
        std::lock_guard<std::mutex> guard(starting);
        started = platform::Process::StartHidden(m_Program, commandLine, process, error);
    }
    if (!started) {
        FailPair(kComparerNotStarted, beforeFile, afterFile, platform::SystemErrorText(error));
    }
    HANDLE handle = static_cast<HANDLE>(process.Handle());
    while (!replies.completed) {
        if (m_Cancel) {
            process.Terminate();
            FailPair(kPairStopped, beforeFile, afterFile, "");
        }
        DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, kCancelPollMilliseconds, QS_ALLPOSTMESSAGE);
        DispatchWaiting();
        if (woke == WAIT_OBJECT_0) {
            // Everything the comparer posted is queued before its end is seen.
            DispatchWaiting();
            break;
        }
    }
    if (!replies.completed) {
        char text[4096];
        std::snprintf(text, sizeof text, kComparerFailed, process.ExitCode(), beforeFile.c_str(), afterFile.c_str());
        throw PairFailure(text);
    }
    if (WaitForSingleObject(handle, kExitGraceMilliseconds) != WAIT_OBJECT_0) process.Terminate();
    return std::move(replies.ranges);
}
