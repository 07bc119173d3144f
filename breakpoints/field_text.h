// The text of one breakpoint field. A record has 42 of them and a file may hold 100,000 records, and
// most texts are a few bytes ("0", "15", "-1"), so a text takes one pointer's room: up to
// kInlineSize bytes are held in it, a longer text in a block of its own that copies share and
// nothing changes (an assignment makes a new one). Copies may be made and dropped on any threads.
#ifndef HITMAPPER_BREAKPOINTS_FIELD_TEXT_H_
#define HITMAPPER_BREAKPOINTS_FIELD_TEXT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "FieldText keeps its tag in the lowest bit of a pointer, which is its first byte only on little-endian machines"
#endif

class FieldText {
  public:
    static constexpr std::size_t kInlineSize = sizeof(void*) - 1;

    FieldText() noexcept : m_Raw{} {}
    FieldText(std::string_view text) { Set(text.data(), text.size()); }
    FieldText(const char* text) { Set(text, std::strlen(text)); }
    FieldText(const std::string& text) { Set(text.data(), text.size()); }
    FieldText(const FieldText& other) noexcept;
    FieldText(FieldText&& other) noexcept {
        std::memcpy(m_Raw, other.m_Raw, sizeof m_Raw);
        other.Reset();
    }
    ~FieldText() { Release(); }

    FieldText& operator=(const FieldText& other) noexcept;
    FieldText& operator=(FieldText&& other) noexcept;
    FieldText& operator=(std::string_view text) { return Assign(text.data(), text.size()); }
    FieldText& operator=(const char* text) { return Assign(text, std::strlen(text)); }
    FieldText& operator=(const std::string& text) { return Assign(text.data(), text.size()); }
    FieldText& Assign(const char* data, std::size_t size) {
        if (size > kInlineSize) return AssignLong(data, size);
        // Copied out before the old text goes: data may lie in this one's own block.
        unsigned char raw[sizeof m_Raw] = {};
        raw[0] = static_cast<unsigned char>(size << 1);
        if (size != 0) std::memcpy(raw + 1, data, size);
        Release();
        std::memcpy(m_Raw, raw, sizeof raw);
        return *this;
    }

    std::string_view View() const noexcept {
        if (IsInline()) return std::string_view(reinterpret_cast<const char*>(m_Raw) + 1, m_Raw[0] >> 1);
        const Block* block = GetBlock();
        return std::string_view(block->text, block->size);
    }
    operator std::string_view() const noexcept { return View(); }
    operator std::string() const { return std::string(View()); }

    const char* data() const noexcept { return View().data(); }
    std::size_t size() const noexcept { return View().size(); }
    bool empty() const noexcept { return size() == 0; }
    void clear() noexcept {
        Release();
        Reset();
    }
    // True when both share one block: a copy, not only an equal text.
    bool SharesWith(const FieldText& other) const noexcept { return !IsInline() && GetBlock() == other.GetBlock(); }

  private:
    struct Block {
        std::atomic<std::size_t> references;
        std::size_t size;
        char text[1];  // size bytes and a 0
    };

    bool IsInline() const noexcept { return (m_Raw[0] & 1) == 0; }
    Block* GetBlock() const noexcept {
        std::uintptr_t word;
        std::memcpy(&word, m_Raw, sizeof word);
        return reinterpret_cast<Block*>(word & ~std::uintptr_t{1});
    }
    void SetBlock(Block* block) noexcept {
        std::uintptr_t word = reinterpret_cast<std::uintptr_t>(block) | 1;
        std::memcpy(m_Raw, &word, sizeof word);
    }
    // Empty: an inline text of no bytes, all bits 0.
    void Reset() noexcept { std::memset(m_Raw, 0, sizeof m_Raw); }
    void Set(const char* data, std::size_t size);
    FieldText& AssignLong(const char* data, std::size_t size);
    void Release() noexcept {
        if (!IsInline()) ReleaseBlock();
    }
    void ReleaseBlock() noexcept;

    // Inline: byte 0 is size << 1 and the bytes follow. Otherwise the bytes are a Block pointer with
    // its lowest bit, always 0 since blocks are aligned, set to 1.
    alignas(void*) unsigned char m_Raw[sizeof(void*)];
};

inline bool operator==(const FieldText& a, const FieldText& b) {
    return a.View() == b.View();
}
inline bool operator==(const FieldText& a, std::string_view b) {
    return a.View() == b;
}
inline bool operator==(std::string_view a, const FieldText& b) {
    return a == b.View();
}
inline bool operator==(const FieldText& a, const char* b) {
    return a.View() == std::string_view(b);
}
inline bool operator==(const char* a, const FieldText& b) {
    return std::string_view(a) == b.View();
}
inline bool operator==(const FieldText& a, const std::string& b) {
    return a.View() == std::string_view(b);
}
inline bool operator==(const std::string& a, const FieldText& b) {
    return std::string_view(a) == b.View();
}
inline bool operator!=(const FieldText& a, const FieldText& b) {
    return !(a == b);
}
inline bool operator!=(const FieldText& a, std::string_view b) {
    return !(a == b);
}
inline bool operator!=(std::string_view a, const FieldText& b) {
    return !(a == b);
}
inline bool operator!=(const FieldText& a, const char* b) {
    return !(a == b);
}
inline bool operator!=(const char* a, const FieldText& b) {
    return !(a == b);
}
inline bool operator!=(const FieldText& a, const std::string& b) {
    return !(a == b);
}
inline bool operator!=(const std::string& a, const FieldText& b) {
    return !(a == b);
}
inline bool operator<(const FieldText& a, const FieldText& b) {
    return a.View() < b.View();
}

// Joined with other texts, a field gives a std::string, as the texts it stands for would.
inline std::string operator+(const FieldText& a, const FieldText& b) {
    return std::string(a.View()).append(b.View());
}
inline std::string operator+(const FieldText& a, const char* b) {
    return std::string(a.View()).append(b);
}
inline std::string operator+(const char* a, const FieldText& b) {
    return std::string(a).append(b.View());
}
inline std::string operator+(const FieldText& a, const std::string& b) {
    return std::string(a.View()).append(b);
}
inline std::string operator+(const std::string& a, const FieldText& b) {
    return std::string(a).append(b.View());
}

inline std::ostream& operator<<(std::ostream& out, const FieldText& text) {
    return out << text.View();
}

#endif  // HITMAPPER_BREAKPOINTS_FIELD_TEXT_H_
