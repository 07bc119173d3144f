/*
 * Builds DWARF and PE bytes in memory, runs the readers over them and compares the results with
 * values worked out by hand. Compile units take the whole path: section bytes go through
 * BuildImage into an image, from which the units are read, and the optimisation check then takes a
 * unit together with the sections it came from. Line tables skip the image: a built table is put
 * straight into DwarfSections, DwarfLineTables reads the headers, and DwarfLineRows then runs each
 * program. The sections are views, so the strings behind them must outlive each reader call. The
 * cut tests repeat the reading on every shorter prefix.
 */
#include "collect/dwarf.h"

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

#include "collect/dwarf_fixture.h"
#include "collect/pe_image.h"

namespace collect {
namespace {

// Options are weighed from left to right and the last -O counts, as on gcc's command line: "-O2 -g
// -O0" is unoptimised, "-O0 -g -O2" optimised. A bare -O counts as optimising, and a producer
// without any -O does not.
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

// Three ways to fail early: no bytes at all, the two signature bytes with no header behind them,
// and a buffer long enough for headers but without the signature. Each must give an empty list.
TEST(DwarfCompileUnits, NoUnitsInWhatIsNoImage) {
    EXPECT_TRUE(DwarfCompileUnits("").empty());
    EXPECT_TRUE(DwarfCompileUnits("MZ").empty());
    EXPECT_TRUE(DwarfCompileUnits(std::string(4096, '\0')).empty());
}

// Two compile units as gcc writes them: one in DWARF 4 (producer and folder in .debug_str, the
// name inline), one in DWARF 5 (name and folder in .debug_line_str), each with its own abbreviations.
std::string TwoUnitImage() {
    std::string str =
        std::string("GNU C++17 12 -gdwarf-4 -O0") + '\0' + "/build/dir" + '\0' + "GNU C17 12 -g -O2" + '\0';
    // Offsets into str, counted by hand: the first producer is 26 characters and its NUL, so the
    // folder starts at 27; "/build/dir" takes 11 with its NUL, so the second producer starts at
    // 38. Changing a string above means recounting these.
    const std::size_t producer4 = 0, folder4 = 27, producer5 = 38;
    std::string lineStr = std::string("/abs/b.c") + '\0' + "/elsewhere" + '\0';
    // An abbreviation is its code, its tag, a byte telling whether it has children, then pairs of
    // attribute and form. Two zeros end the pairs and a further zero code ends the table, hence
    // the three at the end.
    std::string abbrev;
    // Table at 0: producer strp, name string, comp_dir strp.
    abbrev += Uleb(1) + Uleb(0x11) + '\0' + Uleb(0x25) + Uleb(0x0e) + Uleb(0x03) + Uleb(0x08) + Uleb(0x1b) +
              Uleb(0x0e) + '\0' + '\0' + '\0';
    // The first table takes 12 bytes, so the second unit's header points to 12. Codes are counted
    // anew in each table: code 1 here is another entry than code 1 above, so a reader that ignored
    // the offset would describe the unit wrongly.
    const std::size_t secondTable = abbrev.size();
    // A first abbreviation the unit does not use, then producer strp, language data1, name and
    // comp_dir line_strp.
    abbrev += Uleb(1) + Uleb(0x2e) + '\0' + Uleb(0x03) + Uleb(0x08) + '\0' + '\0';
    abbrev += Uleb(2) + Uleb(0x11) + '\0' + Uleb(0x25) + Uleb(0x0e) + Uleb(0x13) + Uleb(0x0b) + Uleb(0x03) +
              Uleb(0x1f) + Uleb(0x1b) + Uleb(0x1f) + '\0' + '\0' + '\0';
    std::string info;
    std::string unit4;
    // The version 4 header runs version, abbreviation offset, address size. Version 5 below puts a
    // unit type after the version and moves the address size before the offset, so the reader must
    // know the version before it reads on.
    AppendLittle(unit4, 4, 2);
    AppendLittle(unit4, 0, 4);
    AppendLittle(unit4, 8, 1);
    unit4 += Uleb(1);
    AppendLittle(unit4, producer4, 4);
    unit4 += std::string("src/a.cpp") + '\0';
    AppendLittle(unit4, folder4, 4);
    unit4 += '\0';
    // The length does not count its own four bytes. The next unit starts at this field plus 4 plus
    // the length, which is how the reader finds the second unit.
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
    // Offsets into .debug_line_str: the name at 0, and the folder at 9 after the 8 characters of
    // "/abs/b.c" and their NUL. The name is absolute, so the folder must not be put before it.
    AppendLittle(unit5, 0, 4);
    AppendLittle(unit5, 9, 4);
    unit5 += '\0';
    AppendLittle(info, unit5.size(), 4);
    info += unit5;
    return BuildImage({{".text", std::string(16, '\x90')},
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
        // The cut copy need not outlive the call, since a CompileUnit owns its strings.
        for (const CompileUnit& unit : DwarfCompileUnits(image.substr(0, size))) {
            // "src/a.cpp" is the first unit with its folder lost, the empty name the second with
            // .debug_line_str lost. A partly read string such as "/abs/b" would fail here.
            EXPECT_TRUE(unit.name == "/build/dir/src/a.cpp" || unit.name == "/abs/b.c" || unit.name == "src/a.cpp" ||
                        unit.name.empty());
        }
    }
}

TEST(DwarfCompileUnits, SkipsAnImplicitConstantOfAnAbbreviationBeforeTheUnits) {
    // Version 5: an abbreviation of another entry whose attribute carries its value in the table
    // itself (a signed number of two bytes), then the unit's own.
    std::string abbrev =
        Uleb(1) + Uleb(0x34) + '\0' + Uleb(0x3b) + Uleb(0x21) + Sleb(-300) + Uleb(0x03) + Uleb(0x08) + '\0' + '\0';
    // The unit uses code 2, so the reader has to pass the first abbreviation to reach it.
    // Sleb(-300) is the bytes 0xD4 0x7D; if they were not consumed with form 0x21, they would be
    // taken for the next attribute's number and everything after them read out of step.
    abbrev += Uleb(2) + Uleb(0x11) + '\0' + Uleb(0x25) + Uleb(0x08) + Uleb(0x03) + Uleb(0x08) + Uleb(0x10) +
              Uleb(0x17) + '\0' + '\0' + '\0';
    std::string unit;
    AppendLittle(unit, 5, 2);
    AppendLittle(unit, 1, 1);  // a compile unit
    AppendLittle(unit, 8, 1);
    AppendLittle(unit, 0, 4);
    unit += Uleb(2) + std::string("clang version 14") + '\0' + "/src/a.cpp" + '\0';
    AppendLittle(unit, 0x40, 4);  // its line table
    std::string info;
    AppendLittle(info, unit.size(), 4);
    info += unit;
    const std::vector<CompileUnit> units =
        DwarfCompileUnits(BuildImage({{".debug_info", info}, {".debug_abbrev", abbrev}}));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].name, "/src/a.cpp");
    EXPECT_EQ(units[0].producer, "clang version 14");
    // The offset is reported as the attribute gives it, although this image has no .debug_line
    // section: whether a table lies there is not checked at this stage.
    EXPECT_EQ(units[0].lineTable, std::optional<std::uint64_t>(0x40));
}

// A unit of one function whose abbreviation carries the given attribute (as a flag) or none.
bool FunctionUnitOptimised(const std::string& producer, std::uint64_t attribute) {
    std::string abbrev = Uleb(1) + Uleb(0x11) + '\1' + Uleb(0x25) + Uleb(0x08) + '\0' + '\0';
    abbrev += Uleb(2) + Uleb(0x2e) + '\0' + Uleb(0x03) + Uleb(0x08);
    // Form 0x19 says "present" by standing in the abbreviation and takes no bytes in .debug_info.
    // The unit's bytes are therefore the same with and without the attribute, and only the
    // abbreviation table tells the cases apart.
    if (attribute != 0) abbrev += Uleb(attribute) + Uleb(0x19);
    abbrev += std::string(2, '\0') + '\0';
    std::string unit;
    AppendLittle(unit, 4, 2);
    AppendLittle(unit, 0, 4);
    AppendLittle(unit, 8, 1);
    // The unit's entry is marked as having children, so the function follows it as a child and the
    // last zero closes the list of children. The check has to go beyond the first entry to find
    // the attribute.
    unit += Uleb(1) + producer + '\0' + Uleb(2) + "f" + '\0' + '\0';
    std::string info;
    AppendLittle(info, unit.size(), 4);
    info += unit;
    // Kept in a variable because the image reader and the sections only view these bytes; a
    // temporary would leave them dangling before UnitOptimised runs.
    const std::string image = BuildImage({{".debug_info", info}, {".debug_abbrev", abbrev}});
    const PeImage pe(image);
    const DwarfSections sections = DwarfSections::Of(pe);
    const std::vector<CompileUnit> units = DwarfCompileUnits(sections);
    // A unit that could not be read gives false as well; the rows expecting true show that this
    // layout is read.
    return units.size() == 1 && UnitOptimised(sections, units[0]);
}

TEST(UnitOptimised, GccsOptionsOrClangsCallSiteAttributesTell) {
    struct Row {
        const char* name;
        const char* producer;
        std::uint64_t attribute;
        bool expected;
    };
    // The unit header says version 4 in each row, also in the one with the version 5 attribute
    // 0x7a, so the attribute must be recognised whatever the unit's version.
    const Row rows[] = {
        {"clang unoptimised", "Debian clang version 14.0.6", 0, false},
        {"clang optimised: all call sites described (version 4)", "Debian clang version 14.0.6", 0x2117, true},
        {"clang optimised: all calls (version 5)", "Debian clang version 14.0.6", 0x7a, true},
        // gcc writes these attributes at -O0 too; its options decide.
        {"gcc -O0 with the attribute", "GNU C++17 12 -gdwarf-4 -O0", 0x2117, false},
        {"gcc without -O with the attribute", "GNU C++17 12 -gdwarf-4", 0x2116, false},
        {"gcc -O2", "GNU C++17 12 -gdwarf-4 -O2", 0, true},
        {"clang recording its options", "clang version 14 -O2", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FunctionUnitOptimised(row.producer, row.attribute), row.expected);
    }
}

TEST(PeImage, ReadsTheHeadersThePlacesAndTheLongNames) {
    FixtureForm form;
    form.optionalHeader = true;
    form.imageBase = 0x180000000;
    form.symbols = 3;  // the string table comes after them
    form.pdb = "C:\\out\\program.pdb";
    const std::string image = BuildImage({{".text", std::string(0x40, '\x90'), 0x1000, true},
                                          {".debug_line_str", "x", 0x5000, false},
                                          {".debug_line", "lines", 0x6000, false}},
                                         form);
    const PeImage pe(image);
    ASSERT_TRUE(pe.Valid());
    EXPECT_EQ(pe.Machine(), kMachineAmd64);
    EXPECT_EQ(pe.ImageBase(), 0x180000000u);
    // A section header has room for 8 characters, and both names begin with the same 8,
    // ".debug_l". They can be told apart only by their full names from the string table, compared
    // whole, as one is also the start of the other.
    EXPECT_EQ(pe.Section(".debug_line_str"), "x");
    EXPECT_EQ(pe.Section(".debug_line"), "lines");
    EXPECT_EQ(pe.Section(".debug_info"), "");
    // The code section covers 0x1000 up to but not including 0x1040, and the whole range asked for
    // must fit: 0x1020 + 0x20 ends exactly at 0x1040 and is inside, one byte more is not. 0x6000
    // lies in a section, but not one of code.
    EXPECT_TRUE(pe.InCode(0x1000, 0x40));
    EXPECT_FALSE(pe.InCode(0x1000, 0x41));
    EXPECT_FALSE(pe.InCode(0xFFF, 1));
    EXPECT_TRUE(pe.InCode(0x1020, 0x20));
    EXPECT_FALSE(pe.InCode(0x1020, 0x21));
    EXPECT_FALSE(pe.InCode(0x6000, 1));
    EXPECT_EQ(pe.PdbPath(), "C:\\out\\program.pdb");
    // The first 0x100 bytes are enough for the machine, so a caller need not load the whole file.
    // 0 stands for no image.
    EXPECT_EQ(ImageMachine(image.substr(0, 0x100)), kMachineAmd64);
    form.machine = kMachineI386;
    EXPECT_EQ(ImageMachine(BuildImage({{".text", "x", 0x1000, true}}, form)), kMachineI386);
    EXPECT_EQ(ImageMachine("MZ"), 0u);
    EXPECT_FALSE(PeImage("MZ").Valid());
}

TEST(PeImage, ACutImageNeverReadsPastItsEnd) {
    FixtureForm form;
    form.optionalHeader = true;
    form.symbols = 2;
    form.pdb = "p.pdb";
    const std::string image = BuildImage({{".text", "abc", 0x1000, true}, {".debug_abbrev", "d", 0x2000, false}}, form);
    for (std::size_t size = 0; size < image.size(); ++size) {
        SCOPED_TRACE(size);
        const std::string cut = image.substr(0, size);  // the image reads the bytes where they lie
        const PeImage pe(cut);
        for (const PeSection& section : pe.Sections()) EXPECT_LE(section.bytes.size(), size);
        // The path comes back whole or not at all; a cut within it must not give a shortened name.
        EXPECT_TRUE(pe.PdbPath().empty() || pe.PdbPath() == "p.pdb");
    }
}

TEST(ResolveDots, ResolvesAsAPathIsRead) {
    struct Row {
        const char* path;
        const char* expected;
    };
    // The edge cases: a ".." directly below the root is dropped, while one leading a relative path
    // stays because nothing before it can be removed. The drive survives two steps up, the double
    // backslash that opens a network path is not made one, and a path ending in ".." gets no
    // separator at its end.
    const Row rows[] = {
        {"/b/src/detail/../common.h", "/b/src/common.h"},
        {"/b/./src//a.cpp", "/b/src/a.cpp"},
        {"C:\\b\\x\\..\\..\\a.cpp", "C:\\a.cpp"},
        {"/../a.cpp", "/a.cpp"},
        {"../x/../a.cpp", "../a.cpp"},
        {"\\\\host\\share\\..\\a.cpp", "\\\\host\\a.cpp"},
        {"a/b/..", "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ResolveDots(row.path), row.expected);
    }
}

// Every row of a table, as (address, file, line, end of sequence).
std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, bool>> Rows(const std::string& line,
                                                                                const std::string& lineStr) {
    DwarfSections sections;
    sections.line = line;
    sections.lineStr = lineStr;
    std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, bool>> rows;
    std::vector<LineTable> tables = DwarfLineTables(sections, [](std::uint64_t) { return "/build"; });
    for (LineTable& table : tables) {
        // True means the program ran to its end undamaged, so wrong rows and a program given up
        // half way show as separate failures. Rows of several tables would be joined in table
        // order.
        EXPECT_TRUE(DwarfLineRows(sections, table, [&](const LineRow& row) {
            rows.emplace_back(row.address, row.file, row.line, row.endSequence);
        }));
    }
    return rows;
}

TEST(DwarfLineTables, NamesEachFileWithItsFolderAndTheCompilationFolder) {
    for (unsigned version : {2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(version);
        std::string lineStr;
        const std::string line = LineTableBuilder(version).Table(
            {"/abs/include", "src/detail"}, {{"a.cpp", 0}, {"x.h", 1}, {"../common.h", 2}, {"/elsewhere/y.h", 2}},
            lineStr);
        DwarfSections sections;
        sections.line = line;
        sections.lineStr = lineStr;
        // Version 5 names the compilation folder as its own folder 0; the unit's is for the others.
        const std::vector<LineTable> tables = DwarfLineTables(
            sections, [version](std::uint64_t offset) { return offset == 0 && version <= 4 ? "/build" : ""; });
        ASSERT_EQ(tables.size(), 1u);
        // File 3 is "../common.h" in folder 2: "/build" + "src/detail" + "../common.h" resolves to
        // "/build/src/common.h". File 4 names folder 2 too, but is absolute and ignores it.
        const std::vector<std::string> named = {"/build/a.cpp", "/abs/include/x.h", "/build/src/common.h",
                                                "/elsewhere/y.h"};
        std::vector<std::string> files = tables[0].files;
        // Versions 2 to 4 count files from 1.
        if (version <= 4) {
            ASSERT_FALSE(files.empty());
            EXPECT_EQ(files.front(), "");
            files.erase(files.begin());
        }
        EXPECT_EQ(files, named);
    }
}

TEST(DwarfLineRows, FollowsEveryOpcodeOfTheLineProgram) {
    for (unsigned version : {4u, 5u}) {
        SCOPED_TRACE(version);
        std::string lineStr;
        LineTableBuilder program(version);
        // A special opcode packs both steps: Special(4, 1) is (1 + 5) + 14 * 4 + 13 = 75, and the
        // reader gets back 75 - 13 = 62, 62 / 14 = 4 for the address and 62 % 14 - 5 = 1 for the
        // line. Only Copy, the special opcodes and EndSequence give a row; the others just change
        // the state the next row takes.
        program.SetAddress(0x140001000)
            .AdvanceLine(9)  // line 10
            .Copy()
            .Special(4, 1)  // 0x1004, line 11
            .SetFile(2)
            .AdvanceLine(-9)  // line 2 of the second file
            .Special(3, 0)    // 0x1007
            .SetFile(1)
            .ConstAddPc()  // (255 - 13) / 14 = 17 more
            .SetColumn(7)
            .NegateStatement()
            .AdvanceLine(9)
            .Special(0, 0)  // 0x1018, line 11
            .FixedAdvancePc(0x100)
            .AdvanceLine(100)
            .Copy()  // 0x1118, line 111
            .AdvancePc(8)
            .EndSequence()  // 0x1120
            .SetAddress(0x140002000)
            .Special(2, 3)  // a new sequence starts at line 1 again: 0x2002, line 4
            .AdvancePc(1)
            .EndSequence();
        // Table appends the version 5 names to lineStr while the arguments are evaluated. Rows
        // takes lineStr by reference, so it sees them whichever argument comes first.
        const auto rows = Rows(program.Table({}, {{"a.cpp", 0}, {"b.h", 0}}, lineStr), lineStr);
        using Row = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, bool>;
        // The row at 0x140001018 is there although NegateStatement came before it: rows that are
        // no statement starts are handed over too. An end row repeats the last file and line, and
        // its address is the first one after the code.
        EXPECT_EQ(rows, (std::vector<Row>{{0x140001000, 1, 10, false},
                                          {0x140001004, 1, 11, false},
                                          {0x140001007, 2, 2, false},
                                          {0x140001018, 1, 11, false},
                                          {0x140001118, 1, 111, false},
                                          {0x140001120, 1, 111, true},
                                          {0x140002002, 1, 4, false},
                                          {0x140002003, 1, 4, true}}));
    }
}

TEST(DwarfLineRows, ReadsTheStandardOpcodesTheHeaderCounts) {
    // With opcode base 10, opcode 10 (set_prologue_end elsewhere) is a row of its own; with base
    // 16, opcodes 13 to 15 are standard ones of later versions whose operands are skipped.
    std::string lineStr;
    LineTableBuilder narrow(4, 10);
    narrow.SetAddress(0x1000).AdvanceLine(10).Special(0, 0).Raw(std::string(1, '\x0a')).AdvancePc(2).EndSequence();
    using Row = std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, bool>;
    EXPECT_EQ(Rows(narrow.Table({}, {{"a.cpp", 0}}, lineStr), lineStr),
              (std::vector<Row>{{0x1000, 1, 11, false}, {0x1000, 1, 6, false}, {0x1002, 1, 6, true}}));
    LineTableBuilder wide(4, 16);
    // The header gives opcode 13 two operands, counted in ULEB numbers and not in bytes: 300 takes
    // two bytes and 7 one, so three are skipped. The special opcode is then (1 + 5) + 14 + 16 =
    // 36, one address and one line on.
    wide.SetAddress(0x1000).Raw(std::string(1, '\x0d') + Uleb(300) + Uleb(7)).Special(1, 1).EndSequence();
    EXPECT_EQ(Rows(wide.Table({}, {{"a.cpp", 0}}, lineStr), lineStr),
              (std::vector<Row>{{0x1001, 1, 2, false}, {0x1001, 1, 2, true}}));
}

TEST(DwarfLineRows, ACutTableNeverReadsPastItsEnd) {
    std::string lineStr;
    LineTableBuilder program(5);
    program.SetAddress(0x1000).Special(4, 1).SetFile(1).Special(2, 2).AdvancePc(4).EndSequence();
    const std::string line = program.Table({"inc"}, {{"a.cpp", 0}, {"b.h", 1}}, lineStr);
    for (std::size_t size = 0; size < line.size(); ++size) {
        SCOPED_TRACE(size);
        DwarfSections sections;
        sections.line = std::string_view(line).substr(0, size);
        sections.lineStr = lineStr;
        // No folder callback is given, and calling an empty std::function throws, so a version 5
        // table must be read without it.
        for (LineTable& table : DwarfLineTables(sections, nullptr)) {
            // The result is left unchecked because a cut program may rightly be reported as
            // damaged; what counts is that each size returns.
            DwarfLineRows(sections, table, [](const LineRow&) {});
        }
    }
}

}  // namespace
}  // namespace collect
