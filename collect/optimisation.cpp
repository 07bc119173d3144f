/*
 * Lists the compile units in a PE image's DWARF data and judges from a producer string whether a
 * build was optimised. DwarfCompileUnits has Sections map section names to views into the image,
 * reads a unit header from .debug_info, finds its first entry's abbreviation in .debug_abbrev and
 * lets ReadForm step through the values in that order. The bytes are read through Reader, whose
 * failure flag stays set once raised, so a run of fields can be read first and Ok() tested once
 * after it. ProducerOptimised stands apart and works on the text it is given.
 */
#include "collect/optimisation.h"

#include <cstdint>
#include <map>
#include <sstream>

namespace collect {

namespace {

// Little-endian reads that fail softly past the end.
class Reader {
  public:
    // The start is taken unchecked, which is why StringAt compares its offset with the section's
    // size first; other callers start at 0 and use Seek.
    Reader(std::string_view data, std::size_t at = 0) : m_Data(data), m_At(at) {}
    bool Ok() const { return m_Ok; }
    std::size_t At() const { return m_At; }
    void Seek(std::size_t at) {
        if (at > m_Data.size()) m_Ok = false;
        m_At = at;
    }
    std::uint64_t Fixed(std::size_t size) {
        // m_Ok is tested first because a failed Seek leaves m_At past the end, where the
        // subtraction would wrap to a huge number.
        if (!m_Ok || m_Data.size() - m_At < size) {
            m_Ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended over the
        // higher bytes. The bytes 34 12 give 0x1234.
        for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t(std::uint8_t(m_Data[m_At + i])) << (8 * i);
        m_At += size;
        return value;
    }
    std::uint64_t Uleb() {
        std::uint64_t value = 0;
        // Seven bits come from each byte, lowest first, until a byte without the top bit: 96 01
        // gives 0x16 + (1 << 7) = 150. Bits from shift 64 on are dropped, but their bytes are
        // still consumed so that the next read starts in the right place.
        for (unsigned shift = 0; m_Ok; shift += 7) {
            std::uint64_t byte = Fixed(1);
            if (shift < 64) value |= (byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        return value;
    }
    void Skip(std::uint64_t size) {
        if (!m_Ok || m_Data.size() - m_At < size) {
            m_Ok = false;
            return;
        }
        m_At += static_cast<std::size_t>(size);
    }
    std::string CString() {
        // The terminator has to lie inside the data; text that runs to the end without one counts
        // as a failed read and comes back empty.
        std::size_t end = m_Data.find('\0', m_At);
        if (!m_Ok || end == std::string_view::npos) {
            m_Ok = false;
            return {};
        }
        std::string text(m_Data.substr(m_At, end - m_At));
        m_At = end + 1;
        return text;
    }

  private:
    std::string_view m_Data;
    std::size_t m_At;
    bool m_Ok = true;
};

std::string StringAt(std::string_view section, std::uint64_t offset) {
    if (offset >= section.size()) return {};
    Reader reader(section, static_cast<std::size_t>(offset));
    return reader.CString();
}

// The PE image's sections by name, long names resolved through the COFF string table.
std::map<std::string, std::string_view> Sections(std::string_view image) {
    std::map<std::string, std::string_view> sections;
    Reader reader(image);
    // "MZ" read little-endian. An image too short for a read yields 0, so it fails this test or
    // the "PE" test below without a check of its own.
    if (reader.Fixed(2) != 0x5A4D) return sections;
    reader.Seek(0x3C);
    std::size_t header = static_cast<std::size_t>(reader.Fixed(4));
    reader.Seek(header);
    if (reader.Fixed(4) != 0x4550) return sections;
    reader.Fixed(2);  // machine
    std::size_t count = static_cast<std::size_t>(reader.Fixed(2));
    reader.Fixed(4);
    std::uint64_t symbols = reader.Fixed(4);
    std::uint64_t symbolCount = reader.Fixed(4);
    std::size_t optional = static_cast<std::size_t>(reader.Fixed(2));
    reader.Fixed(2);
    // The section table follows the 4-byte signature, the 20-byte COFF header and the optional
    // header: with header 0x80 and optional 240 it starts at 128 + 24 + 240 = 392.
    std::size_t table = header + 24 + optional;
    // The string table starts right behind the symbol table, whose records take 18 bytes each.
    std::uint64_t strings = symbols + symbolCount * 18;
    for (std::size_t i = 0; i < count && reader.Ok(); ++i) {
        // Only 24 of a header's 40 bytes are read below, so the position is set afresh for each
        // section.
        reader.Seek(table + i * 40);
        if (!reader.Ok()) break;
        if (image.size() - table - i * 40 < 40) break;
        std::string name(image.substr(table + i * 40, 8));
        // A name of exactly eight characters has no terminator; find then returns npos and the
        // whole name is kept.
        name = name.substr(0, name.find('\0'));
        reader.Skip(8);
        std::uint64_t virtualSize = reader.Fixed(4);
        reader.Fixed(4);
        std::uint64_t rawSize = reader.Fixed(4);
        std::uint64_t rawAt = reader.Fixed(4);
        if (!reader.Ok()) break;
        // A name such as "/4" is a decimal offset into the string table, which is how names longer
        // than eight bytes, like .debug_abbrev, are stored.
        if (name.size() > 1 && name[0] == '/' && symbols != 0) {
            std::uint64_t offset = std::strtoull(name.c_str() + 1, nullptr, 10);
            if (strings + offset < image.size()) name = StringAt(image, strings + offset);
        }
        // Raw data is padded to the file alignment, so the smaller virtual size marks the real
        // end: virtual 0x1234 with raw 0x1400 gives 0x1234. Without this cut the zero padding
        // would be read as further units.
        std::uint64_t size = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
        // rawAt is compared first so that the subtraction cannot wrap. A section lying outside the
        // image is left out, and the others are still listed.
        if (rawAt > image.size() || size > image.size() - rawAt) continue;
        // The views point into the image, which must outlive the map. Of two sections with the
        // same name the later one stays.
        sections[name] = image.substr(static_cast<std::size_t>(rawAt), static_cast<std::size_t>(size));
    }
    return sections;
}

// One name and form pair of an abbreviation. The form tells how many bytes the value takes in
// .debug_info.
struct Attribute {
    std::uint64_t name = 0;
    std::uint64_t form = 0;
    std::int64_t implicit = 0;
};

// Reads one attribute value; strings come back as text, anything else is skipped.
bool ReadForm(Reader& reader, std::uint64_t form, unsigned version, unsigned addressSize,
              const std::map<std::string, std::string_view>& sections, std::string& text) {
    // A section that is not there becomes an empty view, for which StringAt returns an empty
    // string; the offset in the entry is consumed all the same.
    auto section = [&](const char* name) {
        auto found = sections.find(name);
        return found == sections.end() ? std::string_view() : found->second;
    };
    switch (form) {
        case 0x01:
            reader.Skip(addressSize);
            break;  // addr
        case 0x03:
            // The inner read runs first, so Skip starts behind the length field. The other block
            // forms work the same way.
            reader.Skip(reader.Fixed(2));
            break;  // block2
        case 0x04:
            reader.Skip(reader.Fixed(4));
            break;  // block4
        case 0x05:
            reader.Skip(2);
            break;  // data2
        case 0x06:
            reader.Skip(4);
            break;  // data4
        case 0x07:
            reader.Skip(8);
            break;  // data8
        case 0x08:
            text = reader.CString();
            break;  // string
        case 0x09:
        case 0x18:
            reader.Skip(reader.Uleb());
            break;  // block, exprloc
        case 0x0a:
            reader.Skip(reader.Fixed(1));
            break;  // block1
        case 0x0b:
        case 0x0c:
        case 0x11:
            reader.Skip(1);
            break;  // data1, flag, ref1
        case 0x0d:
        case 0x0f:
        case 0x15:
            reader.Uleb();
            break;  // sdata, udata, ref_udata
        case 0x0e:
            text = StringAt(section(".debug_str"), reader.Fixed(4));
            break;  // strp
        case 0x1f:
            text = StringAt(section(".debug_line_str"), reader.Fixed(4));
            break;  // line_strp
        case 0x10:
            // DWARF 2 stores this reference in the size of an address, later versions in the size
            // of an offset, which is 4 in the 32-bit form.
            reader.Skip(version <= 2 ? addressSize : 4);
            break;  // ref_addr
        case 0x12:
            reader.Skip(2);
            break;  // ref2
        case 0x13:
        case 0x17:
        case 0x1c:
        case 0x1d:
            reader.Skip(4);
            break;  // ref4, sec_offset, ref_sup4, strp_sup
        case 0x14:
        case 0x20:
        case 0x24:
            reader.Skip(8);
            break;  // ref8, ref_sig8, ref_sup8
        case 0x19:
        // Neither form takes bytes in the entry: the first is true by being present, the second
        // has its value in the abbreviation.
        case 0x21:
            break;  // flag_present, implicit_const
        case 0x1a:
        case 0x1b:
        case 0x22:
        case 0x23:
            // These are indexes into other tables. They are stepped over and text stays empty.
            reader.Uleb();
            break;  // strx, addrx, loclistx, rnglistx
        case 0x1e:
            reader.Skip(16);
            break;  // data16
        case 0x25:
        case 0x29:
            reader.Skip(1);
            break;  // strx1, addrx1
        case 0x26:
        case 0x2a:
            reader.Skip(2);
            break;  // strx2, addrx2
        case 0x27:
        case 0x2b:
            reader.Skip(3);
            break;  // strx3, addrx3
        case 0x28:
        case 0x2c:
            reader.Skip(4);
            break;  // strx4, addrx4
        // The length of an unknown form cannot be told, so the values behind it cannot be found
        // either and the caller has to stop.
        default:
            return false;
    }
    return reader.Ok();
}

}  // namespace

std::vector<CompileUnit> DwarfCompileUnits(std::string_view image) {
    std::vector<CompileUnit> units;
    std::map<std::string, std::string_view> sections = Sections(image);
    auto info = sections.find(".debug_info");
    auto abbrev = sections.find(".debug_abbrev");
    if (info == sections.end() || abbrev == sections.end()) return units;
    Reader reader(info->second);
    while (reader.Ok() && reader.At() < info->second.size()) {
        std::size_t unitStart = reader.At();
        std::uint64_t length = reader.Fixed(4);
        // Lengths from 0xFFFFFFF0 up are reserved; 0xFFFFFFFF announces the 64-bit form, which is
        // not read here.
        if (!reader.Ok() || length >= 0xFFFFFFF0u) break;
        // The length does not count its own four bytes: a unit at 0 with length 100 is followed by
        // one at 104.
        std::size_t next = unitStart + 4 + static_cast<std::size_t>(length);
        unsigned version = static_cast<unsigned>(reader.Fixed(2));
        std::uint64_t abbrevOffset = 0;
        unsigned addressSize = 8;
        // Version 5 added the unit type and put the address size before the abbreviation offset;
        // older headers have the offset first.
        if (version >= 5) {
            std::uint64_t unitType = reader.Fixed(1);
            addressSize = static_cast<unsigned>(reader.Fixed(1));
            abbrevOffset = reader.Fixed(4);
            if (unitType == 0x02 || unitType == 0x06)
                reader.Skip(12);  // type units
            else if (unitType == 0x04 || unitType == 0x05)
                reader.Skip(8);  // skeleton, split
        } else {
            abbrevOffset = reader.Fixed(4);
            addressSize = static_cast<unsigned>(reader.Fixed(1));
        }
        if (!reader.Ok() || version < 2 || version > 5) break;
        std::uint64_t code = reader.Uleb();
        // The abbreviation of the unit's first entry.
        Reader abbrevs(abbrev->second);
        abbrevs.Seek(static_cast<std::size_t>(abbrevOffset));
        std::vector<Attribute> attributes;
        bool found = false;
        // Abbreviations have no index, so they are read in turn until the code matches. Those
        // before it must be parsed in full, since their length is not recorded. Code 0 ends the
        // table.
        while (abbrevs.Ok()) {
            std::uint64_t entry = abbrevs.Uleb();
            if (entry == 0 || !abbrevs.Ok()) break;
            abbrevs.Uleb();    // tag
            abbrevs.Fixed(1);  // children
            std::vector<Attribute> these;
            while (abbrevs.Ok()) {
                Attribute attribute;
                attribute.name = abbrevs.Uleb();
                attribute.form = abbrevs.Uleb();
                if (attribute.name == 0 && attribute.form == 0) break;
                // This form carries its constant here, and it must be consumed or the next pair
                // would be read from the wrong place.
                if (attribute.form == 0x21) attribute.implicit = static_cast<std::int64_t>(abbrevs.Uleb());
                these.push_back(attribute);
            }
            if (entry == code) {
                attributes = std::move(these);
                found = true;
                break;
            }
        }
        if (!found) break;
        CompileUnit unit;
        std::string folder;
        bool readable = true;
        for (const Attribute& attribute : attributes) {
            std::string text;
            if (!ReadForm(reader, attribute.form, version, addressSize, sections, text)) {
                readable = false;
                break;
            }
            if (attribute.name == 0x25) unit.producer = text;  // DW_AT_producer
            if (attribute.name == 0x03) unit.name = text;      // DW_AT_name
            if (attribute.name == 0x1b) folder = text;         // DW_AT_comp_dir
        }
        if (!readable) break;
        // Paths starting with a slash, a backslash or a drive such as "C:" stay as they are;
        // "a.cpp" in "/build/p" becomes "/build/p/a.cpp".
        bool absolute = !unit.name.empty() &&
                        (unit.name[0] == '/' || unit.name[0] == '\\' || (unit.name.size() > 1 && unit.name[1] == ':'));
        if (!absolute && !folder.empty() && !unit.name.empty()) unit.name = folder + "/" + unit.name;
        units.push_back(unit);
        // The unit's remaining entries are not read. A fresh Reader jumps to the next header, and
        // a position past the section makes the Seek fail, which ends the loop.
        reader = Reader(info->second);
        reader.Seek(next);
    }
    return units;
}

bool ProducerOptimised(const std::string& producer) {
    std::istringstream words(producer);
    std::string word;
    bool optimised = false;
    while (words >> word) {
        // Only words that start with -O count, and each one overrides the last: "-O2 -g -O0" ends
        // as false, a bare "-O" as true.
        if (word.rfind("-O", 0) == 0) optimised = word != "-O0";
    }
    return optimised;
}

}  // namespace collect
