// Helpers for tests that drive real windows: pumping messages until something holds, and finding
// and reading windows (dialogs, message boxes) of a thread from another thread.
#ifndef HITMAPPER_TESTING_WINDOW_DRIVER_H_
#define HITMAPPER_TESTING_WINDOW_DRIVER_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// Handles the messages of the calling thread until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);

// Handles the messages of the calling thread until done() holds, however long that takes while a
// run moves: it gives up only when, for quietMilliseconds, it has handled no message of a run
// (WM_APP and above: a comparer's replies, a status window's counts, a run's notices) and
// progress() has given the same value. A slow machine slows the wait; only a stall fails it.
// Returns done().
bool PumpWhileMoving(const std::function<bool()>& done, const std::function<std::uint64_t()>& progress,
                     DWORD quietMilliseconds = 60000);

// The first visible top-level window of the thread with this caption (any class when null) that
// accept (when given) takes.
HWND FindThreadWindow(DWORD threadId, const char* className, const std::string& caption,
                      const std::function<bool(HWND)>& accept = nullptr);

// Waits (from another thread) for such a window; null when none came in time.
HWND WaitForThreadWindow(DWORD threadId, const char* className, const std::string& caption,
                         const std::function<bool(HWND)>& accept = nullptr, DWORD milliseconds = 10000);

// A message box of the thread: a dialog with the caption and a text of its own.
HWND WaitForMessageBox(DWORD threadId, const std::string& caption, DWORD milliseconds = 10000);

std::string WindowText(HWND window);

// The text of a message box, and closing it with its OK button.
std::string MessageBoxText(HWND box);
void CloseMessageBox(HWND box);

// While it lives, a thread answers every message box of the given thread (caption as given) with
// OK and keeps their texts.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer(DWORD threadId, std::string caption);
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    ~MessageBoxAnswerer();
    std::vector<std::string> Texts();

  private:
    struct State;
    State* m_State;
};

}  // namespace testing_support

#endif  // HITMAPPER_TESTING_WINDOW_DRIVER_H_
