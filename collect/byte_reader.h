// Little-endian reads from bytes of outside origin (images, debug information) that fail softly:
// a read past the end gives zeros and marks the reader failed, never touches memory beyond.
#ifndef HITMAPPER_COLLECT_BYTE_READER_H_
#define HITMAPPER_COLLECT_BYTE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace collect {

class ByteReader {
  public:
    explicit ByteReader(std::string_view data, std::size_t at = 0) : m_Data(data), m_At(at) {
        if (at > data.size()) m_Ok = false;
    }
    bool Ok() const { return m_Ok; }
    std::size_t At() const { return m_At; }
    std::size_t Left() const { return m_Ok ? m_Data.size() - m_At : 0; }
    bool AtEnd() const { return !m_Ok || m_At >= m_Data.size(); }
    void Seek(std::size_t at) {
        if (at > m_Data.size()) m_Ok = false;
        m_At = at;
    }
    std::uint64_t Fixed(std::size_t size) {
        if (!m_Ok || m_Data.size() - m_At < size) {
            m_Ok = false;
            return 0;
        }
        // Bytes past the eighth do not fit: they are passed over.
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size && i < 8; ++i)
            value |= std::uint64_t(static_cast<std::uint8_t>(m_Data[m_At + i])) << (8 * i);
        m_At += size;
        return value;
    }
    std::uint64_t Uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0; m_Ok; shift += 7) {
            std::uint64_t byte = Fixed(1);
            if (shift < 64) value |= (byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) break;
        }
        return value;
    }
    std::int64_t Sleb() {
        std::uint64_t value = 0;
        unsigned shift = 0;
        std::uint64_t byte = 0;
        do {
            byte = Fixed(1);
            if (shift < 64) value |= (byte & 0x7F) << shift;
            shift += 7;
        } while (m_Ok && (byte & 0x80) != 0);
        if (shift < 64 && (byte & 0x40) != 0) value |= ~std::uint64_t(0) << shift;
        return static_cast<std::int64_t>(value);
    }
    void Skip(std::uint64_t size) {
        if (!m_Ok || m_Data.size() - m_At < size) {
            m_Ok = false;
            return;
        }
        m_At += static_cast<std::size_t>(size);
    }
    // A string ended by a zero byte; the reader stands after the zero.
    std::string_view CString() {
        std::size_t end = m_Ok ? m_Data.find('\0', m_At) : std::string_view::npos;
        if (end == std::string_view::npos) {
            m_Ok = false;
            return {};
        }
        std::string_view text = m_Data.substr(m_At, end - m_At);
        m_At = end + 1;
        return text;
    }

  private:
    std::string_view m_Data;
    std::size_t m_At;
    bool m_Ok = true;
};

// The zero-ended string at offset of a string section; empty when the offset lies outside.
inline std::string_view StringAt(std::string_view section, std::uint64_t offset) {
    if (offset >= section.size()) return {};
    ByteReader reader(section, static_cast<std::size_t>(offset));
    return reader.CString();
}

}  // namespace collect

#endif  // HITMAPPER_COLLECT_BYTE_READER_H_
