/*
 * Reads DWARF debug data from a PE image's sections and turns it into compile units, line tables
 * and rows of addresses with their source lines. DwarfSections::Of gathers the sections, and the
 * other readers walk them with a ByteReader whose Ok() is tested before results are relied on. A
 * unit header leads to an abbreviation table, which gives the order and form of the attributes
 * that ReadValue decodes. DwarfLineTables must run before DwarfLineRows, which executes the
 * program a LineTable describes. A unit's offset lets UnitOptimised read it again, and its line
 * table offset ties it to an entry of DwarfLineTables. Damaged input ends a walk early and keeps
 * what was found before it.
 */
#include "collect/dwarf.h"

#include <map>
#include <sstream>

#include "collect/byte_reader.h"
#include "collect/pe_image.h"

namespace collect {

namespace {

// Attributes and forms by their numbers in the standard.
constexpr std::uint64_t kAtName = 0x03;
// The unit's line table, as an offset into .debug_line; DwarfCompileUnits hands it on as
// lineTable.
constexpr std::uint64_t kAtStmtList = 0x10;
constexpr std::uint64_t kAtCompDir = 0x1b;
constexpr std::uint64_t kAtProducer = 0x25;
// Where the unit's own part of .debug_str_offsets begins; string indexes count from there.
constexpr std::uint64_t kAtStrOffsetsBase = 0x72;
// Written by clang only when it optimises: a function whose calls are all described.
constexpr std::uint64_t kOptimisedOnly[] = {0x7a, 0x7b, 0x7c, 0x2116, 0x2117, 0x2118};

constexpr std::uint64_t kFormString = 0x08;
constexpr std::uint64_t kFormStrp = 0x0e;
constexpr std::uint64_t kFormLineStrp = 0x1f;
constexpr std::uint64_t kFormIndirect = 0x16;
// The value stands in the abbreviation itself, so an entry spends no bytes on it.
constexpr std::uint64_t kFormImplicitConst = 0x21;

// One decoded attribute. Blocks and other skipped forms leave number at 0 and text empty, so a
// caller that needs them must not take 0 for a value that was read.
struct Value {
    std::uint64_t form = 0;
    // For a string index this is not yet an offset: DwarfCompileUnits still has to look it up
    // through the string offsets.
    std::uint64_t number = 0;  // constants, offsets, string indexes
    std::string_view text;     // strings that need nothing more to be found
};

// What ReadValue must know to size the forms that depend on the unit: addresses, section offsets
// and the version 2 reference. DwarfLineTables fills one by hand, since line tables have a header
// of their own.
struct UnitHeader {
    unsigned version = 0;
    unsigned addressSize = 8;
    unsigned offsetSize = 4;
    std::uint64_t abbrevOffset = 0;
    // Counted from the start of the section, not of the unit, so it can be given straight to Seek
    // or used to cut the section.
    std::size_t end = 0;  // the offset after the unit
};

// Reads a unit's or a table's initial length; false for a reserved value.
bool InitialLength(ByteReader& reader, unsigned& offsetSize, std::size_t& end) {
    std::uint64_t length = reader.Fixed(4);
    offsetSize = 4;
    // This mark announces the 64-bit format: the real length follows in 8 bytes, and section
    // offsets inside the unit are then 8 bytes wide instead of 4.
    if (length == 0xFFFFFFFFu) {
        length = reader.Fixed(8);
        offsetSize = 8;
    } else if (length >= 0xFFFFFFF0u) {
        return false;
    }
    // Comparing with what is left before adding keeps end inside the section and the sum from
    // overflowing. The length counts from here: with the reader at 4 after a 4-byte length of 100,
    // end is 104.
    if (!reader.Ok() || length > reader.Left()) return false;
    end = reader.At() + static_cast<std::size_t>(length);
    return true;
}

// Reads one attribute value of a form. False for a form this reader does not know.
bool ReadValue(ByteReader& reader, std::uint64_t form, const UnitHeader& unit, const DwarfSections& sections,
               Value& value, std::int64_t implicit = 0) {
    // Clears what an earlier attribute left behind, and gives an indirect value its actual form
    // when the call below repeats this.
    value = Value{};
    value.form = form;
    const unsigned offsetSize = unit.offsetSize;
    switch (form) {
        case 0x01:  // addr
            value.number = reader.Fixed(unit.addressSize);
            break;
        case 0x03:  // block2
            // Blocks are passed over but must still be measured exactly, because the next
            // attribute starts right behind them.
            reader.Skip(reader.Fixed(2));
            break;
        case 0x04:  // block4
            reader.Skip(reader.Fixed(4));
            break;
        case 0x05:  // data2
            value.number = reader.Fixed(2);
            break;
        case 0x06:  // data4
            value.number = reader.Fixed(4);
            break;
        case 0x07:  // data8
            value.number = reader.Fixed(8);
            break;
        case kFormString:
            value.text = reader.CString();
            break;
        case 0x09:  // block
        case 0x18:  // exprloc
            reader.Skip(reader.Uleb());
            break;
        case 0x0a:  // block1
            reader.Skip(reader.Fixed(1));
            break;
        case 0x0b:  // data1
        case 0x0c:  // flag
        case 0x11:  // ref1
            value.number = reader.Fixed(1);
            break;
        case 0x0d:  // sdata
            value.number = static_cast<std::uint64_t>(reader.Sleb());
            break;
        case 0x0f:  // udata
        case 0x15:  // ref_udata
            value.number = reader.Uleb();
            break;
        case kFormStrp:
            value.text = StringAt(sections.str, reader.Fixed(offsetSize));
            break;
        case kFormLineStrp:
            value.text = StringAt(sections.lineStr, reader.Fixed(offsetSize));
            break;
        case 0x10:  // ref_addr
            // Version 2 gave this reference the size of an address; from version 3 it has the size
            // of a section offset. The wrong choice would shift each later attribute of the entry.
            reader.Skip(unit.version <= 2 ? unit.addressSize : offsetSize);
            break;
        case 0x12:  // ref2
            value.number = reader.Fixed(2);
            break;
        case 0x13:  // ref4
            value.number = reader.Fixed(4);
            break;
        case 0x17:  // sec_offset
        case 0x1c:  // strp_sup
        case 0x1d:  // ref_sup4 is 4 bytes; strp_sup an offset
            value.number = reader.Fixed(form == 0x1d ? 4 : offsetSize);
            break;
        case 0x14:  // ref8
        case 0x20:  // ref_sig8
        case 0x24:  // ref_sup8
            value.number = reader.Fixed(8);
            break;
        case 0x19:  // flag_present
            // The form takes no bytes: its presence in the abbreviation is the value.
            value.number = 1;
            break;
        case kFormImplicitConst:
            value.number = static_cast<std::uint64_t>(implicit);
            break;
        case 0x1a:  // strx
        case 0x1b:  // addrx
        case 0x22:  // loclistx
        case 0x23:  // rnglistx
            value.number = reader.Uleb();
            break;
        case 0x1e:  // data16
            // Too wide for number, so only its place is passed. Version 5 line tables can use it
            // for a file's MD5.
            reader.Skip(16);
            break;
        case 0x25:  // strx1
        case 0x29:  // addrx1
            value.number = reader.Fixed(1);
            break;
        case 0x26:  // strx2
        case 0x2a:  // addrx2
            value.number = reader.Fixed(2);
            break;
        case 0x27:  // strx3
        case 0x2b:  // addrx3
            value.number = reader.Fixed(3);
            break;
        case 0x28:  // strx4
        case 0x2c:  // addrx4
            value.number = reader.Fixed(4);
            break;
        case kFormIndirect: {
            const std::uint64_t actual = reader.Uleb();
            // Refusing a second indirect form limits the recursion to one level. An implicit
            // constant is refused because its value would have to come from the abbreviation, and
            // none is there for a form named in the entry.
            if (actual == kFormIndirect || actual == kFormImplicitConst) return false;
            return ReadValue(reader, actual, unit, sections, value);
        }
        default:
            // The size of an unknown form is unknown too, so nothing after it can be located and
            // the caller has to give up on the entry.
            return false;
    }
    return reader.Ok();
}

// True for strx (0x1a) and for strx1 to strx4 (0x25 to 0x28), whose number is an index and whose
// text ReadValue leaves empty.
bool IsStringIndex(std::uint64_t form) {
    return form == 0x1a || (form >= 0x25 && form <= 0x28);
}

// One name and form pair of an abbreviation; implicit is filled only for the implicit constant
// form and must be passed on to ReadValue.
struct Attribute {
    std::uint64_t name = 0;
    std::uint64_t form = 0;
    std::int64_t implicit = 0;
};

// The layout shared by the entries that carry its code. The order of attributes is the order of
// the values in the entry, so it must be kept.
struct Abbreviation {
    std::uint64_t tag = 0;
    bool children = false;
    std::vector<Attribute> attributes;
};

// The abbreviation table at offset, by code; stops at its end or where it is damaged.
std::map<std::uint64_t, Abbreviation> Abbreviations(std::string_view section, std::uint64_t offset,
                                                    std::uint64_t onlyCode = 0) {
    std::map<std::uint64_t, Abbreviation> table;
    if (offset >= section.size()) return table;
    ByteReader reader(section, static_cast<std::size_t>(offset));
    while (reader.Ok()) {
        const std::uint64_t code = reader.Uleb();
        // Code 0 closes the table, which is also why an entry with code 0 never finds an
        // abbreviation.
        if (code == 0 || !reader.Ok()) break;
        Abbreviation abbreviation;
        abbreviation.tag = reader.Uleb();
        abbreviation.children = reader.Fixed(1) != 0;
        while (reader.Ok()) {
            Attribute attribute;
            attribute.name = reader.Uleb();
            attribute.form = reader.Uleb();
            // Only a pair of two zeros ends the list; one zero alone is kept as an attribute.
            if (attribute.name == 0 && attribute.form == 0) break;
            // The constant follows its form directly and must be consumed here, or the next pair
            // would be read from the middle of it.
            if (attribute.form == kFormImplicitConst) attribute.implicit = reader.Sleb();
            abbreviation.attributes.push_back(attribute);
        }
        // An abbreviation cut short is dropped, as its incomplete attribute list would make
        // entries be read wrongly.
        if (!reader.Ok()) break;
        // When a code occurs twice the first one stays, since emplace does not replace.
        table.emplace(code, std::move(abbreviation));
        // A caller that needs a single entry is spared the rest of the table; the default of 0
        // reads it whole.
        if (onlyCode != 0 && code == onlyCode) break;
    }
    return table;
}

// Reads a unit's header; the reader then stands at its first entry.
bool ReadUnitHeader(ByteReader& reader, UnitHeader& unit) {
    if (!InitialLength(reader, unit.offsetSize, unit.end)) return false;
    unit.version = static_cast<unsigned>(reader.Fixed(2));
    // Version 5 put a unit type in front and swapped the two fields behind it: address size first,
    // then abbreviation offset. Earlier versions have the offset first.
    if (unit.version >= 5) {
        const std::uint64_t unitType = reader.Fixed(1);
        unit.addressSize = static_cast<unsigned>(reader.Fixed(1));
        unit.abbrevOffset = reader.Fixed(unit.offsetSize);
        if (unitType == 0x02 || unitType == 0x06) {
            // These fields stand between the header and the first entry. In the 32-bit format that
            // is 8 + 4 = 12 bytes; left unread, they would be taken for an abbreviation code.
            reader.Skip(8 + unit.offsetSize);  // type units: signature and type offset
        } else if (unitType == 0x04 || unitType == 0x05) {
            reader.Skip(8);  // skeleton and split units: their id
        }
    } else {
        unit.abbrevOffset = reader.Fixed(unit.offsetSize);
        unit.addressSize = static_cast<unsigned>(reader.Fixed(1));
    }
    // Besides the version and address size, this checks that the header did not run past the end
    // its own length gave.
    return reader.Ok() && unit.version >= 2 && unit.version <= 5 && reader.At() <= unit.end &&
           (unit.addressSize == 4 || unit.addressSize == 8);
}

// Accepts both separators whatever the platform, because the paths come from the machine that
// compiled. A colon in second place counts as a drive, so "C:a.c" is absolute as well.
bool IsAbsolute(std::string_view path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// Puts name under folder unless name is absolute or folder is empty. The separator follows the
// folder: "C:\src" and "a.c" give "C:\src\a.c", while "C:/src", a mixture of both, or a folder
// without separators gets '/'.
std::string Join(std::string_view folder, std::string_view name) {
    if (folder.empty() || IsAbsolute(name)) return std::string(name);
    std::string joined(folder);
    if (joined.back() != '/' && joined.back() != '\\')
        joined +=
            folder.find('\\') != std::string_view::npos && folder.find('/') == std::string_view::npos ? '\\' : '/';
    joined += name;
    return joined;
}

}  // namespace

// Collects the sections by name; the same set should be passed to each later call, as units and
// tables hold offsets into them.
DwarfSections DwarfSections::Of(const PeImage& image) {
    DwarfSections sections;
    sections.info = image.Section(".debug_info");
    sections.abbrev = image.Section(".debug_abbrev");
    sections.line = image.Section(".debug_line");
    sections.lineStr = image.Section(".debug_line_str");
    sections.str = image.Section(".debug_str");
    sections.strOffsets = image.Section(".debug_str_offsets");
    return sections;
}

// Works on the text alone, without looking at the disk. The first separator found is used
// throughout and doubled or trailing ones vanish: "C:\a/..\b\" becomes "C:\b".
std::string ResolveDots(std::string_view path) {
    std::size_t separatorAt = path.find_first_of("/\\");
    const char separator = separatorAt == std::string_view::npos ? '/' : path[separatorAt];
    // The part no ".." may climb above: a drive ("C:"), a root separator, or a share's "\\host".
    std::string root;
    std::size_t at = 0;
    if (path.size() >= 2 && path[1] == ':') {
        root = std::string(path.substr(0, 2));
        at = 2;
    }
    bool absolute = false;
    if (at < path.size() && (path[at] == '/' || path[at] == '\\')) {
        absolute = true;
        root += separator;
        ++at;
        // Only a path that begins with two separators keeps both; after a drive the root is
        // already longer than one character, so a second separator is dropped as an empty part.
        if (root.size() == 1 && at < path.size() && (path[at] == '/' || path[at] == '\\')) {
            root += separator;  // a share's two leading separators
            ++at;
        }
    }
    std::vector<std::string_view> parts;
    // The comparison includes the size so that a last, empty part is handled like the others; at
    // then becomes size + 1 and ends the loop.
    while (at <= path.size()) {
        std::size_t end = path.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(at, end - at);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." removes the folder before it, but not another ".." that was kept: "../../a"
            // stays as it is.
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute && root.empty()) {
                parts.push_back(part);
            }
        } else {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

// Reads just the first entry of each unit, which describes the unit as a whole, and then jumps to
// the next unit. Damage or an unknown form ends the walk, and the units before it are returned.
std::vector<CompileUnit> DwarfCompileUnits(const DwarfSections& sections) {
    std::vector<CompileUnit> units;
    ByteReader reader(sections.info);
    while (!reader.AtEnd()) {
        const std::size_t unitStart = reader.At();
        UnitHeader unit;
        if (!ReadUnitHeader(reader, unit)) break;
        const std::uint64_t code = reader.Uleb();
        const std::map<std::uint64_t, Abbreviation> table = Abbreviations(sections.abbrev, unit.abbrevOffset, code);
        const auto abbreviation = table.find(code);
        if (!reader.Ok() || abbreviation == table.end()) break;
        CompileUnit compileUnit;
        // The start of the length field, not of the first entry, because UnitOptimised reads the
        // header again from here.
        compileUnit.offset = unitStart;
        std::vector<std::pair<std::uint64_t, Value>> strings;  // name, producer, folder
        std::optional<std::uint64_t> stringOffsets;
        // Cut at the unit's end so a damaged entry cannot read into the next unit, yet starting at
        // 0 so that positions remain section offsets.
        ByteReader entry(sections.info.substr(0, unit.end), reader.At());
        bool readable = true;
        for (const Attribute& attribute : abbreviation->second.attributes) {
            Value value;
            if (!ReadValue(entry, attribute.form, unit, sections, value, attribute.implicit)) {
                readable = false;
                break;
            }
            if (attribute.name == kAtName || attribute.name == kAtProducer || attribute.name == kAtCompDir)
                strings.emplace_back(attribute.name, value);
            if (attribute.name == kAtStmtList) compileUnit.lineTable = value.number;
            if (attribute.name == kAtStrOffsetsBase) stringOffsets = value.number;
        }
        if (!readable) break;
        for (auto& [name, value] : strings) {
            std::string_view text = value.text;
            if (IsStringIndex(value.form)) {
                // An index into the unit's table of string offsets (clang's way in version 5).
                text = {};
                if (stringOffsets) {
                    // Each slot is as wide as a section offset: with base 8, index 3 and 4-byte
                    // offsets the slot is at 8 + 3 * 4 = 20. It holds the string's offset in
                    // .debug_str.
                    const std::uint64_t at = *stringOffsets + value.number * unit.offsetSize;
                    if (at < sections.strOffsets.size()) {
                        ByteReader offsets(sections.strOffsets, static_cast<std::size_t>(at));
                        const std::uint64_t offset = offsets.Fixed(unit.offsetSize);
                        if (offsets.Ok()) text = StringAt(sections.str, offset);
                    }
                }
            }
            if (name == kAtName) compileUnit.name = std::string(text);
            if (name == kAtProducer) compileUnit.producer = std::string(text);
            if (name == kAtCompDir) compileUnit.folder = std::string(text);
        }
        // Done after the loop, as the folder may come after the name. An empty name stays empty;
        // joined, it would look like the folder.
        if (!compileUnit.name.empty()) compileUnit.name = Join(compileUnit.folder, compileUnit.name);
        units.push_back(std::move(compileUnit));
        // Passes over the unit's remaining entries, whatever their number.
        reader.Seek(unit.end);
    }
    return units;
}

// Convenience for the bytes of a whole file; an image that does not parse as PE gives no units.
std::vector<CompileUnit> DwarfCompileUnits(std::string_view image) {
    const PeImage pe(image);
    if (!pe.Valid()) return {};
    return DwarfCompileUnits(DwarfSections::Of(pe));
}

// The last option starting with "-O" decides, as it does for the compilers: "-O2 -O0" gives false,
// "-O0 -Og" true, and a producer that names none false.
bool ProducerOptimised(const std::string& producer) {
    std::istringstream words(producer);
    std::string word;
    bool optimised = false;
    while (words >> word) {
        if (word.rfind("-O", 0) == 0) optimised = word != "-O0";
    }
    return optimised;
}

// Tries the cheap evidence first: the producer's options, then the abbreviations, and only then
// the entries themselves. Unreadable data counts as not optimised.
bool UnitOptimised(const DwarfSections& sections, const CompileUnit& unit) {
    if (ProducerOptimised(unit.producer)) return true;
    // gcc records its options, so no -O there is -O0; and it writes the call-site attributes at -O0
    // too, where they say nothing.
    if (unit.producer.rfind("GNU ", 0) == 0) return false;
    ByteReader reader(sections.info, unit.offset);
    UnitHeader header;
    if (!ReadUnitHeader(reader, header)) return false;
    const std::map<std::uint64_t, Abbreviation> table = Abbreviations(sections.abbrev, header.abbrevOffset);
    // The abbreviations that carry a sign of optimisation; without any, no entry needs reading.
    bool anySign = false;
    for (const auto& [code, abbreviation] : table) {
        for (const Attribute& attribute : abbreviation.attributes) {
            for (std::uint64_t sign : kOptimisedOnly) anySign = anySign || attribute.name == sign;
        }
    }
    if (!anySign) return false;
    // A sign in the table is not enough, as the table may describe entries this unit does not
    // have; one of its own entries must use it.
    ByteReader entries(sections.info.substr(0, header.end), reader.At());
    while (!entries.AtEnd()) {
        const std::uint64_t code = entries.Uleb();
        if (!entries.Ok()) break;
        // The entries are read as one flat sequence; nesting does not matter for the search, so no
        // depth is kept.
        if (code == 0) continue;  // the end of a list of children
        const auto abbreviation = table.find(code);
        if (abbreviation == table.end()) break;
        for (const Attribute& attribute : abbreviation->second.attributes) {
            for (std::uint64_t sign : kOptimisedOnly) {
                // The attribute's presence is the sign, so its value need not be decoded.
                if (attribute.name == sign) return true;
            }
            Value value;
            if (!ReadValue(entries, attribute.form, header, sections, value, attribute.implicit)) return false;
        }
    }
    return false;
}

// Reads the table headers and builds full file paths, leaving the programs for DwarfLineRows. The
// callback receives a table's offset and returns the folder that relative paths start from;
// without one they stay relative.
std::vector<LineTable> DwarfLineTables(const DwarfSections& sections,
                                       const std::function<std::string(std::uint64_t offset)>& compilationFolder) {
    std::vector<LineTable> tables;
    ByteReader reader(sections.line);
    while (!reader.AtEnd()) {
        LineTable table;
        table.offset = reader.At();
        UnitHeader unit;
        if (!InitialLength(reader, unit.offsetSize, unit.end)) break;
        table.programEnd = unit.end;
        table.version = static_cast<unsigned>(reader.Fixed(2));
        unit.version = table.version;
        if (table.version >= 5) {
            table.addressSize = static_cast<unsigned>(reader.Fixed(1));
            reader.Fixed(1);  // segment selector size
        }
        const std::uint64_t headerLength = reader.Fixed(unit.offsetSize);
        if (!reader.Ok() || headerLength > reader.Left()) break;
        // The header's length counts from just behind its own field, so the sum must be taken
        // before anything more is read.
        table.programStart = reader.At() + static_cast<std::size_t>(headerLength);
        table.minimumInstructionLength = static_cast<unsigned>(reader.Fixed(1));
        if (table.version >= 4) table.maximumOperations = static_cast<unsigned>(reader.Fixed(1));
        table.defaultIsStatement = reader.Fixed(1) != 0;
        // The byte is signed: 0xFB means -5, which lets special opcodes step back to earlier
        // lines.
        table.lineBase = static_cast<std::int8_t>(reader.Fixed(1));
        table.lineRange = static_cast<unsigned>(reader.Fixed(1));
        table.opcodeBase = static_cast<unsigned>(reader.Fixed(1));
        // There is one count fewer than opcodeBase because opcodes start at 1; the count for
        // opcode n is at index n - 1.
        for (unsigned i = 1; i < table.opcodeBase && reader.Ok(); ++i)
            table.operandCounts.push_back(static_cast<std::uint8_t>(reader.Fixed(1)));
        // A zero lineRange must not get through, as DwarfLineRows divides by it. When the fields
        // themselves were readable, the end is known and the next table can still be tried.
        if (!reader.Ok() || table.version < 2 || table.version > 5 || table.lineRange == 0 ||
            table.programStart > table.programEnd) {
            if (!reader.Ok() || table.programEnd > sections.line.size()) break;
            reader.Seek(table.programEnd);
            continue;
        }
        unit.addressSize = table.addressSize;
        const std::string compilation = compilationFolder ? compilationFolder(table.offset) : std::string();
        // Cut where the program begins, so a list without its terminator cannot take opcodes for
        // names.
        ByteReader header(sections.line.substr(0, table.programStart), reader.At());
        bool readable = true;
        if (table.version <= 4) {
            // Up to version 4 the compilation folder is not listed but is implied as folder 0, and
            // the listed ones count from 1.
            std::vector<std::string> folders{compilation};
            while (header.Ok()) {
                std::string_view folder = header.CString();
                if (folder.empty()) break;
                folders.push_back(Join(compilation, folder));
            }
            // Files count from 1 in these versions; the empty first slot lets a row's file number
            // index the vector directly.
            table.files.emplace_back();
            while (header.Ok()) {
                std::string_view name = header.CString();
                if (name.empty() || !header.Ok()) break;
                const std::uint64_t folder = header.Uleb();
                header.Uleb();  // modification time
                header.Uleb();  // length
                // With folders "/b" and "/b/src", the name "../a.c" in folder 1 becomes
                // "/b/src/../a.c" and then "/b/a.c". An index beyond the list leaves the name
                // without a folder.
                table.files.push_back(ResolveDots(Join(folder < folders.size() ? folders[folder] : "", name)));
            }
            readable = header.Ok();
        } else {
            // Versions 5: the entries' forms are described first. Folder 0 is the compilation folder.
            auto readEntries = [&](std::vector<std::pair<std::string, std::uint64_t>>& entries) {
                const std::uint64_t formatCount = header.Fixed(1);
                std::vector<std::pair<std::uint64_t, std::uint64_t>> formats;
                for (std::uint64_t i = 0; i < formatCount && header.Ok(); ++i) {
                    // Read in a statement of its own because C++ does not fix the order in which
                    // arguments are evaluated, and the content code must be taken before the form.
                    const std::uint64_t content = header.Uleb();
                    formats.emplace_back(content, header.Uleb());
                }
                const std::uint64_t count = header.Uleb();
                // Each entry takes at least a byte of the header (its path): a count beyond them is
                // damage, not a reason to read on.
                if (count > header.Left()) return false;
                for (std::uint64_t i = 0; i < count && header.Ok(); ++i) {
                    std::pair<std::string, std::uint64_t> entry;
                    for (const auto& [content, form] : formats) {
                        Value value;
                        // Contents other than path and folder index are decoded as well, since
                        // that is how the reader gets past them.
                        if (!ReadValue(header, form, unit, sections, value)) return false;
                        if (content == 1) entry.first = std::string(value.text);  // path
                        if (content == 2) entry.second = value.number;            // folder index
                    }
                    entries.push_back(std::move(entry));
                }
                return header.Ok();
            };
            std::vector<std::pair<std::string, std::uint64_t>> folders, files;
            readable = readEntries(folders) && readEntries(files);
            std::vector<std::string> folderPaths;
            for (const auto& folder : folders) {
                // The first folder may itself be relative to the compilation folder; the later
                // ones are relative to the first.
                folderPaths.push_back(folderPaths.empty() ? Join(compilation, folder.first)
                                                          : Join(folderPaths.front(), folder.first));
            }
            for (const auto& file : files) {
                const std::string folder = file.second < folderPaths.size() ? folderPaths[file.second] : compilation;
                table.files.push_back(ResolveDots(Join(folder, file.first)));
            }
        }
        if (readable) tables.push_back(std::move(table));
        // Continues at the next table even when this one's file list could not be read and was
        // left out.
        reader.Seek(table.programEnd);
    }
    return tables;
}

// Runs the table's program as a state machine and calls row for each line it emits. The table must
// come from DwarfLineTables over the same sections. A false result means damage, but rows reported
// before it have already reached the caller. The table is not const because the program may add
// files to it.
bool DwarfLineRows(const DwarfSections& sections, LineTable& table, const std::function<void(const LineRow&)>& row) {
    if (table.programEnd > sections.line.size() || table.programStart > table.programEnd) return false;
    ByteReader reader(sections.line.substr(0, table.programEnd), table.programStart);
    const std::uint32_t firstFile = 1;
    LineRow state;
    std::uint64_t operationIndex = 0;
    auto reset = [&] {
        state = LineRow{};
        state.file = firstFile;
        state.line = 1;
        operationIndex = 0;
    };
    auto advance = [&](std::uint64_t operations) {
        // With one operation per instruction the index stays 0 and the plain product is enough.
        if (table.maximumOperations <= 1) {
            state.address += table.minimumInstructionLength * operations;
            return;
        }
        // With 3 operations per instruction, index 2 and an advance of 2, the total of 4 moves the
        // address by one instruction and leaves index 1.
        state.address += table.minimumInstructionLength * ((operationIndex + operations) / table.maximumOperations);
        operationIndex = (operationIndex + operations) % table.maximumOperations;
    };
    reset();
    while (!reader.AtEnd()) {
        const unsigned opcode = static_cast<unsigned>(reader.Fixed(1));
        if (!reader.Ok()) return false;
        // A special opcode moves address and line together and emits a row. With opcodeBase 13,
        // lineBase -5 and lineRange 14, opcode 75 gives 62: the address advances by 62 / 14 = 4
        // and the line by -5 + 62 % 14 = 1. Testing against opcodeBase first also keeps the
        // operandCounts index below in range.
        if (opcode >= table.opcodeBase) {
            const unsigned adjusted = opcode - table.opcodeBase;
            advance(adjusted / table.lineRange);
            state.line = static_cast<std::uint32_t>(static_cast<std::int64_t>(state.line) + table.lineBase +
                                                    static_cast<std::int64_t>(adjusted % table.lineRange));
            row(state);
            continue;
        }
        switch (opcode) {
            case 0: {  // an extended opcode
                const std::uint64_t length = reader.Uleb();
                if (!reader.Ok() || length == 0 || length > reader.Left()) return false;
                const std::size_t end = reader.At() + static_cast<std::size_t>(length);
                const unsigned extended = static_cast<unsigned>(reader.Fixed(1));
                if (extended == 1) {  // end_sequence
                    // This row's address is the first one past the sequence, so it closes the row
                    // before it and describes no code itself. The state then starts afresh for the
                    // next sequence.
                    state.endSequence = true;
                    row(state);
                    reset();
                } else if (extended == 2) {  // set_address
                    // The length includes the opcode byte, so a length of 9 means an 8-byte
                    // address; more than 8 bytes would not fit the state.
                    state.address = reader.Fixed(static_cast<std::size_t>(length - 1 > 8 ? 8 : length - 1));
                    operationIndex = 0;
                } else if (extended == 3) {  // define_file (versions 2 to 4)
                    std::string_view name = reader.CString();
                    reader.Uleb();
                    reader.Uleb();
                    reader.Uleb();
                    table.files.push_back(ResolveDots(std::string(name)));
                }
                // Goes by the stated length, so unknown extended opcodes and unread operands are
                // passed over alike.
                reader.Seek(end);
                break;
            }
            case 1:  // copy
                row(state);
                break;
            case 2:  // advance_pc
                advance(reader.Uleb());
                break;
            case 3:  // advance_line
                state.line = static_cast<std::uint32_t>(static_cast<std::int64_t>(state.line) + reader.Sleb());
                break;
            case 4:  // set_file
                state.file = static_cast<std::uint32_t>(reader.Uleb());
                break;
            case 8:  // const_add_pc
                // Advances the address as special opcode 255 would, without touching the line or
                // emitting a row: with opcodeBase 13 and lineRange 14, by 242 / 14 = 17.
                advance((255 - table.opcodeBase) / table.lineRange);
                break;
            case 9:  // fixed_advance_pc
                // The operand is added as it is, not scaled by the minimum instruction length as
                // in advance.
                state.address += reader.Fixed(2);
                operationIndex = 0;
                break;
            default:
                // set_column, negate_stmt, set_basic_block, prologue_end, epilogue_begin, set_isa
                // and opcodes of later versions: their operands are skipped by the header's counts.
                for (unsigned i = 0; i < table.operandCounts[opcode - 1] && reader.Ok(); ++i) reader.Uleb();
                break;
        }
        if (!reader.Ok()) return false;
    }
    return true;
}

}  // namespace collect
