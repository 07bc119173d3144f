/*
 * Shows message boxes under one shared caption and turns exceptions into their text, with
 * ShowError passing through ErrorText to ShowErrorText.
 */
#include "platform/message_box.h"

#include <windows.h>

#include "platform/file.h"
#include "platform/ui_texts.h"

namespace platform {
namespace {

// Created on first use, so it is ready even for a call during static initialisation.
std::string& Name() {
    static std::string name;
    return name;
}

}  // namespace

void SetApplicationName(const std::string& name) {
    Name() = name;
}

const std::string& ApplicationName() {
    return Name();
}

void ShowMessage(WindowHandle owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), Name().c_str(), MB_OK);
}

std::string ErrorText(const std::exception& error) {
    // The cast gives null for other exceptions, which fall through to what().
    if (const FileError* fileError = dynamic_cast<const FileError*>(&error)) {
        return std::string(kFileErrorIntro) + "\n" + fileError->Path() + "\n\n" + fileError->Reason();
    }
    return std::string(kErrorIntro) + "\n" + error.what();
}

void ShowError(WindowHandle owner, const std::exception& error) {
    ShowErrorText(owner, ErrorText(error));
}

void ShowErrorText(WindowHandle owner, const std::string& text) {
    MessageBoxA(owner, text.c_str(), Name().c_str(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace platform
