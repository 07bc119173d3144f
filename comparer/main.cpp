// DuomatchU_Tool.exe: compares two files line by line and reports the differing blocks to the
// window named on its command line, then the completion. Exit codes: 0 done, 2 bad command line,
// 3 a file could not be read (nothing is reported then), 4 the window went away.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "comparer/command_line.h"
#include "comparer/engine/diff.h"
#include "platform/arguments.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "protocol/messages.h"

namespace {

constexpr int kExitBadCommandLine = 2;
constexpr int kExitUnreadableFile = 3;
constexpr int kExitWindowGone = 4;

// The text the dialog's white-space list shows at a position, asked of the dialog itself.
std::optional<std::string> WhitespaceItemText(HWND window, int position) {
    HWND list = GetDlgItem(window, kWhitespaceListId);
    if (list == nullptr || position < 0) return std::nullopt;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(position), 0, SMTO_ABORTIFHUNG, 5000,
                             &length) ||
        static_cast<LRESULT>(length) == CB_ERR || length > 256) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(list, CB_GETLBTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied) ||
        static_cast<LRESULT>(copied) == CB_ERR) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

// Posts, waiting while the receiver's queue is full; false when the window is gone.
bool Post(HWND window, UINT message, std::int32_t first, std::int32_t last) {
    while (
        !PostMessageA(window, message, static_cast<WPARAM>(static_cast<INT_PTR>(first)), static_cast<LPARAM>(last))) {
        if (!IsWindow(window)) return false;
        Sleep(1);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    try {
        return platform::File::OpenForReading(path).ReadAll();
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::vector<std::string> fields = platform::CommandLineArguments();
    std::optional<comparer::CommandLine> line = comparer::ParseCommandLine(fields);
    if (!line) return kExitBadCommandLine;
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(line->window));

    std::optional<std::string> before = ReadWholeFile(line->beforeFile);
    std::optional<std::string> after = ReadWholeFile(line->afterFile);
    if (!before || !after) return kExitUnreadableFile;

    comparer::DiffOptions options = line->options;
    options.whitespace =
        comparer::WhitespaceFor(line->whitespacePosition, WhitespaceItemText(window, line->whitespacePosition));

    std::vector<comparer::Block> blocks =
        comparer::CompareTexts(*before, *after, options, comparer::CommentSyntaxForPath(line->beforeFile),
                               comparer::CommentSyntaxForPath(line->afterFile), platform::Cp932ToUtf8);
    for (const comparer::Block& block : blocks) {
        if (!Post(window, kMainBeforeRange, block.beforeFirst, block.beforeLast) ||
            !Post(window, kMainAfterRange, block.afterFirst, block.afterLast)) {
            return kExitWindowGone;
        }
    }
    return Post(window, kMainAdvanceRun, 0, 0) ? 0 : kExitWindowGone;
}
