// Test fixtures: a PE image reduced to what the DWARF reader looks at (the headers, the section
// table with long names through the COFF string table, and the sections' bytes).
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

// sections: name and bytes; names longer than 8 go through the string table, as the GNU linker does.
inline std::string PeImage(const std::vector<std::pair<std::string, std::string>>& sections) {
    const std::size_t header = 0x40, table = header + 24, data = table + 40 * sections.size();
    std::string image(data, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    PutLittle(image, 0x3C, header, 4);
    image.replace(header, 4, std::string("PE\0\0", 4));
    PutLittle(image, header + 4, 0x8664, 2);
    PutLittle(image, header + 6, sections.size(), 2);
    std::string strings;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string& name = sections[i].first;
        std::string field = name;
        if (name.size() > 8) {
            field = "/" + std::to_string(4 + strings.size());
            strings += name + '\0';
        }
        image.replace(table + 40 * i, field.size(), field);
        PutLittle(image, table + 40 * i + 8, sections[i].second.size(), 4);
        PutLittle(image, table + 40 * i + 16, sections[i].second.size(), 4);
        PutLittle(image, table + 40 * i + 20, image.size(), 4);
        image += sections[i].second;
    }
    PutLittle(image, header + 12, image.size(), 4);  // the string table follows the (no) symbols
    AppendLittle(image, 4 + strings.size(), 4);
    image += strings;
    return image;
}

}  // namespace collect

#endif  // HITMAPPER_COLLECT_PE_IMAGE_FIXTURE_H_
