// Pairing two source trees: every relative path of either tree becomes one pair of full paths,
// NoneFile.dat standing in for a side where the file does not exist.
#ifndef HITMAPPER_ANALYSIS_SOURCE_TREE_PAIRING_H_
#define HITMAPPER_ANALYSIS_SOURCE_TREE_PAIRING_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kNoneFileName[] = "NoneFile.dat";

// Two index-aligned lists: element n of each forms pair n.
struct FilePairs {
    std::vector<std::string> beforeFiles;
    std::vector<std::string> afterFiles;
};

// True when the last character of the text is a backslash. The second byte of a two-byte
// character (as in 表 or ソ) may be 0x5C without being one.
bool EndsWithBackslash(std::string_view text);

// The path up to and with its last backslash (a real one, not a second byte); empty when it has none.
std::string FolderPart(std::string_view path);

// The text with a backslash appended unless it already ends with one.
std::string WithTrailingBackslash(std::string text);

// Every path of before in its order, then every path of after that is not in before, in its order.
// Paths are compared exactly, letter case included.
std::vector<std::string> MergeFileLists(const std::vector<std::string>& before, const std::vector<std::string>& after);

// Pairs for the merged relative paths. Each side is folder + path when exists() says so, else the
// NoneFile.dat path. An empty before folder means there is no before tree.
FilePairs PairFiles(const std::string& beforeFolder, const std::string& afterFolder,
                    const std::vector<std::string>& mergeList, const std::string& noneFilePath,
                    const std::function<bool(const std::string&)>& exists);

// The patterns of a ';'-separated list, empty pieces and the blanks around each left out.
std::vector<std::string> SplitPatterns(const std::string& list);

// True when the whole path matches the wildcard pattern: '*' stands for any run of characters,
// backslashes included, '?' for one character; letters match in either case. Code page 932
// characters of two bytes count as one character, and their second byte is never taken for a
// letter or a backslash.
bool MatchesPattern(std::string_view path, std::string_view pattern);

// True when the pair's relative path (below the after folder, or below the before folder for a
// file that is gone) matches one of include (any, when it is empty) and none of exclude.
bool IsPairSelected(const std::string& beforeFile, const std::string& afterFile, const std::string& beforeFolder,
                    const std::string& afterFolder, const std::string& noneFilePath,
                    const std::vector<std::string>& include, const std::vector<std::string>& exclude);

// True when the pattern names files of one type or one file: its last part (after its last '\')
// ends in an extension without wildcards ("*.md", "doc\*.txt") or holds no wildcard at all
// ("CMakeLists.txt", "src\*\Makefile"). "*", "src\*" and "*.*" name no type.
bool NamesFilesExplicitly(std::string_view pattern);

// Why a file's changed lines are not measured in trace mode (and in the report).
enum class Unmeasured {
    kNone,       // measured
    kNotCode,    // its type has no comments the comparer knows: no language known as code
    kByPattern,  // it matches no pattern of include, or one of exclude
};

// Trace mode: whether a file (its relative path) gets tracepoints and is measured. A file of a type
// whose comments the comparer knows is code a debugger can stop in; any other file only when a
// pattern of include that names files explicitly (NamesFilesExplicitly) matches it. A file that
// matches no pattern of include (when there are any) or one of exclude is not measured either.
Unmeasured UnmeasuredReason(std::string_view path, const std::vector<std::string>& include,
                            const std::vector<std::string>& exclude);

// The pairs that IsPairSelected takes, in their order.
FilePairs SelectPairs(const FilePairs& pairs, const std::string& beforeFolder, const std::string& afterFolder,
                      const std::string& noneFilePath, const std::vector<std::string>& include,
                      const std::vector<std::string>& exclude);

#endif  // HITMAPPER_ANALYSIS_SOURCE_TREE_PAIRING_H_
