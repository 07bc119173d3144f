// Which code addresses stand for the measured lines. A module's files are matched to the measured
// files below the folder the module was built in that stands for the solution folder; a line gets
// a breakpoint at the start of each run of addresses it holds. Window-free; paths are UTF-8.
#ifndef HITMAPPER_COLLECT_LINE_INDEX_H_
#define HITMAPPER_COLLECT_LINE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace collect {

// A path in the form Windows compares names in: '/' made '\', doubled separators one, "." and ".."
// resolved, letter case folded (the Latin, Greek and Cyrillic letters and the full-width Latin
// ones; bytes that are no UTF-8 stay as they are).
std::string ComparablePath(std::string_view path);

// A measured file that could be either of several of a module's files (the folder the module was
// built in cannot be told): it is taken for none of them.
struct AmbiguousFile {
    std::string measured;                  // as the request names it
    std::vector<std::string> moduleFiles;  // as the module names them
};

struct ModuleFileMatch {
    std::vector<int> measured;  // per module file: the measured file it is, or -1
    // The module's build folder that stands for the solution folder, comparable; "" when none
    // (no file of the module is a measured one below it).
    std::string root;
    std::vector<AmbiguousFile> ambiguous;
    // Some file of the module lies in the solution folder (a measured one, or one that exists there
    // by the end of its path): its debug information is of use to the run.
    bool solutionFiles = false;
};

// Whether a path below the solution folder (comparable, relative) names a file or a folder there.
using ExistsBelowSolution = std::function<bool(const std::string& relative)>;

class FileMatcher {
  public:
    // measuredFiles: paths below the solution folder (relative: "src\a.cpp", ".\main.cpp") or
    // absolute ones outside it, which a module file matches only by its whole path.
    explicit FileMatcher(const std::vector<std::string>& measuredFiles);

    // The module's files (full paths as its debug information names them) matched to the measured
    // files. The build folder is the folder below which the most of the module's files are
    // measured files or exist below the solution folder, then the one whose measured files agree
    // in the most folders; where folders tie, a file they read as different files is neither, and
    // the measured files it could be are listed as ambiguous.
    ModuleFileMatch MatchModule(const std::vector<std::string>& moduleFiles, const ExistsBelowSolution& exists) const;

    std::size_t Size() const { return m_Names.size(); }

  private:
    std::vector<std::string> m_Names;     // as given
    std::vector<std::string> m_Relative;  // comparable, relative ("" for an absolute one)
    std::vector<std::string> m_Absolute;  // comparable, absolute ("" for a relative one)
};

// The code one source line was compiled to: [start, end), addresses relative to the image's base.
struct CodeRange {
    int file = -1;  // a measured file's index
    std::uint32_t line = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// A line record that names only where a line's code starts (a listing of line records).
struct LineRecord {
    int file = -1;  // a measured file's index, or -1 for any other file
    std::uint32_t line = 0;
    std::uint64_t address = 0;
    int source = -1;  // the module's own number for the file, whatever it is (tells files apart)
};

// The ranges of line records given in any order: each record's code runs to the next address
// listed. Where several records name one address, the line whose code begins there holds it: not
// the line that held the address before (the end of the function placed before), otherwise the
// one listed last. Ranges of files other than measured ones are left out.
std::vector<CodeRange> RangesOfRecords(std::vector<LineRecord> records);

// Where a breakpoint goes and the measured line it stands for.
struct BreakSite {
    std::uint64_t address = 0;
    int file = -1;
    std::uint32_t line = 0;
};

// One site at the start of each run of addresses a line holds: its ranges by address, a range that
// starts where the line's previous one ends (or inside it) continuing the run.
std::vector<BreakSite> BreakSites(std::vector<CodeRange> ranges);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_LINE_INDEX_H_
