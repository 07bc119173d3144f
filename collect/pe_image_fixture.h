// Test fixtures: a PE image reduced to what the readers look at (the headers, the optional header
// with the image's base and its debug directory, the section table with long names through the COFF
// string table after the symbol table, and the sections' bytes).
#ifndef HITMAPPER_COLLECT_PE_IMAGE_FIXTURE_H_
#define HITMAPPER_COLLECT_PE_IMAGE_FIXTURE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace collect {

inline void PutLittle(std::string& out, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void AppendLittle(std::string& out, std::uint64_t value, int size) {
    out.append(size, '\0');
    PutLittle(out, out.size() - size, value, size);
}

struct FixtureSection {
    std::string name;
    std::string bytes;
    std::uint32_t virtualAddress = 0;
    bool code = false;
};

struct FixtureForm {
    bool optionalHeader = false;  // a PE32+ optional header with the image's base
    std::uint64_t imageBase = 0x140000000;
    std::uint16_t machine = 0x8664;
    std::size_t symbols = 0;  // COFF symbols before the string table (18 bytes each)
    std::string pdb;          // a CodeView record naming this PDB file, in a section of its own
};

// sections: names longer than 8 go through the string table, as the GNU linker does.
inline std::string BuildImage(std::vector<FixtureSection> sections, const FixtureForm& form) {
    const std::size_t header = 0x40, optionalSize = form.optionalHeader ? 240 : 0;
    if (!form.pdb.empty()) sections.push_back({".buildid", std::string(), 0x9000, false});
    const std::size_t table = header + 24 + optionalSize, data = table + 40 * sections.size();
    std::string image(data, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    PutLittle(image, 0x3C, header, 4);
    image.replace(header, 4, std::string("PE\0\0", 4));
    PutLittle(image, header + 4, form.machine, 2);
    PutLittle(image, header + 6, sections.size(), 2);
    PutLittle(image, header + 20, optionalSize, 2);
    if (form.optionalHeader) {
        const std::size_t optional = header + 24;
        PutLittle(image, optional, 0x20B, 2);
        PutLittle(image, optional + 24, form.imageBase, 8);
        PutLittle(image, optional + 108, 16, 4);  // data directories
        if (!form.pdb.empty()) {
            PutLittle(image, optional + 112 + 6 * 8, 0x9000, 4);  // the debug directory
            PutLittle(image, optional + 112 + 6 * 8 + 4, 28, 4);
        }
    }
    std::string strings;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        FixtureSection& section = sections[i];
        std::string field = section.name;
        if (section.name.size() > 8) {
            field = "/" + std::to_string(4 + strings.size());
            strings += section.name + '\0';
        }
        if (!form.pdb.empty() && section.name == ".buildid") {
            // One debug directory entry of type CodeView, its record right after it.
            const std::size_t recordAt = image.size() + 28;
            std::string entry(28, '\0');
            PutLittle(entry, 12, 2, 4);
            PutLittle(entry, 16, 24 + form.pdb.size() + 1, 4);
            PutLittle(entry, 24, recordAt, 4);
            section.bytes = entry + "RSDS" + std::string(20, '\x11') + form.pdb + '\0';
        }
        image.replace(table + 40 * i, field.size(), field);
        PutLittle(image, table + 40 * i + 8, section.bytes.size(), 4);
        PutLittle(image, table + 40 * i + 12, section.virtualAddress, 4);
        PutLittle(image, table + 40 * i + 16, section.bytes.size(), 4);
        PutLittle(image, table + 40 * i + 20, image.size(), 4);
        PutLittle(image, table + 40 * i + 36, section.code ? 0x60000020 : 0x40000040, 4);
        image += section.bytes;
    }
    // The symbols, then the string table (its first 4 bytes its size).
    PutLittle(image, header + 12, image.size(), 4);
    PutLittle(image, header + 16, form.symbols, 4);
    image += std::string(18 * form.symbols, '\x55');
    AppendLittle(image, 4 + strings.size(), 4);
    image += strings;
    return image;
}

inline std::string BuildImage(const std::vector<std::pair<std::string, std::string>>& sections) {
    std::vector<FixtureSection> plain;
    for (const auto& [name, bytes] : sections) plain.push_back({name, bytes});
    return BuildImage(plain, FixtureForm());
}

}  // namespace collect

#endif  // HITMAPPER_COLLECT_PE_IMAGE_FIXTURE_H_
