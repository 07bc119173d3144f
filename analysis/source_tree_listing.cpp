#include "analysis/source_tree_listing.h"

#include <set>
#include <utility>

#include "platform/file_system.h"

namespace {

void ListInto(const std::string& folder, const std::string& prefix, std::vector<std::string>& list,
              std::set<std::pair<std::uint32_t, std::uint64_t>>& visited) {
    std::string searchFolder = WithTrailingBackslash(folder);
    std::vector<platform::FolderEntry> entries = platform::ListFolder(searchFolder);
    if (std::optional<platform::FolderIdentity> identity = platform::IdentifyFolder(searchFolder)) {
        if (!visited.insert({identity->volume, identity->index}).second) {
            return;  // a link back into a folder already listed
        }
    }
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder) {
            ListInto(searchFolder + entry.name, prefix + entry.name + "\\", list, visited);
        } else {
            list.push_back(prefix + entry.name);
        }
    }
}

}  // namespace

bool ListFilesRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& list) {
    std::set<std::pair<std::uint32_t, std::uint64_t>> visited;
    ListInto(folder, prefix, list, visited);
    return true;
}

FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder) {
    std::vector<std::string> fileNames1;
    std::vector<std::string> fileNames2;
    if (!beforeFolder.empty()) {
        ListFilesRecursive(beforeFolder, "", fileNames1);
    }
    ListFilesRecursive(afterFolder, "", fileNames2);
    return PairFiles(beforeFolder, afterFolder, MergeFileLists(fileNames1, fileNames2), GetNoneFilePath(),
                     [](const std::string& path) { return platform::PathExists(path); });
}

std::string GetNoneFilePath() {
    return platform::ExecutableFolder() + kNoneFileName;
}
