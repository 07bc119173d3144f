// The accounting of the input breakpoints of a run: which pair each belongs to when they follow
// their code, how those followed join a pair's new ones, and what became of the ones no compared
// pair took. Plain values in and out; the run engine calls these as it applies the pairs.
#ifndef HITMAPPER_ANALYSIS_FOLLOW_ACCOUNTING_H_
#define HITMAPPER_ANALYSIS_FOLLOW_ACCOUNTING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "analysis/line_follow.h"
#include "analysis/path_forms.h"
#include "analysis/source_tree_pairing.h"
#include "breakpoints/breakpoint_xml_data.h"

// The folders of a run's two trees (ANSI code page, each with a trailing backslash; beforeFolder
// empty when there is no before tree) and the file that stands in for a missing side.
struct TreeFolders {
    std::string beforeFolder;
    std::string afterFolder;
    std::string slnFolder;
    std::string noneFilePath;
};

// A pair's path below a tree's folder; empty for the stand-in file or a path outside the folder.
std::string PathBelow(const std::string& folder, const std::string& path, const std::string& noneFilePath);

// ".\" plus afterPath below slnFolder; false and an empty text when it lies outside it.
bool MakeRelativePath(const std::string& slnFolder, const std::string& afterPath, std::string& relPath);

// Follow mode: which input breakpoints belong to which pair, by any form of their file names.
// Bound entries belong nowhere.
struct FollowPlan {
    std::vector<std::vector<std::size_t>> inputsOfPair;  // by pair index, input order
    std::vector<std::size_t> unchanged;                  // inputs of no file of the trees
    std::vector<std::size_t> ofDeletedFiles;             // inputs of a file that is gone
};
FollowPlan MakeFollowPlan(const FilePairs& pairs, const TreeFolders& folders,
                          const std::vector<BreakpointXMLData>& inputs, const text::Cp932ToUtf8& toUtf8,
                          const text::Cp932ToUtf8& cp932ToUtf8);

// A pair's breakpoints once its followed input breakpoints have joined its new ones.
struct MergedBreakpoints {
    std::vector<BreakpointXMLData> breakpoints;  // in line order, new ones first on a shared line
    std::vector<std::uint8_t> newFlags;          // one per breakpoint: 1 for a new one
    std::int32_t moved = 0;                      // the followed ones
    std::int32_t gone = 0;                       // of those, kept where their deleted lines stood
};
// newBreakpoints: the pair's new ones, in line order.
MergedBreakpoints MergeFollowed(std::vector<BreakpointXMLData> newBreakpoints, FollowedBreakpoints followed);

// Follow mode: the input breakpoints no applied pair took (taken: one flag per input) are written
// as they were (their file is in neither tree, or was not compared), but those of a file that is
// gone, which are dropped.
struct KeptInputs {
    std::vector<BreakpointXMLData> kept;  // in input order
    std::int32_t droppedFileDeleted = 0;
};
KeptInputs KeepInputsNotTaken(const std::vector<BreakpointXMLData>& inputs, const FollowPlan& follow,
                              const std::vector<std::uint8_t>& taken);

// Without follow mode: why the input breakpoints no applied pair took were dropped. Their file is
// gone from the after tree (a before file only, named as it would be in the after tree), it is in
// the trees but was not compared, or no file has their name.
struct NotTakenCounts {
    std::int32_t fileDeleted = 0;
    std::int32_t notCompared = 0;
    std::int32_t notMatched = 0;
};
NotTakenCounts CountInputsNotTaken(const FilePairs& pairs, const TreeFolders& folders,
                                   const std::vector<BreakpointXMLData>& inputs, const std::vector<std::uint8_t>& taken,
                                   const text::Cp932ToUtf8& toUtf8);

#endif  // HITMAPPER_ANALYSIS_FOLLOW_ACCOUNTING_H_
