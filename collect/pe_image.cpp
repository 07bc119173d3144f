/*
 * Reads a PE file's headers once, in the constructor, and keeps the machine, the preferred base,
 * the debug directory's place and the section list. The later questions are answered from those
 * fields; PdbPath also goes back to the kept image, because a debug record is found by its offset
 * in the file. The image and each section's bytes are views into the caller's buffer, which must
 * outlive the PeImage. ImageMachine shares only the header check and builds no PeImage.
 */
#include "collect/pe_image.h"

#include <algorithm>
#include <cstdlib>

#include "collect/byte_reader.h"

namespace collect {

namespace {

constexpr std::uint32_t kSectionCode = 0x00000020;
constexpr std::uint32_t kSectionExecute = 0x20000000;
constexpr std::uint32_t kDebugTypeCodeView = 2;
constexpr std::size_t kDebugDirectoryIndex = 6;

// Where the PE header starts, or 0 when the bytes are no PE image.
std::size_t PeHeader(std::string_view image) {
    ByteReader reader(image);
    if (reader.Fixed(2) != 0x5A4D) return 0;
    reader.Seek(0x3C);
    const std::size_t header = static_cast<std::size_t>(reader.Fixed(4));
    reader.Seek(header);
    // 0 is free to mean "no PE image": a file that passed the "MZ" check cannot have "PE\0\0" at
    // offset 0.
    if (!reader.Ok() || reader.Fixed(4) != 0x4550) return 0;
    return header;
}

}  // namespace

std::uint16_t ImageMachine(std::string_view headers) {
    const std::size_t header = PeHeader(headers);
    if (header == 0) return 0;
    ByteReader reader(headers, header + 4);
    return static_cast<std::uint16_t>(reader.Fixed(2));
}

PeImage::PeImage(std::string_view image) : m_Image(image) {
    const std::size_t header = PeHeader(image);
    // m_Valid is set only at the constructor's end, so each early return leaves the image invalid,
    // even where m_Machine is already filled.
    if (header == 0) return;
    ByteReader reader(image, header + 4);
    m_Machine = static_cast<std::uint16_t>(reader.Fixed(2));
    const std::size_t count = static_cast<std::size_t>(reader.Fixed(2));
    reader.Fixed(4);  // time stamp
    const std::uint64_t symbols = reader.Fixed(4);
    const std::uint64_t symbolCount = reader.Fixed(4);
    const std::size_t optionalSize = static_cast<std::size_t>(reader.Fixed(2));
    reader.Fixed(2);  // characteristics
    if (!reader.Ok()) return;
    const std::size_t optional = reader.At();
    const std::uint64_t magic = reader.Fixed(2);
    std::size_t directories = 0;
    // PE32+ (0x20B) has an 8-byte base at 24 and its directories at 112; PE32 (0x10B) has a 4-byte
    // base at 28 and its directories at 96. In both, the directory count is the 4 bytes just
    // before the directories, where the reader is left standing. With neither form the base and
    // debug directory stay 0, but the sections are still read.
    if (magic == 0x20B && optionalSize >= 112) {
        reader.Seek(optional + 24);
        m_ImageBase = reader.Fixed(8);
        reader.Seek(optional + 108);
        directories = optional + 112;
    } else if (magic == 0x10B && optionalSize >= 96) {
        reader.Seek(optional + 28);
        m_ImageBase = reader.Fixed(4);
        reader.Seek(optional + 92);
        directories = optional + 96;
    }
    if (directories != 0) {
        const std::uint64_t directoryCount = reader.Fixed(4);
        if (directoryCount > kDebugDirectoryIndex && (kDebugDirectoryIndex + 1) * 8 <= optionalSize) {
            reader.Seek(directories + kDebugDirectoryIndex * 8);
            m_DebugDirectory = reader.Fixed(4);
            m_DebugDirectorySize = reader.Fixed(4);
        }
    }
    // The COFF string table follows the symbol table (18 bytes a symbol); its first 4 bytes are its size.
    const std::uint64_t strings = symbols + symbolCount * 18;
    // Found by the optional header's declared size, not its magic, so an image without an optional
    // header still yields its sections.
    const std::size_t table = optional + optionalSize;
    for (std::size_t i = 0; i < count; ++i) {
        ByteReader entry(image, table + i * 40);
        // A table cut short ends the list; the sections read so far are kept and the image still
        // counts as valid.
        if (entry.Left() < 40) break;
        std::string_view rawName = image.substr(table + i * 40, 8);
        PeSection section;
        // A name of exactly 8 characters has no terminator: find gives npos and all 8 are kept.
        section.name = std::string(rawName.substr(0, rawName.find('\0')));
        entry.Skip(8);
        section.virtualSize = entry.Fixed(4);
        section.virtualAddress = entry.Fixed(4);
        const std::uint64_t rawSize = entry.Fixed(4);
        const std::uint64_t rawAt = entry.Fixed(4);
        entry.Skip(12);
        const std::uint64_t characteristics = entry.Fixed(4);
        section.code = (characteristics & (kSectionCode | kSectionExecute)) != 0;
        // "/4" means the name at offset 4 of the string table, counted from its size field. With
        // symbols at 1000 and 2 of them, the table is at 1036 and that name at 1040. An offset
        // outside the image leaves the "/4" form as the name.
        if (section.name.size() > 1 && section.name[0] == '/' && symbols != 0) {
            const std::uint64_t offset = std::strtoull(section.name.c_str() + 1, nullptr, 10);
            if (strings <= image.size() && offset < image.size() - strings)
                section.name = std::string(StringAt(image, strings + offset));
        }
        // Bytes in the file beyond the virtual size are left out: virtual 0x123 and raw 0x200 give
        // 0x123 bytes. A virtual size of 0 falls back to the raw size.
        const std::uint64_t size =
            section.virtualSize != 0 && section.virtualSize < rawSize ? section.virtualSize : rawSize;
        // Comparing with what is left after rawAt avoids a sum. A section whose data lies outside
        // the image is still listed, with empty bytes, as happens when only the headers are given.
        if (rawAt <= image.size() && size <= image.size() - rawAt)
            section.bytes = image.substr(static_cast<std::size_t>(rawAt), static_cast<std::size_t>(size));
        // Done after the size is chosen; InCode would otherwise find no address inside such a
        // section.
        if (section.virtualSize == 0) section.virtualSize = rawSize;
        m_Sections.push_back(std::move(section));
    }
    m_Valid = true;
}

// The first of several sections with the same name wins. An empty result can also mean a section
// without bytes.
std::string_view PeImage::Section(std::string_view name) const {
    for (const PeSection& section : m_Sections) {
        if (section.name == name) return section.bytes;
    }
    return {};
}

bool PeImage::InCode(std::uint64_t rva, std::uint64_t size) const {
    for (const PeSection& section : m_Sections) {
        if (!section.code || rva < section.virtualAddress) continue;
        const std::uint64_t offset = rva - section.virtualAddress;
        // Subtracting keeps a huge size from wrapping. In a section at 0x1000 of size 0x200, rva
        // 0x11F0 has 0x10 bytes left: size 0x10 fits, 0x11 does not.
        if (offset < section.virtualSize && size <= section.virtualSize - offset) return true;
    }
    return false;
}

std::string PeImage::PdbPath() const {
    if (m_DebugDirectory == 0) return {};
    // The debug directory lies in some section: from its address to its place in the file.
    for (const PeSection& section : m_Sections) {
        // Measured against the bytes in the file, not virtualSize, since the directory is read
        // from them.
        if (m_DebugDirectory < section.virtualAddress ||
            m_DebugDirectory - section.virtualAddress >= section.bytes.size())
            continue;
        const std::string_view directory = section.bytes.substr(m_DebugDirectory - section.virtualAddress);
        // Entries are 28 bytes each, with the type at 12; a partial entry at the end is ignored.
        for (std::uint64_t at = 0; at + 28 <= m_DebugDirectorySize && at + 28 <= directory.size(); at += 28) {
            ByteReader entry(directory, static_cast<std::size_t>(at + 12));
            const std::uint64_t type = entry.Fixed(4);
            const std::uint64_t size = entry.Fixed(4);
            entry.Fixed(4);  // its address when loaded
            const std::uint64_t fileAt = entry.Fixed(4);
            // 24 bytes are the "RSDS" mark and the 20 skipped below, so a smaller record has no
            // room for a path.
            if (type != kDebugTypeCodeView || fileAt >= m_Image.size() || size < 24) continue;
            // The view ends with the record, so the path cannot be taken from bytes after it.
            ByteReader record(m_Image.substr(0, std::min<std::uint64_t>(m_Image.size(), fileAt + size)),
                              static_cast<std::size_t>(fileAt));
            if (record.Fixed(4) != 0x53445352) continue;  // "RSDS"
            record.Skip(20);                              // the signature and the age
            std::string_view path = record.CString();
            if (record.Ok()) return std::string(path);
        }
    }
    return {};
}

}  // namespace collect
