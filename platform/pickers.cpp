/*
 * Asks the user for a path through the system's folder and file dialogs, and opens documents
 * through the shell. Pick and OpenDocument first look for an installed function and hand it the
 * whole job; otherwise Pick chooses the dialog by kind, and both dialogs turn a cancel into
 * nullopt. The installed functions are globals without a lock, so set them before another thread
 * can use them.
 */
#include "platform/pickers.h"

#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include <vector>

namespace platform {
namespace {

std::function<std::optional<std::string>(const PickerRequest&)> g_Answer;

// The dialog's window exists only from BFFM_INITIALIZED on, so the start folder is selected here.
// TRUE says that data is a path string and not an item list.
int CALLBACK StartFolder(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    }
    return 0;
}

std::optional<std::string> PickFolder(const PickerRequest& request) {
    char name[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = static_cast<HWND>(request.owner);
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = StartFolder;
    info.lParam = request.startIn.empty() ? 0 : reinterpret_cast<LPARAM>(request.startIn.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    if (chosen == nullptr) return std::nullopt;
    char path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListA(chosen, path) != FALSE;
    // The shell allocated the item list and the caller must free it, also when the item turns out
    // to have no path.
    CoTaskMemFree(chosen);
    if (!ok) return std::nullopt;
    return std::string(path);
}

std::optional<std::string> PickFile(const PickerRequest& request) {
    std::vector<char> path(32768, '\0');
    // copy writes no ending zero; the zero-filled buffer supplies it, hence at most 32767
    // characters.
    request.fileName.copy(path.data(), std::min(request.fileName.size(), path.size() - 1));
    OPENFILENAMEA info{};
    info.lStructSize = sizeof info;
    info.hwndOwner = static_cast<HWND>(request.owner);
    // c_str() puts one more zero behind the last pair's own, giving the double zero that ends a
    // filter list.
    info.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
    info.lpstrFile = path.data();
    info.nMaxFile = static_cast<DWORD>(path.size());
    info.lpstrInitialDir = request.startIn.empty() ? nullptr : request.startIn.c_str();
    info.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    BOOL chosen;
    if (request.kind == PickerKind::kSaveFile) {
        info.Flags |= OFN_OVERWRITEPROMPT;
        info.lpstrDefExt = request.extension.c_str();
        chosen = GetSaveFileNameA(&info);
    } else {
        info.Flags |= OFN_FILEMUSTEXIST;
        if (request.kind == PickerKind::kOpenFiles) info.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
        chosen = GetOpenFileNameA(&info);
    }
    if (!chosen) return std::nullopt;
    std::string first(path.data());
    if (request.kind != PickerKind::kOpenFiles || path[first.size() + 1] == '\0') return first;
    // Several files: the folder, then each name, each ended by a zero, the list by two.
    std::string folder = first.back() == '\\' ? first : first + '\\';
    std::string joined;
    // "C:\a", "x.c", "y.c": at starts at 5, moves to 9, then to 13, where the second zero ends the
    // loop with "C:\a\x.c;C:\a\y.c".
    for (std::size_t at = first.size() + 1; path[at] != '\0';) {
        std::string name(path.data() + at);
        joined += (joined.empty() ? "" : ";") + folder + name;
        at += name.size() + 1;
    }
    return joined;
}

std::function<bool(const std::string&)> g_Open;

}  // namespace

std::optional<std::string> Pick(const PickerRequest& request) {
    if (g_Answer) return g_Answer(request);
    return request.kind == PickerKind::kFolder ? PickFolder(request) : PickFile(request);
}

void AnswerPickers(std::function<std::optional<std::string>(const PickerRequest&)> answer) {
    g_Answer = std::move(answer);
}

bool OpenDocument(const std::string& path) {
    if (g_Open) return g_Open(path);
    // ShellExecute answers a number above 32 when it has started the program.
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) >
           32;
}

void AnswerOpenDocument(std::function<bool(const std::string&)> answer) {
    g_Open = std::move(answer);
}

}  // namespace platform
