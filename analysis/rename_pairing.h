// Renamed and moved files: a file only the before tree holds and a file only the after tree holds are
// one file when their lines are alike. Found through an index of line hashes, never by comparing
// every removed file with every added one.
#ifndef HITMAPPER_ANALYSIS_RENAME_PAIRING_H_
#define HITMAPPER_ANALYSIS_RENAME_PAIRING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A 64-bit hash of each line's content, without its line end (split as the comparer splits), so
// that a change of line ends alone keeps a file alike.
std::vector<std::uint64_t> LineHashes(std::string_view text);

// A file on one side only.
struct RenameCandidate {
    std::string path;                       // below its tree's folder, UTF-8; breaks ties by file name
    std::vector<std::uint64_t> lineHashes;  // LineHashes of its text
};

struct RenamePair {
    std::size_t before = 0;        // index in the removed files
    std::size_t after = 0;         // index in the added files
    std::int32_t commonLines = 0;  // lines in common, counted as a multiset
    std::int32_t lineCount = 0;    // the larger file's line count
    bool identical = false;        // the same lines in the same order
};

// Two files are alike when the lines they have in common, counted as a multiset (a text that is m
// times in one and n times in the other counts min(m, n) times), are at least half the larger file's
// line count. Pairs are taken best first: higher share of common lines, then identical lines, then
// the same file name (letter case aside), then the earlier removed and the earlier added file; each
// file is in one pair at most. Empty files are never paired. Result in removed-file order.
//
// Speed: added files are indexed by line hash; a line that more than kFrequentLineFiles added files hold
// (blank lines, braces, a licence header) leads to no candidate, but still counts once a candidate is
// found through a rarer line. So a pair that shares only such lines is missed, unless identical.
std::vector<RenamePair> PairRenamedFiles(const std::vector<RenameCandidate>& removed,
                                         const std::vector<RenameCandidate>& added);

inline constexpr std::size_t kFrequentLineFiles = 64;

#endif  // HITMAPPER_ANALYSIS_RENAME_PAIRING_H_
