#include "app/hitmapperdlg.h"

#include <shellapi.h>

#include <string_view>
#include <vector>

#include "analysis/source_tree_pairing.h"
#include "app/resource.h"
#include "app/ui_texts.h"
#include "platform/file_system.h"
#include "platform/pickers.h"

// The path fields: their 参照 button, whether they take a folder or files, and which files.
namespace {

const char kXmlFilter[] = "XML ファイル (*.xml)\0*.xml\0すべてのファイル (*.*)\0*.*\0";
const char kLogFilter[] = "テキストファイル (*.txt;*.log)\0*.txt;*.log\0すべてのファイル (*.*)\0*.*\0";
const char kHtmlFilter[] = "HTML ファイル (*.html)\0*.html;*.htm\0すべてのファイル (*.*)\0*.*\0";

struct PathField {
    int button;
    int edit;
    platform::PickerKind kind;
    std::string_view filter;  // file fields
    const char* extension;
};

constexpr PathField kPathFields[] = {
    {IDC_MAIN_SLN_BROWSE, IDC_MAIN_SLN_FOLDER, platform::PickerKind::kFolder, {}, ""},
    {IDC_MAIN_BEFORE_BROWSE, IDC_MAIN_BEFORE_FOLDER, platform::PickerKind::kFolder, {}, ""},
    {IDC_MAIN_AFTER_BROWSE, IDC_MAIN_AFTER_FOLDER, platform::PickerKind::kFolder, {}, ""},
    {IDC_MAIN_INPUT_BROWSE, IDC_MAIN_INPUT_FILE, platform::PickerKind::kOpenFile, {kXmlFilter, sizeof kXmlFilter}, ""},
    {IDC_MAIN_OUTPUT_BROWSE,
     IDC_MAIN_OUTPUT_FILE,
     platform::PickerKind::kSaveFile,
     {kXmlFilter, sizeof kXmlFilter},
     "xml"},
    {IDC_MAIN_REPORT_LOGS_BROWSE,
     IDC_MAIN_REPORT_LOGS,
     platform::PickerKind::kOpenFiles,
     {kLogFilter, sizeof kLogFilter},
     ""},
    {IDC_MAIN_REPORT_PROGRAM_BROWSE,
     IDC_MAIN_REPORT_PROGRAM,
     platform::PickerKind::kOpenFile,
     {kProgramFilter, sizeof kProgramFilter},
     ""},
    {IDC_MAIN_REPORT_FILE_BROWSE,
     IDC_MAIN_REPORT_FILE,
     platform::PickerKind::kSaveFile,
     {kHtmlFilter, sizeof kHtmlFilter},
     "html"},
};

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
    // A field of several files starts where its first one is.
    if (field->kind == platform::PickerKind::kOpenFiles) text = text.substr(0, text.find(';'));
    platform::PickerRequest request{field->kind, Handle(), "", "", "", field->extension};
    if (platform::IsDirectory(text)) {
        request.startIn = text;
    } else {
        request.startIn = FolderPart(text);
        if (field->kind != platform::PickerKind::kFolder) request.fileName = text.substr(request.startIn.size());
    }
    request.filter.assign(field->filter);
    if (std::optional<std::string> chosen = platform::Pick(request)) SetItemText(field->edit, *chosen);
    return true;
}

// One folder dropped on a folder field, or one file on a file field, fills it, as do several files
// on the field of the saved logs; anything else, and anything during a run, changes nothing.
void CHitmapperDlg::OnDropFiles(void* drop) {
    HDROP files = static_cast<HDROP>(drop);
    POINT point{};
    DragQueryPoint(files, &point);
    UINT count = DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFileA(files, i, nullptr, 0);
        std::string path(length + 1, '\0');
        DragQueryFileA(files, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(path);
    }
    DragFinish(files);
    if (m_Run || paths.empty()) return;
    // The field under the drop point (the group box around the fields lies under it too).
    const PathField* field = nullptr;
    for (const PathField& candidate : kPathFields) {
        RECT rect;
        GetWindowRect(Item(candidate.edit), &rect);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&rect), 2);
        if (PtInRect(&rect, point) && IsWindowEnabled(Item(candidate.edit))) field = &candidate;
    }
    if (field == nullptr) return;
    if (field->kind == platform::PickerKind::kOpenFiles) {
        std::string joined;
        for (const std::string& path : paths) {
            if (!platform::IsFile(path)) return;
            joined += (joined.empty() ? "" : ";") + path;
        }
        SetItemText(field->edit, joined);
        return;
    }
    if (paths.size() != 1) return;
    const std::string& path = paths[0];
    bool folder = platform::IsDirectory(path);
    if (folder == (field->kind == platform::PickerKind::kFolder) && (folder || platform::IsFile(path))) {
        SetItemText(field->edit, path);
    }
}
