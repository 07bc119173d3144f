// The settings file Hitmapper.ini: twelve lines (a thirteenth for the built-in comparison), each ended by a line feed,
// whose meaning is their number (docs/settings-file.md). Window-free; the dialog applies and gathers the values.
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
// The values after the twelfth line, each with its value for a file that does not have it (every
// file written before there was one).
struct MoreSettings {
    bool builtIn = false;         // line 13: 1 for the built-in comparison
    bool codeLinesOnly = false;   // line 14
    bool onePerBlock = false;     // line 15
    bool filterFiles = false;     // line 16: only the files of the patterns below
    std::string files;            // line 17: the patterns of the files to compare
    std::string exclude;          // line 18: the patterns of the files to leave out
    bool ignoreCodePage = false;  // line 19
    bool trace = false;           // line 20: the new breakpoints as tracepoints
    bool follow = false;          // line 21: input breakpoints follow their code
    bool operator==(const MoreSettings& other) const;
};

// The source types the comparer knows the comments of: the patterns the dialog offers at first.
extern const char kDefaultFilePatterns[];
MoreSettings DefaultMoreSettings();

struct LoadedSettings {
    std::optional<std::array<int, 7>> options;
    std::vector<std::string> texts;
    MoreSettings more = DefaultMoreSettings();
};
LoadedSettings ParseSettings(std::string_view content);

// The file's bytes for the seven values and five texts, and lines 13 to 18 only when one of those
// values is not its default: with them all at their defaults the file is byte for byte what it
// always was. Each later line is written only when it or a line after it is on.
std::string FormatSettings(const std::array<int, 7>& options, const std::array<std::string, 5>& texts,
                           const MoreSettings& more = DefaultMoreSettings());

#endif  // HITMAPPER_APP_SETTINGS_FILE_H_
