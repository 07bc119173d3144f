/*
 * Turns lists of relative paths into pairs of full paths and decides by wildcard patterns which of
 * them count. It works on path texts alone; whether a file exists is asked only through the
 * function handed to PairFiles. MergeFileLists supplies the paths for PairFiles, and SelectPairs
 * can then narrow the pairs, while UnmeasuredReason judges single relative paths. Texts are read
 * as code page 932 bytes, so the scans for backslashes and dots step over a lead byte together
 * with the byte after it. A lead byte at the very end counts as a character of its own.
 */
#include "analysis/source_tree_pairing.h"

#include <unordered_set>

#include "comparer/engine/lines.h"
#include "text/cp932.h"

// The scan has to start at the front, because the last byte alone does not tell whether it is a
// second byte: 0x95 0x5C gives false, 0x95 0x5C 0x5C gives true. An empty text gives false.
bool EndsWithBackslash(std::string_view text) {
    bool last = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text::IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            ++i;
            last = false;
        } else {
            last = text[i] == '\\';
        }
    }
    return last;
}

// An empty text becomes a lone backslash, so a caller for whom empty means "no folder" must test
// for that first.
std::string WithTrailingBackslash(std::string text) {
    if (!EndsWithBackslash(text)) {
        text += '\\';
    }
    return text;
}

std::vector<std::string> MergeFileLists(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> mergeList = before;
    // The views point into the strings of before, which stays unchanged during the call. Paths
    // taken from after are not added here, so a path repeated within after would be repeated in
    // the result.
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
        // The empty folder is tested before exists() is asked, since the bare relative path would
        // otherwise be looked up from the working folder. Each round appends to both lists, which
        // keeps them aligned.
        pairs.beforeFiles.push_back(!beforeFolder.empty() && exists(before) ? std::move(before) : noneFilePath);
        pairs.afterFiles.push_back(exists(after) ? std::move(after) : noneFilePath);
    }
    return pairs;
}

