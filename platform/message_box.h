// Message boxes of the application: refusals (OK, no icon) and the one report of an error that
// escaped a window procedure. Both carry the application's name as caption.
#ifndef HITMAPPER_PLATFORM_MESSAGE_BOX_H_
#define HITMAPPER_PLATFORM_MESSAGE_BOX_H_

#include <exception>
#include <string>

struct HWND__;

namespace platform {

using WindowHandle = HWND__*;

// The caption of every message box; set once at start-up.
void SetApplicationName(const std::string& name);
const std::string& ApplicationName();

// Shows text owned by owner, with the application's name as caption, an OK button and no icon.
void ShowMessage(WindowHandle owner, const std::string& text);

// The text of the error report: a file error names the file and the system's reason.
std::string ErrorText(const std::exception& error);

// Reports an error that escaped a handler, with a warning icon.
void ShowError(WindowHandle owner, const std::exception& error);
// The same report of an error whose text (ErrorText) was taken when it happened.
void ShowErrorText(WindowHandle owner, const std::string& text);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_MESSAGE_BOX_H_
