// Listing and pairing real folder trees through the platform layer. A folder that cannot be
// listed throws std::runtime_error("file not found").
#ifndef HITMAPPER_ANALYSIS_SOURCE_TREE_LISTING_H_
#define HITMAPPER_ANALYSIS_SOURCE_TREE_LISTING_H_

#include <atomic>
#include <string>
#include <vector>

#include "analysis/source_tree_pairing.h"

// Appends prefix + the relative path of every file below folder, depth first in the file system's
// order; folders are entered wherever they stand, whatever their attributes, and links and
// junctions are followed, except one that leads back to a folder above it (a loop). Returns true.
bool ListFilesRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& list);

// The pairs of the two trees. Both folder texts end with a backslash; an empty before folder
// means there is no before tree, so every after file is paired with NoneFile.dat.
// noneFilePath stands in for a missing side. Once *stop is set, no further folder is listed and
// there are no pairs.
FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder,
                        const std::string& noneFilePath, const std::atomic<bool>* stop = nullptr);
FilePairs MakeFilePairs(const std::string& beforeFolder, const std::string& afterFolder);

// The executable's folder followed by "NoneFile.dat" when the file is there or can be made there;
// for a program folder the user cannot write, the same name in the user's own folder.
std::string GetNoneFilePath();

#endif  // HITMAPPER_ANALYSIS_SOURCE_TREE_LISTING_H_
