// Test fixtures: DWARF line tables as compilers write them, opcode by opcode, in version 4 (folders
// and files inline) or 5 (described entries, names in .debug_line_str).
#ifndef HITMAPPER_COLLECT_DWARF_FIXTURE_H_
#define HITMAPPER_COLLECT_DWARF_FIXTURE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "collect/pe_image_fixture.h"

namespace collect {

inline std::string Uleb(std::uint64_t value) {
    std::string out;
    do {
        unsigned char byte = value & 0x7F;
        value >>= 7;
        out += static_cast<char>(value != 0 ? byte | 0x80 : byte);
    } while (value != 0);
    return out;
}

inline std::string Sleb(std::int64_t value) {
    std::string out;
    while (true) {
        const unsigned char byte = value & 0x7F;
        value >>= 7;
        const bool done = (value == 0 && (byte & 0x40) == 0) || (value == -1 && (byte & 0x40) != 0);
        out += static_cast<char>(done ? byte : byte | 0x80);
        if (done) return out;
    }
}

class LineTableBuilder {
  public:
    static constexpr int kLineBase = -5;
    static constexpr unsigned kLineRange = 14;

    // opcodeBase 13 is what compilers write; another tests the reader's reading of the header.
    explicit LineTableBuilder(unsigned version, unsigned opcodeBase = 13)
        : m_Version(version), m_OpcodeBase(opcodeBase) {}

    LineTableBuilder& SetAddress(std::uint64_t address) {
        m_Program += std::string(1, '\0') + Uleb(9) + '\x02';
        AppendLittle(m_Program, address, 8);
        return *this;
    }
    LineTableBuilder& AdvancePc(std::uint64_t by) { return Op(2, Uleb(by)); }
    LineTableBuilder& AdvanceLine(std::int64_t by) { return Op(3, Sleb(by)); }
    LineTableBuilder& SetFile(std::uint64_t file) { return Op(4, Uleb(file)); }
    LineTableBuilder& SetColumn(std::uint64_t column) { return Op(5, Uleb(column)); }
    LineTableBuilder& NegateStatement() { return Op(6, ""); }
    LineTableBuilder& Copy() { return Op(1, ""); }
    LineTableBuilder& ConstAddPc() { return Op(8, ""); }
    LineTableBuilder& FixedAdvancePc(std::uint16_t by) {
        std::string operand;
        AppendLittle(operand, by, 2);
        return Op(9, operand);
    }
    // A row: address and line advanced at once.
    LineTableBuilder& Special(unsigned addressAdvance, int lineAdvance) {
        m_Program += static_cast<char>((lineAdvance - kLineBase) + kLineRange * addressAdvance + m_OpcodeBase);
        return *this;
    }
    LineTableBuilder& EndSequence() {
        m_Program += std::string(1, '\0') + Uleb(1) + '\x01';
        return *this;
    }
    LineTableBuilder& Raw(const std::string& bytes) {
        m_Program += bytes;
        return *this;
    }

    // The table with its header. folders: after the compilation folder (version 5 lists that
    // first itself); files: name and folder index. Version 5 names go to lineStr.
    std::string Table(const std::vector<std::string>& folders, const std::vector<std::pair<std::string, int>>& files,
                      std::string& lineStr, const std::string& compilationFolder = "/build") const {
        std::string header;
        AppendLittle(header, 1, 1);  // minimum instruction length
        AppendLittle(header, 1, 1);  // maximum operations per instruction
        AppendLittle(header, 1, 1);  // default is_stmt
        AppendLittle(header, static_cast<std::uint8_t>(kLineBase), 1);
        AppendLittle(header, kLineRange, 1);
        AppendLittle(header, m_OpcodeBase, 1);
        const std::uint8_t lengths[] = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 2, 2, 2};
        for (unsigned i = 1; i < m_OpcodeBase; ++i) AppendLittle(header, i <= 15 ? lengths[i - 1] : 0, 1);
        if (m_Version <= 4) {
            for (const std::string& folder : folders) header += folder + '\0';
            header += '\0';
            for (const auto& [name, folder] : files) header += name + '\0' + Uleb(folder) + Uleb(0) + Uleb(0);
            header += '\0';
        } else {
            auto lineString = [&](const std::string& text) {
                std::string offset;
                AppendLittle(offset, lineStr.size(), 4);
                lineStr += text + '\0';
                return offset;
            };
            header += std::string(1, '\x01') + Uleb(1) + Uleb(0x1f);  // path as line_strp
            header += Uleb(folders.size() + 1) + lineString(compilationFolder);
            for (const std::string& folder : folders) header += lineString(folder);
            // path as line_strp, folder as udata, and an MD5 as data16 to skip
            header += std::string(1, '\x03') + Uleb(1) + Uleb(0x1f) + Uleb(2) + Uleb(0x0f) + Uleb(5) + Uleb(0x1e);
            header += Uleb(files.size());
            for (const auto& [name, folder] : files)
                header += lineString(name) + Uleb(folder) + std::string(16, '\x42');
        }
        std::string unit;
        AppendLittle(unit, m_Version, 2);
        if (m_Version >= 5) {
            AppendLittle(unit, 8, 1);
            AppendLittle(unit, 0, 1);
        }
        AppendLittle(unit, header.size(), 4);
        unit += header + m_Program;
        std::string table;
        AppendLittle(table, unit.size(), 4);
        return table + unit;
    }

  private:
    LineTableBuilder& Op(unsigned opcode, const std::string& operands) {
        m_Program += static_cast<char>(opcode);
        m_Program += operands;
        return *this;
    }

    unsigned m_Version;
    unsigned m_OpcodeBase;
    std::string m_Program;
};

}  // namespace collect

#endif  // HITMAPPER_COLLECT_DWARF_FIXTURE_H_
