/*
 * Assigns a run's input breakpoints to the compared file pairs and accounts for those that no pair
 * took. In follow mode, MakeFollowPlan files input indices under their pairs, MergeFollowed joins
 * the followed records with a pair's new ones, and KeepInputsNotTaken decides what is kept of the
 * rest. Without follow mode, CountInputsNotTaken only counts the reasons. The plan and the taken
 * flags refer to inputs by index, so these calls need the same list in the same order.
 */
#include "analysis/follow_accounting.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "analysis/line_shifts.h"

// The folder is matched as an exact prefix, case included, and its trailing backslash keeps
// "C:\src\" from matching "C:\src2\a.cpp". An empty folder has its own check because it would
// otherwise be a prefix of every path.
std::string PathBelow(const std::string& folder, const std::string& path, const std::string& noneFilePath) {
    if (path == noneFilePath || folder.empty() || path.compare(0, folder.size(), folder) != 0) return {};
    return path.substr(folder.size());
}

// relPath is overwritten in both cases. With the folder "C:\src\", "C:\src\new\a.cpp" becomes
// ".\new\a.cpp".
bool MakeRelativePath(const std::string& slnFolder, const std::string& afterPath, std::string& relPath) {
    if (afterPath.compare(0, slnFolder.size(), slnFolder) == 0) {
        relPath = ".\\" + afterPath.substr(slnFolder.size());
        return true;
    }
    relPath.clear();
    return false;
}

FollowPlan MakeFollowPlan(const FilePairs& pairs, const TreeFolders& folders,
                          const std::vector<BreakpointXMLData>& inputs, const text::Cp932ToUtf8& toUtf8,
                          const text::Cp932ToUtf8& cp932ToUtf8) {
    FollowPlan follow;
    const std::size_t pairCount = pairs.beforeFiles.size();
    // One list per pair from the start, so a pair without inputs has an empty list. afterFiles is
    // read with the same indices and must be at least as long as beforeFiles.
    follow.inputsOfPair.resize(pairCount);
    PathResolver resolver(toUtf8(folders.beforeFolder), toUtf8(folders.afterFolder), toUtf8(folders.slnFolder));
    std::unordered_map<std::string, std::size_t> byBeforeKey;
    std::unordered_map<std::string, std::size_t> byAfterKey;
    for (std::size_t i = 0; i < pairCount; ++i) {
        std::string before = PathBelow(folders.beforeFolder, pairs.beforeFiles[i], folders.noneFilePath);
        std::string after = PathBelow(folders.afterFolder, pairs.afterFiles[i], folders.noneFilePath);
        // A missing side has an empty path and gets no key. emplace keeps the first pair when two
        // give the same key.
        if (!before.empty()) byBeforeKey.emplace(RelativePathKey(toUtf8(before)), i);
        if (!after.empty()) byAfterKey.emplace(RelativePathKey(toUtf8(after)), i);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const BreakpointXMLData& input = inputs[i];
        // Bound entries are left out of all three lists.
        if (input.BreakpointType == kBoundBreakpoint) continue;
        ResolvedPath resolved = resolver.Resolve(FileNameText(input.TextPosition.FileName, cp932ToUtf8));
        if (resolved.tree == PathTree::kNeither) {
            follow.unchanged.push_back(i);
            continue;
        }
        // A path of one tree that the other tree holds names that file too: a name written as the
        // after tree would have it (the file names breakpoints carry) for a file renamed or gone.
        const auto& keys = resolved.tree == PathTree::kAfter ? byAfterKey : byBeforeKey;
        const auto& otherKeys = resolved.tree == PathTree::kAfter ? byBeforeKey : byAfterKey;
        std::optional<std::size_t> pair;
        // The path's own tree is asked first, so the other tree decides only when its own has no
        // such file. For a pair of old.cpp and new.cpp, an input naming old.cpp in the after tree
        // misses there and finds the pair through its before key.
        if (auto found = keys.find(resolved.key); found != keys.end()) {
            pair = found->second;
        } else if (auto other = otherKeys.find(resolved.key); other != otherKeys.end()) {
            pair = other->second;
        }
        if (!pair) {
            follow.unchanged.push_back(i);
        } else if (pairs.afterFiles[*pair] == folders.noneFilePath) {
            follow.ofDeletedFiles.push_back(i);
        } else {
            follow.inputsOfPair[*pair].push_back(i);
        }
    }
    return follow;
}

