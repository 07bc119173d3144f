/*
 * Turns one module's debug information into breakpoint sites for the measured lines, from either
 * DWARF line tables or a flat listing of line records. Both routes first collect the module's file
 * names, match them all in one call to find the build folder, and only then turn addresses into
 * ranges, because a file's measured index isn't known before the match. Ranges are kept relative
 * to the image's base, limited to the asked lines and to code sections, and merged into sites by
 * BreakSites. The question's file matcher and line set are dereferenced unchecked, so both must be
 * set.
 */
#include "collect/module_lines.h"

#include <map>

#include "collect/dwarf.h"
#include "collect/pe_image.h"
#include "text/utf8.h"

namespace collect {

namespace {

// The module's files once each, as UTF-8, in the order first named.
class ModuleFiles {
  public:
    explicit ModuleFiles(const text::Cp932ToUtf8& ansiToUtf8) : m_AnsiToUtf8(ansiToUtf8) {}
    // The number returned is the name's position in Names(), and so also its index in the match's
    // measured list. An empty name gets -1, which callers must test before indexing.
    int Add(const std::string& name) {
        if (name.empty()) return -1;
        auto found = m_Index.find(name);
        if (found == m_Index.end()) {
            found = m_Index.emplace(name, static_cast<int>(m_Names.size())).first;
            m_Names.push_back(NameAsUtf8(name, m_AnsiToUtf8));
        }
        return found->second;
    }
    const std::vector<std::string>& Names() const { return m_Names; }

  private:
    const text::Cp932ToUtf8& m_AnsiToUtf8;
    std::map<std::string, int> m_Index;  // by the name's own bytes
    std::vector<std::string> m_Names;
};

}  // namespace

std::string NameAsUtf8(const std::string& name, const text::Cp932ToUtf8& ansiToUtf8) {
    if (text::IsValidUtf8(name) || !ansiToUtf8) return name;
    return ansiToUtf8(name);
}

// On false, lines is left untouched; on true, its former contents are replaced.
bool DwarfModuleLines(const PeImage& image, const LineQuestion& question, ModuleLines& lines) {
    const DwarfSections sections = DwarfSections::Of(image);
    if (sections.line.empty()) return false;
    std::map<std::uint64_t, std::string> folders;
    for (const CompileUnit& unit : DwarfCompileUnits(sections)) {
        // Units may share a line table; emplace keeps the folder of the first one.
        if (unit.lineTable) folders.emplace(*unit.lineTable, unit.folder);
    }
    std::vector<LineTable> tables = DwarfLineTables(sections, [&](std::uint64_t offset) {
        const auto found = folders.find(offset);
        return found == folders.end() ? std::string() : found->second;
    });
    if (tables.empty()) return false;
    lines = ModuleLines{};
    lines.lineInformation = true;
    ModuleFiles files(question.ansiToUtf8);
    std::vector<std::vector<int>> tableFiles(tables.size());
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Unnamed files are pushed as -1 too, so that a row's file number still indexes this list.
        for (const std::string& file : tables[t].files) tableFiles[t].push_back(files.Add(file));
    }
    const ModuleFileMatch match = question.files->MatchModule(files.Names(), question.exists);
    lines.root = match.root;
    lines.ambiguous = match.ambiguous;
    lines.solutionFiles = match.solutionFiles;
    const std::uint64_t base = image.ImageBase();
    std::vector<CodeRange> ranges;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // Only a table that names a measured file needs its rows read.
        bool measured = false;
        for (int file : tableFiles[t]) {
            if (file >= 0 && match.measured[file] >= 0) {
                lines.listedFiles.insert(match.measured[file]);
                measured = true;
            }
        }
        if (!measured) continue;
        auto measuredFile = [&](std::uint32_t index) {
            if (index >= tableFiles[t].size()) return -1;
            const int file = tableFiles[t][index];
            return file < 0 ? -1 : match.measured[file];
        };
        // Each row's code runs to the next row's address in its sequence; several rows at one
        // address leave only the last with code, and the end of a sequence is no line.
        std::vector<LineRow> sequence;
        // Runs at each end-of-sequence row, so a row's code never stretches into the next
        // sequence. The last row only supplies an end address.
        auto flush = [&] {
            for (std::size_t i = 0; i + 1 < sequence.size(); ++i) {
                const LineRow& row = sequence[i];
                const std::uint64_t end = sequence[i + 1].address;
                // Addresses below the base would wrap around when it is subtracted: with base
                // 0x140000000, a sequence starting at 0 is skipped here.
                if (end <= row.address || row.line == 0 || row.address < base) continue;
                const int file = measuredFile(row.file);
                if (file < 0 || question.lines->count({file, row.line}) == 0) continue;
                if (!image.InCode(row.address - base, end - row.address)) continue;
                ranges.push_back(CodeRange{file, row.line, row.address - base, end - base});
                lines.withCode.insert({file, row.line});
            }
            sequence.clear();
        };
        DwarfLineRows(sections, tables[t], [&](const LineRow& row) {
            sequence.push_back(row);
            if (row.endSequence) flush();
        });
    }
    lines.sites = BreakSites(std::move(ranges));
    return true;
}

bool DwarfModuleOptimised(const PeImage& image, const std::string& root) {
    // An empty root would be a prefix of every name and let any unit count.
    if (root.empty()) return false;
    const DwarfSections sections = DwarfSections::Of(image);
    for (const CompileUnit& unit : DwarfCompileUnits(sections)) {
        const std::string name = ComparablePath(unit.name);
        // With root "\build\p\", "\build\p\a.cpp" counts but "\build\p2\a.cpp" doesn't, thanks to
        // the closing separator.
        if (name.size() > root.size() && name.compare(0, root.size(), root) == 0 && UnitOptimised(sections, unit))
            return true;
    }
    return false;
}

ModuleLines RecordModuleLines(const std::vector<NamedLineRecord>& records, std::uint64_t base, const PeImage& image,
                              const LineQuestion& question) {
    ModuleLines lines;
    lines.lineInformation = !records.empty();
    ModuleFiles files(question.ansiToUtf8);
    std::vector<int> recordFiles;
    recordFiles.reserve(records.size());
    for (const NamedLineRecord& record : records) recordFiles.push_back(files.Add(record.file));
    const ModuleFileMatch match = question.files->MatchModule(files.Names(), question.exists);
    lines.root = match.root;
    lines.ambiguous = match.ambiguous;
    lines.solutionFiles = match.solutionFiles;
    std::vector<LineRecord> relative;
    relative.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].address < base) continue;
        const int source = recordFiles[i];
        const int file = source < 0 ? -1 : match.measured[source];
        if (file >= 0) lines.listedFiles.insert(file);
        // Records of unmeasured files stay in with file -1, since their addresses end the range
        // before: a header's record at 0x1010 stops a line begun at 0x1000 from running on to
        // 0x1020.
        relative.push_back(LineRecord{file, records[i].line, records[i].address - base, source});
    }
    std::vector<CodeRange> ranges;
    for (const CodeRange& range : RangesOfRecords(std::move(relative))) {
        if (question.lines->count({range.file, range.line}) == 0) continue;
        // Only the first byte is tested, as a range runs to the next listed address and may reach
        // past the end of its code section.
        if (!image.InCode(range.start, 1)) continue;
        ranges.push_back(range);
        lines.withCode.insert({range.file, range.line});
    }
    lines.sites = BreakSites(std::move(ranges));
    return lines;
}

}  // namespace collect
