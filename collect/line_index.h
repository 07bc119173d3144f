// Which code addresses stand for the measured lines: a line table's file matched to a measured file
// by the path below the solution folder, and a breakpoint address at the start of every stretch of
// code a measured line was compiled to. Window-free; paths are in the system's code page (932).
#ifndef HITMAPPER_COLLECT_LINE_INDEX_H_
#define HITMAPPER_COLLECT_LINE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace collect {

// A path in the form paths are compared in: ASCII letters folded to lower case, '/' made '\', a
// leading ".\" and doubled separators dropped. A code page 932 second byte is never taken for a
// separator or a letter.
std::string ComparablePath(const std::string& path);

// The measured files, each a path below the solution folder.
class FileMatcher {
  public:
    explicit FileMatcher(const std::vector<std::string>& measuredFiles);
    // The index of the measured file that a line table's file is (its path ends with the measured
    // path at a separator, letter case and separator aside; the longest such wins), or -1.
    int Match(const std::string& tableFile) const;

  private:
    std::vector<std::string> m_Files;  // comparable, each with a leading '\'
    mutable std::map<std::string, int> m_Known;
};

// One line record of a module's table: the code at address starts line of file (a measured file's
// index, or -1 for any other file).
struct LineRecord {
    int file = -1;
    std::uint32_t line = 0;
    std::uint64_t address = 0;
};

// Where a breakpoint goes and the measured line it stands for.
struct BreakSite {
    std::uint64_t address = 0;
    int file = -1;
    std::uint32_t line = 0;
};

// The start of each stretch of code a measured line was compiled to, from all the module's records
// in their table order: records are ordered by address, where several name one address the last
// listed holds it, and a record that follows one of the same line continues its stretch (so a line
// compiled to several addresses in a row is entered once per stretch).
std::vector<BreakSite> BreakSites(std::vector<LineRecord> records);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_LINE_INDEX_H_
