// The settings file Hitmapper.ini: twelve lines (a thirteenth for the built-in comparison), each ended by a line feed, whose meaning is their
// number (docs/settings-file.md). Window-free; the dialog applies and gathers the values.
#ifndef HITMAPPER_APP_SETTINGS_FILE_H_
#define HITMAPPER_APP_SETTINGS_FILE_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kSettingsFileName[] = "Hitmapper.ini";

// Appends the pieces of text between delimiters; the list is not emptied first. An empty text gives
// one empty piece, and a text ending with the delimiter a last empty one.
void SplitString(std::string text, std::vector<std::string>& list, std::string delimiter);

// What a file's content holds. The seven options in file order: white-space list position, ignore
// case, ignore blank lines, ignore line ends, ignore comments, algorithm list position, indent
// heuristic; the texts: Breakpoint, Checksum, TextPosition and AddressLocation versions, label.
// options is empty when there are fewer than seven lines; texts holds
// one text for each line after the seventh, at most five. The content ends at its first zero byte.
// builtIn: a thirteenth line reading 1 asks for the built-in comparison; a file without it (every
// file written before there was one) keeps the external comparer.
struct LoadedSettings {
    std::optional<std::array<int, 7>> options;
    std::vector<std::string> texts;
    bool builtIn = false;
};
LoadedSettings ParseSettings(std::string_view content);

// The file's bytes for the seven values and five texts, and a thirteenth line "1" only when the
// built-in comparison is on: with it off the file is byte for byte what it always was.
std::string FormatSettings(const std::array<int, 7>& options, const std::array<std::string, 5>& texts,
                           bool builtIn = false);

#endif  // HITMAPPER_APP_SETTINGS_FILE_H_
