// Whether a module's measured code was built optimised, from what its debug information records of
// the compiler's command line. DWARF: each compile unit's producer string holds gcc's -O flags.
// Window-free; the image is handed in as bytes.
#ifndef HITMAPPER_COLLECT_OPTIMISATION_H_
#define HITMAPPER_COLLECT_OPTIMISATION_H_

#include <string>
#include <string_view>
#include <vector>

namespace collect {

// A compile unit as its first entry names it.
struct CompileUnit {
    std::string name;      // the main source file, joined to its compilation folder when relative
    std::string producer;  // "" when not recorded
};

// The compile units of the DWARF (versions 2 to 5, 32-bit form) inside a PE image; none when the
// image is not a PE file or holds no DWARF. A damaged unit ends the list there.
std::vector<CompileUnit> DwarfCompileUnits(std::string_view image);

// True when a producer string records optimisation: its last -O option is anything but -O0.
bool ProducerOptimised(const std::string& producer);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_OPTIMISATION_H_
