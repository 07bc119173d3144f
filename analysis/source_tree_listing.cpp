#include "analysis/source_tree_listing.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"

namespace {

// What a listing has seen. A folder can only be reached a second time through a link, and telling
// folders apart costs a system call each, so identities are taken only once a link has turned up:
// then for every folder listed so far, and from there on for each folder entered.
struct Walk {
    std::vector<std::string> listedFolders;
    std::set<std::pair<std::uint32_t, std::uint64_t>> identities;
    bool linkSeen = false;

    // False when the folder has been listed before.
    bool Enter(const std::string& folder, bool throughLink) {
        if (throughLink && !linkSeen) {
            linkSeen = true;
            for (const std::string& listed : listedFolders) Remember(listed);
            listedFolders.clear();
        }
        if (!linkSeen) {
            listedFolders.push_back(folder);
            return true;
        }
        return Remember(folder);
    }

    bool Remember(const std::string& folder) {
        std::optional<platform::FolderIdentity> identity = platform::IdentifyFolder(folder);
        return !identity || identities.insert({identity->volume, identity->index}).second;
    }
};

void ListInto(const std::string& folder, const std::string& prefix, bool throughLink, std::vector<std::string>& list,
              Walk& walk) {
    std::string searchFolder = WithTrailingBackslash(folder);
    std::vector<platform::FolderEntry> entries = platform::ListFolder(searchFolder);
    if (!walk.Enter(searchFolder, throughLink)) {
        return;  // a link back into a folder already listed
    }
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder) {
            ListInto(searchFolder + entry.name, prefix + entry.name + "\\", entry.isLink, list, walk);
        } else {
            list.push_back(prefix + entry.name);
        }
    }
}

}  // namespace

bool ListFilesRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& list) {
    Walk walk;
    ListInto(folder, prefix, false, list, walk);
    return true;
}

FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder) {
    std::vector<std::string> fileNames1;
    std::vector<std::string> fileNames2;
    if (!beforeFolder.empty()) {
        ListFilesRecursive(beforeFolder, "", fileNames1);
    }
    ListFilesRecursive(afterFolder, "", fileNames2);
    // A path just listed in a tree is there; only the others are looked up, by the file system's own
    // rules, so that a name differing in letter case still finds its file.
    std::unordered_set<std::string> listed;
    listed.reserve(fileNames1.size() + fileNames2.size());
    for (const std::string& name : fileNames1) listed.insert(beforeFolder + name);
    for (const std::string& name : fileNames2) listed.insert(afterFolder + name);
    return PairFiles(beforeFolder, afterFolder, MergeFileLists(fileNames1, fileNames2), GetNoneFilePath(),
                     [&](const std::string& path) { return listed.count(path) > 0 || platform::PathExists(path); });
}

std::string GetNoneFilePath() {
    return platform::ExecutableFolder() + kNoneFileName;
}
