#include "collect/dwarf.h"

#include <gtest/gtest.h>

#include "collect/pe_image_fixture.h"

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
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProducerOptimised(row.producer), row.expected);
    }
}

TEST(DwarfCompileUnits, NoUnitsInWhatIsNoImage) {
    EXPECT_TRUE(DwarfCompileUnits("").empty());
    EXPECT_TRUE(DwarfCompileUnits("MZ").empty());
    EXPECT_TRUE(DwarfCompileUnits(std::string(4096, '\0')).empty());
}

std::string Uleb(std::uint64_t value) {
    std::string out;
    do {
        unsigned char byte = value & 0x7F;
        value >>= 7;
        out += static_cast<char>(value != 0 ? byte | 0x80 : byte);
    } while (value != 0);
    return out;
}

// Two compile units as gcc writes them: one in DWARF 4 (producer and folder in .debug_str, the
// name inline), one in DWARF 5 (name and folder in .debug_line_str), each with its own abbreviations.
std::string TwoUnitImage() {
    std::string str =
        std::string("GNU C++17 12 -gdwarf-4 -O0") + '\0' + "/build/dir" + '\0' + "GNU C17 12 -g -O2" + '\0';
    const std::size_t producer4 = 0, folder4 = 27, producer5 = 38;
    std::string lineStr = std::string("/abs/b.c") + '\0' + "/elsewhere" + '\0';
    std::string abbrev;
    // Table at 0: producer strp, name string, comp_dir strp.
    abbrev += Uleb(1) + Uleb(0x11) + '\0' + Uleb(0x25) + Uleb(0x0e) + Uleb(0x03) + Uleb(0x08) + Uleb(0x1b) +
              Uleb(0x0e) + '\0' + '\0' + '\0';
    const std::size_t secondTable = abbrev.size();
    // A first abbreviation the unit does not use, then producer strp, language data1, name and
    // comp_dir line_strp.
    abbrev += Uleb(1) + Uleb(0x2e) + '\0' + Uleb(0x03) + Uleb(0x08) + '\0' + '\0';
    abbrev += Uleb(2) + Uleb(0x11) + '\0' + Uleb(0x25) + Uleb(0x0e) + Uleb(0x13) + Uleb(0x0b) + Uleb(0x03) +
              Uleb(0x1f) + Uleb(0x1b) + Uleb(0x1f) + '\0' + '\0' + '\0';
    std::string info;
    std::string unit4;
    AppendLittle(unit4, 4, 2);
    AppendLittle(unit4, 0, 4);
    AppendLittle(unit4, 8, 1);
    unit4 += Uleb(1);
    AppendLittle(unit4, producer4, 4);
    unit4 += std::string("src/a.cpp") + '\0';
    AppendLittle(unit4, folder4, 4);
    unit4 += '\0';
    AppendLittle(info, unit4.size(), 4);
    info += unit4;
    std::string unit5;
    AppendLittle(unit5, 5, 2);
    AppendLittle(unit5, 1, 1);
    AppendLittle(unit5, 8, 1);
    AppendLittle(unit5, secondTable, 4);
    unit5 += Uleb(2);
    AppendLittle(unit5, producer5, 4);
    AppendLittle(unit5, 0x21, 1);
    AppendLittle(unit5, 0, 4);
    AppendLittle(unit5, 9, 4);
    unit5 += '\0';
    AppendLittle(info, unit5.size(), 4);
    info += unit5;
    return PeImage({{".text", std::string(16, '\x90')},
                    {".debug_info", info},
                    {".debug_abbrev", abbrev},
                    {".debug_str", str},
                    {".debug_line_str", lineStr}});
}

TEST(DwarfCompileUnits, ReadsEachUnitsNameAndProducerInBothVersions) {
    const std::vector<CompileUnit> units = DwarfCompileUnits(TwoUnitImage());
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].name, "/build/dir/src/a.cpp");
    EXPECT_EQ(units[0].producer, "GNU C++17 12 -gdwarf-4 -O0");
    EXPECT_EQ(units[1].name, "/abs/b.c");
    EXPECT_EQ(units[1].producer, "GNU C17 12 -g -O2");
}

TEST(DwarfCompileUnits, ACutImageGivesTheUnitsBeforeTheCut) {
    const std::string image = TwoUnitImage();
    // Every cut: never a read past the end, never a name made up (a cut string section loses the
    // folder, or the name).
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        for (const CompileUnit& unit : DwarfCompileUnits(image.substr(0, size))) {
            EXPECT_TRUE(unit.name == "/build/dir/src/a.cpp" || unit.name == "/abs/b.c" || unit.name == "src/a.cpp" ||
                        unit.name.empty());
        }
    }
}

}  // namespace
}  // namespace collect
