#include "collect/module_lines.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collect/dwarf_fixture.h"
#include "collect/pe_image.h"

namespace collect {
namespace {

constexpr std::uint64_t kBase = 0x140000000;

// A unit of the line table at offset 0, compiled in /build/p.
std::pair<std::string, std::string> UnitSections() {
    const std::string abbrev = Uleb(1) + Uleb(0x11) + '\0' + Uleb(0x03) + Uleb(0x08) + Uleb(0x1b) + Uleb(0x08) +
                               Uleb(0x10) + Uleb(0x17) + '\0' + '\0' + '\0';
    std::string unit;
    AppendLittle(unit, 4, 2);
    AppendLittle(unit, 0, 4);
    AppendLittle(unit, 8, 1);
    unit += Uleb(1) + std::string("a.cpp") + '\0' + "/build/p" + '\0';
    AppendLittle(unit, 0, 4);
    std::string info;
    AppendLittle(info, unit.size(), 4);
    return {info + unit, abbrev};
}

std::string Image(const std::string& line, const std::string& lineStr) {
    const auto [info, abbrev] = UnitSections();
    FixtureForm form;
    form.optionalHeader = true;
    form.imageBase = kBase;
    return BuildImage({{".text", std::string(0x100, '\x90'), 0x1000, true},
                       {".debug_info", info, 0x4000},
                       {".debug_abbrev", abbrev, 0x5000},
                       {".debug_line", line, 0x6000},
                       {".debug_line_str", lineStr, 0x7000}},
                      form);
}

std::vector<std::pair<std::uint32_t, std::uint64_t>> SitesOf(const ModuleLines& lines, int file) {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> sites;
    for (const BreakSite& site : lines.sites) {
        if (site.file == file) sites.emplace_back(site.line, site.address);
    }
    return sites;
}

TEST(DwarfModuleLines, EveryRunOfEachMeasuredLineInlinedCodeIncluded) {
    for (unsigned version : {4u, 5u}) {
        SCOPED_TRACE(version);
        LineTableBuilder program(version);
        // Files: 1 a.cpp, 2 inline.h, 3 other.cpp (version 5 numbers them from 0, with 1 the same).
        program.SetAddress(kBase + 0x1000)
            .AdvanceLine(9)
            .Copy()         // 0x1000 line 10
            .Special(8, 1)  // 0x1008 line 11
            .SetFile(2)     // an inlined function's line 7, in the middle of line 11
            .AdvanceLine(-4)
            .Special(8, 0)  // 0x1010
            .SetFile(1)
            .AdvanceLine(4)
            .Special(8, 0)  // 0x1018 line 11 again
            .Special(8, 1)  // 0x1020 line 12
            .AdvanceLine(-12)
            .Special(4, 0)  // 0x1024 code of no line
            .AdvanceLine(13)
            .Special(4, 0)  // 0x1028 line 13
            .Special(8, 0)  // 0x1030 line 13 again: one run with the row before
            .AdvancePc(0x10)
            .EndSequence()  // 0x1040
            // Two rows at one address: the first has no code.
            .SetAddress(kBase + 0x1040)
            .AdvanceLine(13)
            .Copy()         // line 14
            .Special(0, 1)  // line 15
            .AdvancePc(8)
            .EndSequence()
            // A function the linker dropped: its code at address 0.
            .SetAddress(0)
            .AdvanceLine(19)
            .Copy()
            .AdvancePc(0x10)
            .EndSequence()
            // Rows outside the image's code.
            .SetAddress(kBase + 0x5000)
            .AdvanceLine(29)
            .Copy()
            .AdvancePc(4)
            .EndSequence();
        std::string lineStr;
        // Version 4 counts files from 1; version 5 from 0, where it names the unit's file again.
        std::vector<std::pair<std::string, int>> names = {{"a.cpp", 0}, {"inline.h", 0}, {"other.cpp", 0}};
        if (version >= 5) names.insert(names.begin(), {"a.cpp", 0});
        const std::string image = Image(program.Table({}, names, lineStr, "/build/p"), lineStr);
        const PeImage pe(image);
        const FileMatcher files({"a.cpp", "inline.h"});
        const MeasuredLineSet measured = {{0, 10}, {0, 11}, {0, 12}, {0, 13}, {0, 14},
                                          {0, 15}, {0, 20}, {0, 30}, {1, 7}};
        LineQuestion question;
        question.files = &files;
        question.lines = &measured;
        ModuleLines lines;
        ASSERT_TRUE(DwarfModuleLines(pe, question, lines));
        using Sites = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
        EXPECT_EQ(SitesOf(lines, 0),
                  (Sites{{10, 0x1000}, {11, 0x1008}, {11, 0x1018}, {12, 0x1020}, {13, 0x1028}, {15, 0x1040}}));
        EXPECT_EQ(SitesOf(lines, 1), (Sites{{7, 0x1010}}));
        EXPECT_EQ(lines.withCode, (MeasuredLineSet{{0, 10}, {0, 11}, {0, 12}, {0, 13}, {0, 15}, {1, 7}}));
        EXPECT_EQ(lines.listedFiles, (std::set<int>{0, 1}));
        EXPECT_EQ(lines.root, "\\build\\p\\");
    }
}

TEST(DwarfModuleLines, AnImageWithoutLineTablesHasNone) {
    const std::string image = Image("", "");
    const PeImage pe(image);
    const FileMatcher files({"a.cpp"});
    const MeasuredLineSet measured = {{0, 1}};
    LineQuestion question;
    question.files = &files;
    question.lines = &measured;
    ModuleLines lines;
    EXPECT_FALSE(DwarfModuleLines(pe, question, lines));
}

TEST(RecordModuleLines, RecordsOfALoadedModuleAreKeptRelativeToItsBase) {
    const std::uint64_t base = 0x7FF600000000;
    const std::string image = Image("", "");
    const PeImage pe(image);
    // 表.cpp in code page 932 (0x95 0x5C): no valid UTF-8, so the converter names it.
    const std::string ansi = "C:\\p\\\x95\x5C.cpp";
    const std::vector<NamedLineRecord> records = {
        {"C:\\p\\a.cpp", 10, base + 0x1000},
        {"C:\\p\\a.cpp", 12, base + 0x1010},
        // The next function's first line shares its address with the end of the function before.
        {"C:\\p\\a.cpp", 12, base + 0x1020},
        {"C:\\p\\a.cpp", 20, base + 0x1020},
        {ansi, 3, base + 0x1030},
        {"C:\\p\\a.cpp", 40, base + 0x5000}};
    const FileMatcher files({"a.cpp", "\xE8\xA1\xA8.cpp"});
    const MeasuredLineSet measured = {{0, 10}, {0, 12}, {0, 20}, {0, 40}, {1, 3}};
    LineQuestion question;
    question.files = &files;
    question.lines = &measured;
    question.ansiToUtf8 = [&](const std::string& text) { return text == ansi ? "C:\\p\\\xE8\xA1\xA8.cpp" : text; };
    const ModuleLines lines = RecordModuleLines(records, base, pe, question);
    using Sites = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
    EXPECT_EQ(SitesOf(lines, 0), (Sites{{10, 0x1000}, {12, 0x1010}, {20, 0x1020}}));
    EXPECT_EQ(SitesOf(lines, 1), (Sites{{3, 0x1030}}));
    // Line 40 lies outside the image's code.
    EXPECT_EQ(lines.withCode, (MeasuredLineSet{{0, 10}, {0, 12}, {0, 20}, {1, 3}}));
}

TEST(NameAsUtf8, UnchangedWhenValidElseConverted) {
    const text::Cp932ToUtf8 convert = [](const std::string&) { return std::string("converted"); };
    EXPECT_EQ(NameAsUtf8("/p/\xE8\xA1\xA8.cpp", convert), "/p/\xE8\xA1\xA8.cpp");
    EXPECT_EQ(NameAsUtf8("/p/\x95\x5C.cpp", convert), "converted");
    EXPECT_EQ(NameAsUtf8("/p/a.cpp", convert), "/p/a.cpp");
}

}  // namespace
}  // namespace collect
