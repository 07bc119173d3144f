#include "analysis/source_tree_listing.h"

#include <atomic>
#include <exception>
#include <future>
#include <unordered_set>
#include <utility>

#include "platform/file_system.h"

namespace {

// The folders from the top of the listing down to the one being listed. Only a link can lead back
// into one of them (a loop); telling folders apart costs a system call each, so a folder's identity
// is taken only once a link below it has to be checked.
struct Walk {
    struct Level {
        std::string folder;
        bool identified = false;
        std::optional<platform::FolderIdentity> identity;
    };
    std::vector<Level> levels;

    // True when the folder a link leads to is one of the folders above it.
    bool IsLoop(const std::string& linkFolder) {
        std::optional<platform::FolderIdentity> target = platform::IdentifyFolder(linkFolder);
        if (!target) return false;
        for (Level& level : levels) {
            if (!level.identified) {
                level.identity = platform::IdentifyFolder(level.folder);
                level.identified = true;
            }
            if (level.identity && level.identity->volume == target->volume && level.identity->index == target->index) {
                return true;
            }
        }
        return false;
    }
};

void ListInto(const std::string& folder, const std::string& prefix, bool throughLink, std::vector<std::string>& list,
              Walk& walk, const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) return;
    std::string searchFolder = WithTrailingBackslash(folder);
    if (throughLink && walk.IsLoop(searchFolder)) {
        return;  // a link back to a folder above it: listing it would never end
    }
    std::vector<platform::FolderEntry> entries = platform::ListFolder(searchFolder);
    walk.levels.push_back({searchFolder});
    for (const platform::FolderEntry& entry : entries) {
        if (entry.isFolder) {
            ListInto(searchFolder + entry.name, prefix + entry.name + "\\", entry.isLink, list, walk, stop);
        } else {
            list.push_back(prefix + entry.name);
        }
    }
    walk.levels.pop_back();
}

}  // namespace

bool ListFilesRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& list) {
    Walk walk;
    ListInto(folder, prefix, false, list, walk, nullptr);
    return true;
}

FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder) {
    return MakeFilePairs(beforeFolder, afterFolder, GetNoneFilePath());
}

FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder,
                        const std::string& noneFilePath, const std::atomic<bool>* stop) {
    // The two trees are listed at the same time; a failure of the before tree is the one reported
    // when both fail, as when they are listed one after the other.
    std::vector<std::string> fileNames1;
    std::vector<std::string> fileNames2;
    std::future<void> before;
    if (!beforeFolder.empty()) {
        before = std::async(std::launch::async, [&] {
            Walk walk;
            ListInto(beforeFolder, "", false, fileNames1, walk, stop);
        });
    }
    std::exception_ptr afterFailure;
    try {
        Walk walk;
        ListInto(afterFolder, "", false, fileNames2, walk, stop);
    } catch (...) {
        afterFailure = std::current_exception();
    }
    if (before.valid()) before.get();
    if (afterFailure) std::rethrow_exception(afterFailure);
    if (stop != nullptr && stop->load()) return {};
    // A path just listed in a tree is there; only the others are looked up, by the file system's own
    // rules, so that a name differing in letter case still finds its file. A folder is no file: a
    // path that is a file on one side and a folder on the other pairs the file with NoneFile.dat.
    std::unordered_set<std::string> listed;
    listed.reserve(fileNames1.size() + fileNames2.size());
    for (const std::string& name : fileNames1) listed.insert(beforeFolder + name);
    for (const std::string& name : fileNames2) listed.insert(afterFolder + name);
    return PairFiles(beforeFolder, afterFolder, MergeFileLists(fileNames1, fileNames2), noneFilePath,
                     [&](const std::string& path) { return listed.count(path) > 0 || platform::IsFile(path); });
}

std::string GetNoneFilePath() {
    const std::string folder = platform::ExecutableFolder();
    if (platform::PathExists(folder + kNoneFileName) || platform::CanWriteIn(folder)) return folder + kNoneFileName;
    return platform::UserDataFolder() + kNoneFileName;
}
