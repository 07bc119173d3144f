// libFuzzer target for the DWARF reader of module files: any bytes give a list of units whose texts
// come from the input, without a read past its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "collect/optimisation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view image(reinterpret_cast<const char*>(data), size);
    for (const collect::CompileUnit& unit : collect::DwarfCompileUnits(image)) {
        // A text longer than the image was made up.
        if (unit.producer.size() > size || unit.name.size() > 2 * size + 1) __builtin_trap();
        collect::ProducerOptimised(unit.producer);
    }
    return 0;
}
