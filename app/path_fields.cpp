#include "app/hitmapperdlg.h"

#include <shellapi.h>

#include "analysis/source_tree_pairing.h"
#include "app/resource.h"
#include "platform/file_system.h"
#include "platform/pickers.h"

// The five path fields: their 参照 button, and whether they take a folder or a file.
namespace {

struct PathField {
    int button;
    int edit;
    platform::PickerKind kind;
};

constexpr PathField kPathFields[] = {
    {IDC_MAIN_SLN_BROWSE, IDC_MAIN_SLN_FOLDER, platform::PickerKind::kFolder},
    {IDC_MAIN_BEFORE_BROWSE, IDC_MAIN_BEFORE_FOLDER, platform::PickerKind::kFolder},
    {IDC_MAIN_AFTER_BROWSE, IDC_MAIN_AFTER_FOLDER, platform::PickerKind::kFolder},
    {IDC_MAIN_INPUT_BROWSE, IDC_MAIN_INPUT_FILE, platform::PickerKind::kOpenFile},
    {IDC_MAIN_OUTPUT_BROWSE, IDC_MAIN_OUTPUT_FILE, platform::PickerKind::kSaveFile},
};

const char kXmlFilter[] = "XML ファイル (*.xml)\0*.xml\0すべてのファイル (*.*)\0*.*\0";

const PathField* FieldOf(int id, bool byButton) {
    for (const PathField& field : kPathFields) {
        if ((byButton ? field.button : field.edit) == id) return &field;
    }
    return nullptr;
}

}  // namespace

bool CHitmapperDlg::OnBrowse(int buttonId) {
    const PathField* field = FieldOf(buttonId, true);
    if (field == nullptr) return false;
    // The picker starts in the folder the field names, or in the folder of the file it names, or
    // in that path's parent.
    std::string text = ItemText(field->edit);
    platform::PickerRequest request{field->kind, Handle(), "", "", ""};
    if (platform::IsDirectory(text)) {
        request.startIn = text;
    } else {
        request.startIn = FolderPart(text);
        if (field->kind != platform::PickerKind::kFolder) request.fileName = text.substr(request.startIn.size());
    }
    if (field->kind != platform::PickerKind::kFolder) request.filter.assign(kXmlFilter, sizeof kXmlFilter);
    if (std::optional<std::string> chosen = platform::Pick(request)) SetItemText(field->edit, *chosen);
    return true;
}

// One folder dropped on a folder field, or one file on a file field, fills it; anything else, and
// anything during a run, changes nothing.
void CHitmapperDlg::OnDropFiles(void* drop) {
    HDROP files = static_cast<HDROP>(drop);
    POINT point{};
    DragQueryPoint(files, &point);
    UINT count = DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    std::string path;
    if (count == 1) {
        UINT length = DragQueryFileA(files, 0, nullptr, 0);
        path.resize(length + 1);
        DragQueryFileA(files, 0, path.data(), length + 1);
        path.resize(length);
    }
    DragFinish(files);
    if (m_RunActive || path.empty()) return;
    // The field under the drop point (the group box around the fields lies under it too).
    const PathField* field = nullptr;
    for (const PathField& candidate : kPathFields) {
        RECT rect;
        GetWindowRect(Item(candidate.edit), &rect);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
        if (PtInRect(&rect, point) && IsWindowEnabled(Item(candidate.edit))) field = &candidate;
    }
    if (field == nullptr) return;
    bool folder = platform::IsDirectory(path);
    if (folder == (field->kind == platform::PickerKind::kFolder) && (folder || platform::IsFile(path))) {
        SetItemText(field->edit, path);
    }
}
