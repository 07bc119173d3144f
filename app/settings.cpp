/*
 * Moves the dialog's settings between its controls and the text file Hitmapper.ini. Loading picks
 * a path, parses the content into a LoadedSettings and pushes the values into the controls; saving
 * reads the controls and has FormatSettings turn them into the text to write. The two id tables
 * serve both directions, so a position in them stands for a line of the file: reordering one would
 * give the values of existing files to other controls.
 */
#include "app/hitmapperdlg.h"

#include "app/resource.h"
#include "app/settings_file.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

// Beside the program when its folder can be written; otherwise the user's own copy, or, before the
// user has saved one, the file that came with the program.
std::string SettingsPathForLoading() {
    const std::string beside = platform::ExecutableFolder() + kSettingsFileName;
    if (platform::CanWriteIn(platform::ExecutableFolder())) return beside;
    const std::string own = platform::UserDataFolder() + kSettingsFileName;
    // The fallback may name a file that does not exist either; opening it then fails and
    // LoadSettings goes on with the defaults.
    return platform::PathExists(own) ? own : beside;
}

// The edits of the five texts, in file order.
constexpr int kTextIds[] = {IDC_MAIN_BREAKPOINT_VERSION, IDC_MAIN_CHECKSUM_VERSION, IDC_MAIN_TEXT_POSITION_VERSION,
                            IDC_MAIN_ADDRESS_LOCATION_VERSION, IDC_MAIN_LABEL};
// The controls of the seven options, in file order.
constexpr int kOptionIds[] = {IDC_MAIN_WHITESPACE,      IDC_MAIN_IGNORE_CASE,     IDC_MAIN_IGNORE_BLANK_LINES,
                              IDC_MAIN_IGNORE_EOL,      IDC_MAIN_IGNORE_COMMENTS, IDC_MAIN_ALGORITHM,
                              IDC_MAIN_INDENT_HEURISTIC};

// These two options hold a list position, the other five a check mark, so loading and saving must
// treat them apart.
bool IsList(int id) {
    return id == IDC_MAIN_WHITESPACE || id == IDC_MAIN_ALGORITHM;
}

}  // namespace

// The leading :: reaches the free function; without it this member would call itself without end.
void CHitmapperDlg::SplitString(std::string text, std::vector<std::string>& list, std::string delimiter) {
    ::SplitString(std::move(text), list, std::move(delimiter));
}

void CHitmapperDlg::LoadSettings() {
    std::string content;
    try {
        platform::File file = platform::File::OpenForReading(SettingsPathForLoading());
        content = file.ReadAll();
    } catch (const platform::FileError&) {
        // No settings yet (or none readable): the lists start at their first item.
        SetSelection(IDC_MAIN_WHITESPACE, 0);
        SetSelection(IDC_MAIN_ALGORITHM, 0);
        ApplyMoreSettings(DefaultMoreSettings());
        return;
    }
    LoadedSettings loaded = ParseSettings(content);
    if (loaded.options) {
        for (std::size_t i = 0; i < 7; ++i) {
            int id = kOptionIds[i];
            int value = (*loaded.options)[i];
            if (IsList(id)) {
                SetSelection(id, value);
            } else if (value == 1) {
                // Only 1 ticks a box; another value, such as 0 or 2, leaves it as it was instead
                // of clearing it.
                SetChecked(id, true);
            }
        }
    }
    // ParseSettings gives at most five texts, so the index stays inside kTextIds; edits beyond the
    // last text keep what they show.
    for (std::size_t i = 0; i < loaded.texts.size(); ++i) {
        SetItemText(kTextIds[i], loaded.texts[i]);
    }
    ApplyMoreSettings(loaded.more);
}

void CHitmapperDlg::ApplyMoreSettings(const MoreSettings& more) {
    SetChecked(IDC_MAIN_BUILTIN_COMPARISON, more.builtIn);
    SetChecked(IDC_MAIN_CODE_LINES_ONLY, more.codeLinesOnly);
    SetChecked(IDC_MAIN_ONE_PER_BLOCK, more.onePerBlock);
    SetChecked(IDC_MAIN_FILTER_FILES, more.filterFiles);
    SetItemText(IDC_MAIN_FILES, more.files);
    SetItemText(IDC_MAIN_EXCLUDE, more.exclude);
    SetChecked(IDC_MAIN_IGNORE_CODE_PAGE, more.ignoreCodePage);
    SetChecked(IDC_MAIN_TRACE, more.trace);
    SetChecked(IDC_MAIN_FOLLOW, more.follow);
}

MoreSettings CHitmapperDlg::GatherMoreSettings() {
    MoreSettings more;
    more.builtIn = IsChecked(IDC_MAIN_BUILTIN_COMPARISON);
    more.codeLinesOnly = IsChecked(IDC_MAIN_CODE_LINES_ONLY);
    more.onePerBlock = IsChecked(IDC_MAIN_ONE_PER_BLOCK);
    more.filterFiles = IsChecked(IDC_MAIN_FILTER_FILES);
    more.files = ItemText(IDC_MAIN_FILES);
    more.exclude = ItemText(IDC_MAIN_EXCLUDE);
    more.ignoreCodePage = IsChecked(IDC_MAIN_IGNORE_CODE_PAGE);
    more.trace = IsChecked(IDC_MAIN_TRACE);
    more.follow = IsChecked(IDC_MAIN_FOLLOW);
    return more;
}

void CHitmapperDlg::SaveSettings() {
    std::array<int, 7> options{};
    for (std::size_t i = 0; i < 7; ++i) {
        int id = kOptionIds[i];
        // A list saves its position and a box 1 or 0, the same values LoadSettings expects back.
        options[i] = IsList(id) ? Selection(id) : (IsChecked(id) ? 1 : 0);
    }
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < 5; ++i) {
        texts[i] = ItemText(kTextIds[i]);
    }
    platform::WriteFileReplacing(platform::ProgramFilePath(kSettingsFileName),
                                 FormatSettings(options, texts, GatherMoreSettings()));
}
