// libFuzzer target for the readers of module files: any bytes, read as an image (its units, its line
// tables and their rows, whether a unit is optimised) and as a PDB, give values made of the input,
// without a read past its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collect/dwarf.h"
#include "collect/pdb.h"
#include "collect/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const collect::PeImage image(bytes);
    const collect::DwarfSections sections = collect::DwarfSections::Of(image);
    for (const collect::CompileUnit& unit : collect::DwarfCompileUnits(sections)) {
        // A text longer than the image was made up.
        if (unit.producer.size() > size || unit.name.size() > 2 * size + 1) __builtin_trap();
        collect::UnitOptimised(sections, unit);
    }
    std::size_t rows = 0;
    for (collect::LineTable& table : collect::DwarfLineTables(sections, [](std::uint64_t) { return "/c"; })) {
        collect::DwarfLineRows(sections, table, [&](const collect::LineRow&) { ++rows; });
    }
    // Each row takes at least one byte of a program.
    if (rows > size) __builtin_trap();
    if (image.PdbPath().size() > size) __builtin_trap();
    collect::PdbOptimised(bytes, [](const std::string&) { return true; });
    return 0;
}
