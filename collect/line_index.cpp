#include "collect/line_index.h"

#include <algorithm>

namespace collect {

namespace {

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

std::string ComparablePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    bool afterSeparator = false;  // a trail byte 0x5C is no separator to fold the next one into
    for (std::size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c) && i + 1 < path.size()) {
            out += path[i];
            out += path[++i];
            afterSeparator = false;
            continue;
        }
        if (c == '/' || c == '\\') {
            if (!afterSeparator) out += '\\';
            afterSeparator = true;
            continue;
        }
        // A "." folder says nothing about the file.
        if (c == '.' && (out.empty() || afterSeparator) && i + 1 < path.size() &&
            (path[i + 1] == '/' || path[i + 1] == '\\')) {
            ++i;
            continue;
        }
        afterSeparator = false;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    }
    return out;
}

FileMatcher::FileMatcher(const std::vector<std::string>& measuredFiles) {
    for (const std::string& file : measuredFiles) {
        std::string comparable = ComparablePath(file);
        if (comparable.empty() || comparable.front() != '\\') comparable.insert(comparable.begin(), '\\');
        m_Files.push_back(comparable);
    }
}

int FileMatcher::Match(const std::string& tableFile) const {
    auto known = m_Known.find(tableFile);
    if (known != m_Known.end()) return known->second;
    std::string table = ComparablePath(tableFile);
    if (table.empty() || table.front() != '\\') table.insert(table.begin(), '\\');
    int best = -1;
    for (std::size_t i = 0; i < m_Files.size(); ++i) {
        const std::string& file = m_Files[i];
        if (file.size() > table.size() || table.compare(table.size() - file.size(), file.size(), file) != 0) continue;
        if (best < 0 || file.size() > m_Files[best].size()) best = static_cast<int>(i);
    }
    m_Known.emplace(tableFile, best);
    return best;
}

std::vector<BreakSite> BreakSites(std::vector<LineRecord> records) {
    // Stable, so that among records of one address the table's order tells which was listed last.
    std::stable_sort(records.begin(), records.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.address < b.address; });
    std::vector<BreakSite> sites;
    const LineRecord* previous = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i + 1 < records.size() && records[i + 1].address == records[i].address) continue;
        const LineRecord& record = records[i];
        bool continues = previous != nullptr && previous->file == record.file && previous->line == record.line;
        previous = &record;
        if (continues || record.file < 0) continue;
        sites.push_back(BreakSite{record.address, record.file, record.line});
    }
    return sites;
}

}  // namespace collect
