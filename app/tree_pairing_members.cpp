/*
 * These dialog members hand their work to the free functions of the same names; the pairing alone
 * changes dialog state, filling both path lists and then g_PairCount.
 */
#include "app/hitmapperdlg.h"

#include "analysis/source_tree_listing.h"
#include "app/resource.h"

void CHitmapperDlg::MakeFilePairs() {
    m_BeforeFiles.clear();
    m_AfterFiles.clear();
    FilePairs pairs = ::MakeFilePairs(ItemText(IDC_MAIN_BEFORE_FOLDER), ItemText(IDC_MAIN_AFTER_FOLDER));
    m_BeforeFiles = std::move(pairs.beforeFiles);
    m_AfterFiles = std::move(pairs.afterFiles);
    // Counted on the member, since the moved-from pairs.beforeFiles no longer has a reliable size.
    g_PairCount = static_cast<std::int32_t>(m_BeforeFiles.size());
}

bool CHitmapperDlg::ListFilesRecursive(std::string folder, std::string prefix, std::vector<std::string>& list) {
    return ::ListFilesRecursive(folder, prefix, list);
}

std::string CHitmapperDlg::GetNoneFilePath() {
    return ::GetNoneFilePath();
}
