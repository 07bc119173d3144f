// What one module's debug information says of the measured lines: its files matched to the
// measured ones, the lines that have code, and where their breakpoints go, relative to the image's
// base so that it can be kept for every later load of the same image. Window-free: the image and
// the line records are handed in.
#ifndef HITMAPPER_COLLECT_MODULE_LINES_H_
#define HITMAPPER_COLLECT_MODULE_LINES_H_

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collect/line_index.h"
#include "text/cp932.h"

namespace collect {

class PeImage;

using MeasuredLineSet = std::set<std::pair<int, std::uint32_t>>;  // (measured file, line)

struct ModuleLines {
    bool lineInformation = false;  // the module has line records at all
    std::vector<BreakSite> sites;  // of the measured lines with code; addresses relative to the base
    MeasuredLineSet withCode;      // the measured lines that have code in the module
    std::set<int> listedFiles;     // the measured files the module's debug information names
    std::vector<AmbiguousFile> ambiguous;
    std::string root;            // the build folder that stands for the solution folder, comparable
    bool solutionFiles = false;  // some file it names lies in the solution folder
};

// What a module's debug information is asked about: the measured files and lines, and the
// solution folder's files (to find the folder the module was built in).
struct LineQuestion {
    const FileMatcher* files = nullptr;
    const MeasuredLineSet* lines = nullptr;
    ExistsBelowSolution exists;
    // Names that are no valid UTF-8 are in the ANSI code page: this converts them.
    text::Cp932ToUtf8 ansiToUtf8;
};

// A file name of debug information as UTF-8: as it is when it is valid UTF-8, else converted.
std::string NameAsUtf8(const std::string& name, const text::Cp932ToUtf8& ansiToUtf8);

// The lines of the DWARF line tables inside the image (every row, inlined code included; code
// outside the image's code sections, as of functions the linker dropped, is none). False when the
// image holds no DWARF line table.
bool DwarfModuleLines(const PeImage& image, const LineQuestion& question, ModuleLines& lines);

// Whether a unit of the module's own code (a source below its build folder) was built optimised.
bool DwarfModuleOptimised(const PeImage& image, const std::string& root);

// A line record with its file's name, as a listing of records gives it (a PDB through the system's
// reader): the code at address (the module loaded at base) starts the line.
struct NamedLineRecord {
    std::string file;
    std::uint32_t line = 0;
    std::uint64_t address = 0;
};

ModuleLines RecordModuleLines(const std::vector<NamedLineRecord>& records, std::uint64_t base, const PeImage& image,
                              const LineQuestion& question);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_MODULE_LINES_H_
