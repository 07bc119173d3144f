/*
 * Drives windows from tests in two ways. The pump functions run on the thread that owns the
 * windows and dispatch its messages until a condition holds. The find and wait functions poll
 * another thread's top-level windows without pumping, so that thread must handle its own messages
 * meanwhile. Message boxes build on the window search, and MessageBoxAnswerer repeats find, read
 * and close on a thread of its own, sharing the collected texts under a lock.
 */
#include "testing/window_driver.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace testing_support {

// done() is tested before the deadline, so a condition that already holds succeeds even with 0
// milliseconds. The deadline is looked at only between drains of the queue; a slow handler can
// overrun it.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() >= deadline) return false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // A handler may just have met the condition; testing here saves a needless wait.
        if (done()) break;
        // Wakes on new input or after 10 ms, so a condition that changes without a message is
        // still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

bool PumpWhileMoving(const std::function<bool()>& done, const std::function<std::uint64_t()>& progress,
                     DWORD quietMilliseconds) {
    std::uint64_t seen = progress();
    ULONGLONG moved = GetTickCount64();
    while (!done()) {
        bool runMessage = false;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Paint, timer and input messages lie below WM_APP and do not count as movement, so a
            // window that merely repaints cannot keep the wait alive.
            runMessage |= message.message >= WM_APP;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done()) break;
        const std::uint64_t now = progress();
        if (runMessage || now != seen) {
            seen = now;
            // Taken after the handlers have run, so the time a run's message spends in its handler
            // is not counted as quiet.
            moved = GetTickCount64();
        } else if (GetTickCount64() - moved >= quietMilliseconds) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

namespace {

// Borrows the arguments of FindThreadWindow, which outlive it because EnumThreadWindows returns
// only when the enumeration is over.
struct Search {
    const char* className;
    const std::string* caption;
    const std::function<bool(HWND)>* accept;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM parameter) {
    Search* search = reinterpret_cast<Search*>(parameter);
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    // The cheap tests come first: WindowText sends a message and may wait up to a second. An empty
    // accept takes any window.
    if (IsWindowVisible(window) && (search->className == nullptr || std::string(name) == search->className) &&
        WindowText(window) == *search->caption && (!*search->accept || (*search->accept)(window))) {
        search->found = window;
        // FALSE ends the enumeration, so the first match stays in found.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND FindThreadWindow(DWORD threadId, const char* className, const std::string& caption,
                      const std::function<bool(HWND)>& accept) {
    Search search{className, &caption, &accept, nullptr};
    EnumThreadWindows(threadId, Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForThreadWindow(DWORD threadId, const char* className, const std::string& caption,
                         const std::function<bool(HWND)>& accept, DWORD milliseconds) {
    ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        // Searches before looking at the clock, so at least one search is made even with 0
        // milliseconds.
        if (HWND window = FindThreadWindow(threadId, className, caption, accept)) return window;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(10);
    }
}

std::string WindowText(HWND window) {
    char text[4096] = {};
    // Sent across threads; a window that does not answer within a second reads as empty.
    DWORD_PTR length = 0;
    // Zero means failure or timeout. Otherwise length is the count of characters copied, without
    // the terminator: at most 4095, longer texts being cut.
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                             &length)) {
        return {};
    }
    return std::string(text, static_cast<std::size_t>(length));
}

HWND WaitForMessageBox(DWORD threadId, const std::string& caption, DWORD milliseconds) {
    return WaitForThreadWindow(
        threadId, "#32770", caption, [](HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; }, milliseconds);
}

std::string MessageBoxText(HWND box) {
    return WindowText(GetDlgItem(box, 0xFFFF));
}

// Posted, not sent: it returns at once, and the box may still be there afterwards.
void CloseMessageBox(HWND box) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// The constructor's thread and the owner share this: stop is atomic, and texts is touched only
// under lock.
struct MessageBoxAnswerer::State {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<std::string> texts;
    std::thread thread;
};

MessageBoxAnswerer::MessageBoxAnswerer(DWORD threadId, std::string caption) : m_State(new State) {
    State* state = m_State;
    state->thread = std::thread([state, threadId, caption] {
        while (!state->stop) {
            HWND box = FindThreadWindow(threadId, "#32770", caption,
                                        [](HWND window) { return GetDlgItem(window, 0xFFFF) != nullptr; });
            if (box == nullptr) {
                Sleep(10);
                continue;
            }
            std::string text = MessageBoxText(box);
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->texts.push_back(text);
            }
            // The loop after this waits for the box to vanish; otherwise the next search could
            // find it again and record its text twice.
            CloseMessageBox(box);
            while (!state->stop && IsWindow(box) && IsWindowVisible(box)) Sleep(10);
        }
    });
}

// The order matters: stop ends the loop, join waits for the thread's last use of State, and only
// then may it be deleted.
MessageBoxAnswerer::~MessageBoxAnswerer() {
    m_State->stop = true;
    m_State->thread.join();
    delete m_State;
}

// Returns a copy made under the lock, so the caller can read it while the thread goes on adding.
std::vector<std::string> MessageBoxAnswerer::Texts() {
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->texts;
}

}  // namespace testing_support
