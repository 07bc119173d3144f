#include "collect/line_index.h"

#include <algorithm>
#include <map>
#include <set>

#include "collect/dwarf.h"
#include "text/utf8.h"

namespace collect {

namespace {

// The lower-case form of the letters Windows folds when it compares file names, for the scripts
// names are usually written in; any other character stands for itself.
std::uint32_t FoldCase(std::uint32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
    if (c == 0x178) return 0xFF;                               // Ÿ
    if (c >= 0x100 && c <= 0x137) return c | 1;                // Latin Extended-A, in pairs
    if (c >= 0x139 && c <= 0x148) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c >= 0x179 && c <= 0x17E) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Latin
    return c;
}

bool IsAbsoluteComparable(const std::string& path) {
    return (!path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == ':');
}

bool EndsWithAtSeparator(const std::string& path, const std::string& tail) {
    return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
           path[path.size() - tail.size() - 1] == '\\';
}

}  // namespace

std::string ComparablePath(std::string_view path) {
    std::string folded;
    folded.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        std::uint32_t c = 0;
        const std::size_t length = text::DecodeUtf8(path, i, c);
        if (length == 0) {
            folded += path[i++];
            continue;
        }
        if (c == '/') c = '\\';
        text::AppendUtf8(FoldCase(c), folded);
        i += length;
    }
    return ResolveDots(folded);
}

FileMatcher::FileMatcher(const std::vector<std::string>& measuredFiles) : m_Names(measuredFiles) {
    for (const std::string& name : measuredFiles) {
        std::string comparable = ComparablePath(name);
        if (IsAbsoluteComparable(comparable)) {
            m_Relative.emplace_back();
            m_Absolute.push_back(std::move(comparable));
        } else {
            m_Relative.push_back(std::move(comparable));
            m_Absolute.emplace_back();
        }
    }
}

ModuleFileMatch FileMatcher::MatchModule(const std::vector<std::string>& moduleFiles,
                                         const ExistsBelowSolution& exists) const {
    ModuleFileMatch match;
    match.measured.assign(moduleFiles.size(), -1);
    std::vector<std::string> comparable;
    comparable.reserve(moduleFiles.size());
    for (const std::string& file : moduleFiles) comparable.push_back(ComparablePath(file));
    std::map<std::string, int> relative;
    for (std::size_t j = 0; j < m_Relative.size(); ++j) {
        if (!m_Relative[j].empty()) relative.emplace(m_Relative[j], static_cast<int>(j));
    }

    // The folders the module may have been built in: each that puts one of its files at a measured
    // path, and the folders above them (a file may only look like a measured one from below).
    std::set<std::string> roots;
    for (const std::string& file : comparable) {
        for (const auto& [path, index] : relative) {
            if (file == path) {
                roots.insert(std::string());
            } else if (EndsWithAtSeparator(file, path)) {
                roots.insert(file.substr(0, file.size() - path.size()));
            }
        }
    }
    std::map<std::string, bool> known;
    auto existsBelow = [&](const std::string& path) {
        auto found = known.find(path);
        if (found == known.end()) found = known.emplace(path, exists ? exists(path) : false).first;
        return found->second;
    };
    // A path below the solution folder exists there; its first folder is looked for first, once
    // for all the paths through it.
    auto inSolution = [&](const std::string& below) {
        const std::size_t separator = below.find('\\');
        return !below.empty() && (separator == std::string::npos || existsBelow(below.substr(0, separator))) &&
               existsBelow(below);
    };
    // Without a measured file the module may still be of the solution's own code: the end of one
    // of its paths exists there (each first folder looked for once), which puts its build folder.
    if (roots.empty()) {
        for (const std::string& file : comparable) {
            bool found = false;
            for (std::size_t at = 0; at < file.size() && !found;) {
                if (inSolution(file.substr(at))) {
                    roots.insert(file.substr(0, at));
                    found = true;
                }
                const std::size_t next = file.find('\\', at);
                if (next == std::string::npos) break;
                at = next + 1;
            }
        }
    }
    for (std::string root : std::set<std::string>(roots)) {
        while (root.size() > 1) {
            root.pop_back();  // its trailing separator
            const std::size_t separator = root.rfind('\\');
            if (separator == std::string::npos) break;
            root.erase(separator + 1);
            roots.insert(root);
        }
    }

    auto measuredAt = [&](const std::string& file, const std::string& root) {
        if (file.size() <= root.size() || file.compare(0, root.size(), root) != 0) return -1;
        const auto found = relative.find(file.substr(root.size()));
        return found == relative.end() ? -1 : found->second;
    };
    // A folder's score: how many of the module's files lie where the solution folder has them (a
    // measured file, or one that exists there), then how many folders of the measured files agree
    // (a match with its folders says more than one of a bare name).
    std::pair<std::size_t, std::size_t> best{0, 0};
    std::vector<std::string> bestRoots;
    for (const std::string& root : roots) {
        std::pair<std::size_t, std::size_t> score{0, 0};
        for (const std::string& file : comparable) {
            if (file.size() <= root.size() || file.compare(0, root.size(), root) != 0) continue;
            const std::string below = file.substr(root.size());
            if (relative.count(below) != 0) {
                ++score.first;
                score.second += static_cast<std::size_t>(std::count(below.begin(), below.end(), '\\'));
                continue;
            }
            if (inSolution(below)) ++score.first;
        }
        if (score > best) {
            best = score;
            bestRoots.clear();
        }
        if (score == best && score.first > 0) bestRoots.push_back(root);
    }
    if (bestRoots.size() == 1) match.root = bestRoots.front();
    match.solutionFiles = !bestRoots.empty();
    for (std::size_t i = 0; i < comparable.size(); ++i) {
        for (std::size_t j = 0; j < m_Absolute.size(); ++j) {
            if (!m_Absolute[j].empty() && comparable[i] == m_Absolute[j]) match.measured[i] = static_cast<int>(j);
        }
        if (bestRoots.empty() || match.measured[i] >= 0) continue;
        std::set<int> readings;
        for (const std::string& root : bestRoots) readings.insert(measuredAt(comparable[i], root));
        if (readings.size() == 1) {
            match.measured[i] = *readings.begin();
            continue;
        }
        for (int reading : readings) {
            if (reading < 0) continue;
            auto known = std::find_if(match.ambiguous.begin(), match.ambiguous.end(),
                                      [&](const AmbiguousFile& file) { return file.measured == m_Names[reading]; });
            if (known == match.ambiguous.end())
                known = match.ambiguous.insert(match.ambiguous.end(), AmbiguousFile{m_Names[reading], {}});
            known->moduleFiles.push_back(moduleFiles[i]);
        }
    }
    return match;
}