std::vector<std::string> SplitPatterns(const std::string& list) {
    std::vector<std::string> patterns;
    std::size_t start = 0;
    // Start may equal the size, after a final ';' or for an empty list; that last piece is empty
    // and adds nothing. "a; b;" gives "a" from 0 to 1, "b" from 2 to 4, then the empty piece at 5.
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::size_t first = list.find_first_not_of(" \t", start);
        // For a piece of blanks only, both searches run past its borders, which the test below
        // catches: in "a; ;b" the middle piece gets first 3 and last 1. An end of 0 is kept from
        // wrapping round to a search from the list's end.
        std::size_t last = list.find_last_not_of(" \t", end == 0 ? 0 : end - 1);
        if (first != std::string::npos && first < end && last != std::string::npos && last >= first) {
            patterns.push_back(list.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return patterns;
}

namespace {

// The text as characters: one or two bytes each, ASCII letters folded to lower case.
std::vector<std::string_view> Characters(std::string_view text) {
    // The pieces are views of the unchanged bytes, so the text must outlive them; letter case is
    // dealt with in SameCharacter.
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = text::IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Two-byte characters are compared byte for byte, because a second byte can have a letter's value:
// 0x83 0x41 and 0x83 0x61 are different characters.
bool SameCharacter(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 2) return a == b;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a[0]) == lower(b[0]);
}

}  // namespace

bool MatchesPattern(std::string_view path, std::string_view pattern) {
    std::vector<std::string_view> text = Characters(path);
    std::vector<std::string_view> wild = Characters(pattern);
    // The usual walk with one point to go back to: the last '*' and where its run would end.
    std::size_t t = 0, w = 0, starW = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // The star is tested first, so it is a wildcard whatever the path holds. It begins with an
        // empty run, as t does not move.
        if (w < wild.size() && wild[w] == "*") {
            starW = w++;
            starT = t;
        } else if (w < wild.size() && (wild[w] == "?" || SameCharacter(wild[w], text[t]))) {
            ++w;
            ++t;
        } else if (starW != std::string_view::npos) {
            // On a mismatch the last star takes in one more character and matching resumes behind
            // it. For "xaab" against "*ab" the run grows from "" to "x" to "xa", after which "ab"
            // fits.
            w = starW + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (w < wild.size() && wild[w] == "*") ++w;
    return w == wild.size();
}

bool IsPairSelected(const std::string& beforeFile, const std::string& afterFile, const std::string& beforeFolder,
                    const std::string& afterFolder, const std::string& noneFilePath,
                    const std::vector<std::string>& include, const std::vector<std::string>& exclude) {
    auto matchesAny = [](std::string_view path, const std::vector<std::string>& patterns) {
        for (const std::string& pattern : patterns) {
            if (MatchesPattern(path, pattern)) return true;
        }
        return false;
    };
    // The texts are compared exactly, so noneFilePath must be the same one the pairs were made
    // with.
    bool gone = afterFile == noneFilePath;
    std::string_view path = gone ? beforeFile : afterFile;
    const std::string& folder = gone ? beforeFolder : afterFolder;
    // A path that does not start with the folder is matched whole.
    if (path.compare(0, folder.size(), folder) == 0) path.remove_prefix(folder.size());
    return (include.empty() || matchesAny(path, include)) && !matchesAny(path, exclude);
}

FilePairs SelectPairs(const FilePairs& pairs, const std::string& beforeFolder, const std::string& afterFolder,
                      const std::string& noneFilePath, const std::vector<std::string>& include,
                      const std::vector<std::string>& exclude) {
    FilePairs selected;
    for (std::size_t i = 0; i < pairs.beforeFiles.size(); ++i) {
        if (IsPairSelected(pairs.beforeFiles[i], pairs.afterFiles[i], beforeFolder, afterFolder, noneFilePath, include,
                           exclude)) {
            selected.beforeFiles.push_back(pairs.beforeFiles[i]);
            selected.afterFiles.push_back(pairs.afterFiles[i]);
        }
    }
    return selected;
}

std::string FolderPart(std::string_view path) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size();) {
        if (text::IsLeadByte932(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        // Each real backslash moves the end on, so "src\a.cpp" gives "src\", and a path without
        // one leaves it at 0.
        if (path[i] == '\\') end = i + 1;
        ++i;
    }
    return std::string(path.substr(0, end));
}

bool NamesFilesExplicitly(std::string_view pattern) {
    // The last part and its last dot, a code page 932 character's second byte never taken for either.
    std::size_t partStart = 0, dot = std::string_view::npos;
    for (std::size_t i = 0; i < pattern.size();) {
        if (text::IsLeadByte932(static_cast<unsigned char>(pattern[i])) && i + 1 < pattern.size()) {
            i += 2;
            continue;
        }
        if (pattern[i] == '\\' || pattern[i] == '/') {
            partStart = i + 1;
            // Dots in folder names must not count: in "v1.2\*" the dot is forgotten at the
            // backslash, leaving "*", which names no type.
            dot = std::string_view::npos;
        } else if (pattern[i] == '.') {
            dot = i;
        }
        ++i;
    }
    std::string_view fixed = pattern.substr(dot == std::string_view::npos ? partStart : dot + 1);
    // Nothing is left after a final separator or a final dot, and such a pattern names no files.
    if (fixed.empty()) return false;
    // A wildcard's byte is never a second byte in code page 932 (those start at 0x40).
    return fixed.find_first_of("*?") == std::string_view::npos;
}

Unmeasured UnmeasuredReason(std::string_view path, const std::vector<std::string>& include,
                            const std::vector<std::string>& exclude) {
    // Exclude is checked first and wins over any match in include.
    for (const std::string& pattern : exclude) {
        if (MatchesPattern(path, pattern)) return Unmeasured::kByPattern;
    }
    const bool code = comparer::CommentSyntaxForPath(path) != comparer::CommentSyntax::kNone;
    if (include.empty()) return code ? Unmeasured::kNone : Unmeasured::kNotCode;
    bool matched = false;
    for (const std::string& pattern : include) {
        if (!MatchesPattern(path, pattern)) continue;
        if (code || NamesFilesExplicitly(pattern)) return Unmeasured::kNone;
        // A file that is not code keeps looking, since a later pattern may name it explicitly:
        // with "*" and "*.md", readme.md is passed over by the first and accepted by the second.
        matched = true;
    }
    return matched ? Unmeasured::kNotCode : Unmeasured::kByPattern;
}