// None of the followed ones is dropped: the user's breakpoint and the new one may share a line,
// and several whose lines are gone share the line where those stood.
MergedBreakpoints MergeFollowed(std::vector<BreakpointXMLData> newBreakpoints, FollowedBreakpoints followed) {
    // The followed ones come in the order the user set them; those of one line keep that order.
    std::vector<std::size_t> order(followed.moved.size());
    // The line numbers are read once, in input order, and stay indexed by f while only order is
    // sorted.
    std::vector<std::int32_t> lines(followed.moved.size());
    for (std::size_t f = 0; f < order.size(); ++f) {
        order[f] = f;
        lines[f] = LenientInt(followed.moved[f].TextPosition.startLine);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lines[a] < lines[b]; });
    MergedBreakpoints merged;
    merged.breakpoints.reserve(newBreakpoints.size() + followed.moved.size());
    std::size_t n = 0;
    for (std::size_t f : order) {
        while (n < newBreakpoints.size() && LenientInt(newBreakpoints[n].TextPosition.startLine) <= lines[f]) {
            merged.breakpoints.push_back(std::move(newBreakpoints[n]));
            merged.newFlags.push_back(1);
            ++n;
        }
        merged.breakpoints.push_back(std::move(followed.moved[f]));
        merged.newFlags.push_back(0);
        // outcomes runs parallel to moved, so it is read with the original index f and not the
        // sorted position.
        if (followed.outcomes[f] == FollowOutcome::kGone) ++merged.gone;
    }
    // The new ones beyond the last followed line, or all of them when nothing was followed.
    for (; n < newBreakpoints.size(); ++n) {
        merged.breakpoints.push_back(std::move(newBreakpoints[n]));
        merged.newFlags.push_back(1);
    }
    // Includes those counted in gone. Moving the records out left the vector's size as it was.
    merged.moved = static_cast<std::int32_t>(followed.moved.size());
    return merged;
}

KeptInputs KeepInputsNotTaken(const std::vector<BreakpointXMLData>& inputs, const FollowPlan& follow,
                              const std::vector<std::uint8_t>& taken) {
    KeptInputs result;
    // Turns the plan's index list into a flag per input, so the loop below can run in input order.
    std::vector<std::uint8_t> deleted(inputs.size(), 0);
    for (std::size_t input : follow.ofDeletedFiles) deleted[input] = 1;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const BreakpointXMLData& input = inputs[i];
        // Bound entries are neither kept nor counted as dropped.
        if (taken[i] || input.BreakpointType == kBoundBreakpoint) continue;
        if (deleted[i]) {
            ++result.droppedFileDeleted;
        } else {
            result.kept.push_back(input);
        }
    }
    return result;
}

NotTakenCounts CountInputsNotTaken(const FilePairs& pairs, const TreeFolders& folders,
                                   const std::vector<BreakpointXMLData>& inputs, const std::vector<std::uint8_t>& taken,
                                   const text::Cp932ToUtf8& toUtf8) {
    NotTakenCounts counts;
    std::unordered_map<std::string, bool> deletedOrNot;  // element-text file name: deleted
    for (std::size_t i = 0; i < pairs.afterFiles.size(); ++i) {
        std::string fileName;
        if (pairs.afterFiles[i] != folders.noneFilePath) {
            MakeRelativePath(folders.slnFolder, pairs.afterFiles[i], fileName);
            // emplace does not overwrite, so the first pair to yield a name settles its flag.
            deletedOrNot.emplace(ToElementText(fileName, toUtf8), false);
        } else {
            std::string below = PathBelow(folders.beforeFolder, pairs.beforeFiles[i], folders.noneFilePath);
            // A deleted file has no after path, so one is built from its place in the before tree.
            // With "C:\old\" as before, "C:\src\new\" as after and "C:\src\" as solution folder,
            // "C:\old\x\a.cpp" is looked up as ".\new\x\a.cpp".
            MakeRelativePath(folders.slnFolder, folders.afterFolder + below, fileName);
            deletedOrNot.emplace(ToElementText(fileName, toUtf8), true);
        }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const BreakpointXMLData& input = inputs[i];
        if (taken[i] || input.BreakpointType == kBoundBreakpoint) continue;
        // An exact match on the element text, the same comparison AppendBreakpointsOfFile uses to
        // select a file's records.
        auto found = deletedOrNot.find(std::string(input.TextPosition.FileName));
        if (found == deletedOrNot.end()) {
            ++counts.notMatched;
        } else if (found->second) {
            ++counts.fileDeleted;
        } else {
            // The name belongs to an existing after file, yet no applied pair took the input.
            ++counts.notCompared;
        }
    }
    return counts;
}
