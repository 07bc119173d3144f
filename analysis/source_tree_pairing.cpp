#include "analysis/source_tree_pairing.h"

#include <unordered_set>

bool EndsWithBackslash(std::string_view text) {
    bool last = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
            last = false;
        } else {
            last = text[i] == '\\';
        }
    }
    return last;
}

std::string WithTrailingBackslash(std::string text) {
    if (!EndsWithBackslash(text)) {
        text += '\\';
    }
    return text;
}

std::vector<std::string> MergeFileLists(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> mergeList = before;
    std::unordered_set<std::string_view> inBefore(before.begin(), before.end());
    for (const std::string& path : after) {
        if (inBefore.count(path) == 0) {
            mergeList.push_back(path);
        }
    }
    return mergeList;
}

FilePairs PairFiles(const std::string& beforeFolder, const std::string& afterFolder,
                    const std::vector<std::string>& mergeList, const std::string& noneFilePath,
                    const std::function<bool(const std::string&)>& exists) {
    FilePairs pairs;
    pairs.beforeFiles.reserve(mergeList.size());
    pairs.afterFiles.reserve(mergeList.size());
    for (const std::string& relative : mergeList) {
        std::string before = beforeFolder + relative;
        std::string after = afterFolder + relative;
        pairs.beforeFiles.push_back(!beforeFolder.empty() && exists(before) ? std::move(before) : noneFilePath);
        pairs.afterFiles.push_back(exists(after) ? std::move(after) : noneFilePath);
    }
    return pairs;
}
