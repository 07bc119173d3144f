// The system's pickers for a folder, a file to open and a file to save, in the ANSI code page.
// A test can answer them in the user's place.
#ifndef HITMAPPER_PLATFORM_PICKERS_H_
#define HITMAPPER_PLATFORM_PICKERS_H_

#include <functional>
#include <optional>
#include <string>

namespace platform {

// kOpenFiles takes one or more files, given back joined by ';'.
enum class PickerKind { kFolder, kOpenFile, kSaveFile, kOpenFiles };

struct PickerRequest {
    PickerKind kind;
    void* owner;                    // the window the picker belongs to
    std::string startIn;            // the folder it starts in (may be empty)
    std::string fileName;           // the file name it offers (file pickers)
    std::string filter;             // file pickers: pairs of description and pattern, each ended by '\0'
    std::string extension = "xml";  // the save picker adds it to a name typed without one
};

// The chosen path, or nothing when the user cancelled. The save picker asks before a file is
// replaced.
std::optional<std::string> Pick(const PickerRequest& request);

// From now on Pick calls answer instead of showing a picker; an empty function shows them again.
void AnswerPickers(std::function<std::optional<std::string>(const PickerRequest&)> answer);

// Opens a document with the program the system opens its type with (a page in the default
// browser); false when it could not. A test can take the system's place, as for the pickers.
bool OpenDocument(const std::string& path);
void AnswerOpenDocument(std::function<bool(const std::string&)> answer);

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_PICKERS_H_
