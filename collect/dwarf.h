// DWARF debug information inside a PE image, read from the DWARF standard's text (versions 2 to
// 5, the 32- and the 64-bit form): the compile units' first entries, whether a unit was built
// optimised, and the line tables with every row (inlined code included). Window-free; damaged
// data ends what is read there and never reads past the bytes given.
#ifndef HITMAPPER_COLLECT_DWARF_H_
#define HITMAPPER_COLLECT_DWARF_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace collect {

class PeImage;

struct DwarfSections {
    std::string_view info, abbrev, line, lineStr, str, strOffsets;
    // The sections of that name in an image (empty where it has none).
    static DwarfSections Of(const PeImage& image);
};

// A compile unit as its first entry names it.
struct CompileUnit {
    std::string name;                        // the main source file, joined to its compilation folder when relative
    std::string folder;                      // the compilation folder ("" when not recorded)
    std::string producer;                    // "" when not recorded
    std::optional<std::uint64_t> lineTable;  // its line table's offset in .debug_line
    std::size_t offset = 0;                  // the unit's own offset in .debug_info
};

// The compile units in .debug_info; a damaged unit ends the list there.
std::vector<CompileUnit> DwarfCompileUnits(const DwarfSections& sections);
// The same for a whole image; none when it is no PE image or holds no DWARF.
std::vector<CompileUnit> DwarfCompileUnits(std::string_view image);

// True when a producer string records optimisation: its last -O option is anything but -O0.
bool ProducerOptimised(const std::string& producer);

// Whether the unit was built optimised: its producer says so (gcc records its options), or, for a
// compiler that does not record them (clang), one of its entries carries what it writes only when
// it optimises (the call-site attributes).
bool UnitOptimised(const DwarfSections& sections, const CompileUnit& unit);

// A line table's header: its files, each joined with its folder and the compilation folder, with
// "." and ".." resolved (bytes as the compiler wrote them), in the numbering its rows use.
struct LineTable {
    std::uint64_t offset = 0;  // in .debug_line
    unsigned version = 0;
    std::vector<std::string> files;  // [0] is "" for versions 2 to 4, whose numbering starts at 1

    // Where its program lies and how to read it.
    std::size_t programStart = 0, programEnd = 0;
    unsigned addressSize = 8;
    unsigned minimumInstructionLength = 1;
    unsigned maximumOperations = 1;
    bool defaultIsStatement = true;
    int lineBase = 0;
    unsigned lineRange = 1;
    unsigned opcodeBase = 1;
    std::vector<std::uint8_t> operandCounts;  // of the standard opcodes 1 to opcodeBase - 1
};

// Every line table of .debug_line, in order. compilationFolder answers the folder of the unit
// whose table starts at an offset ("" when unknown); versions 2 to 4 name it as folder 0.
std::vector<LineTable> DwarfLineTables(const DwarfSections& sections,
                                       const std::function<std::string(std::uint64_t offset)>& compilationFolder);

// One row of a line table's matrix. endSequence marks the first address after a stretch of code: it
// is no line of its own.
struct LineRow {
    std::uint64_t address = 0;
    std::uint32_t file = 0;  // an index into LineTable::files
    std::uint32_t line = 0;  // 0: code of no source line
    bool endSequence = false;
};

// Runs a table's line program and hands over each row in order. A file the program defines on the
// way is added to table.files. False when the program is damaged (the rows up to there are given).
bool DwarfLineRows(const DwarfSections& sections, LineTable& table, const std::function<void(const LineRow&)>& row);

// A path with "." and ".." resolved and doubled separators made one; '/' and '\' both separate,
// the separator written is the first the path uses. A ".." above the start of a relative path stays.
std::string ResolveDots(std::string_view path);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_DWARF_H_