std::vector<CodeRange> RangesOfRecords(std::vector<LineRecord> records) {
    // Stable, so that among records of one address the listing's order stays.
    std::stable_sort(records.begin(), records.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.address < b.address; });
    std::vector<CodeRange> ranges;
    const LineRecord* previous = nullptr;  // the holder of the address before
    for (std::size_t i = 0; i < records.size();) {
        std::size_t next = i;
        while (next < records.size() && records[next].address == records[i].address) ++next;
        const LineRecord* holder = &records[next - 1];
        for (std::size_t k = next; k-- > i;) {
            const bool endOfPrevious = previous != nullptr && records[k].source == previous->source &&
                                       records[k].file == previous->file && records[k].line == previous->line;
            if (!endOfPrevious) {
                holder = &records[k];
                break;
            }
        }
        const std::uint64_t end = next < records.size() ? records[next].address : holder->address + 1;
        if (holder->file >= 0) ranges.push_back(CodeRange{holder->file, holder->line, holder->address, end});
        previous = holder;
        i = next;
    }
    return ranges;
}

std::vector<BreakSite> BreakSites(std::vector<CodeRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const CodeRange& a, const CodeRange& b) {
        if (a.file != b.file) return a.file < b.file;
        if (a.line != b.line) return a.line < b.line;
        return a.start < b.start;
    });
    std::vector<BreakSite> sites;
    for (std::size_t i = 0; i < ranges.size();) {
        const CodeRange& first = ranges[i];
        sites.push_back(BreakSite{first.start, first.file, first.line});
        std::uint64_t end = first.end;
        std::size_t next = i + 1;
        for (; next < ranges.size() && ranges[next].file == first.file && ranges[next].line == first.line &&
               ranges[next].start <= end;
             ++next)
            end = std::max(end, ranges[next].end);
        i = next;
    }
    std::sort(sites.begin(), sites.end(), [](const BreakSite& a, const BreakSite& b) { return a.address < b.address; });
    return sites;
}

}  // namespace collect
