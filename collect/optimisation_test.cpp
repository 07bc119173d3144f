/*
 * Checks the verdict on producer strings row by row, and that input without a PE structure yields
 * no compile units. The unit walk over a real image is not exercised here.
 */
#include "collect/optimisation.h"

#include <gtest/gtest.h>

namespace collect {
namespace {

TEST(ProducerOptimised, TheLastOptimisationOptionDecides) {
    struct Row {
        const char* name;
        const char* producer;
        bool expected;
    };
    const Row rows[] = {
        {"no option: gcc does not optimise", "GNU C++17 12-posix -mtune=generic -march=x86-64 -gdwarf-4", false},
        {"-O0", "GNU C++17 12-posix -gdwarf-4 -O0", false},
        {"-O2", "GNU C17 12 20220819 -m64 -g -O2 -fno-PIE", true},
        {"-O alone", "GNU C++17 12 -g -O", true},
        {"-Os", "GNU C++17 12 -g -Os", true},
        {"-Og", "GNU C++17 12 -g -Og", true},
        {"-Ofast", "GNU C++17 12 -g -Ofast", true},
        {"a later -O0 undoes -O2", "GNU C++17 12 -O2 -g -O0", false},
        {"a later -O2 undoes -O0", "GNU C++17 12 -O0 -g -O2", true},
        {"an option that only contains O", "GNU C++17 12 -fno-omit-frame-pointer -gdwarf-4", false},
        {"nothing recorded", "", false},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since the rows share one expectation.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProducerOptimised(row.producer), row.expected);
    }
}

TEST(DwarfCompileUnits, NoUnitsInWhatIsNoImage) {
    EXPECT_TRUE(DwarfCompileUnits("").empty());
    // This passes the first signature test but ends before the header offset at 0x3C, so the
    // second one stops it.
    EXPECT_TRUE(DwarfCompileUnits("MZ").empty());
    EXPECT_TRUE(DwarfCompileUnits(std::string(4096, '\0')).empty());
}

}  // namespace
}  // namespace collect
