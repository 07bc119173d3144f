#include "breakpoints/breakpoint_xml_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

struct NameChars {
    bool is[256] = {};
    NameChars() {
        for (int c = 0; c < 256; ++c) {
            is[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == ':';
        }
    }
};
const NameChars kNameChars;

bool IsNameChar(char c) {
    return kNameChars.is[static_cast<unsigned char>(c)];
}

// The first of two bytes from p on, or end. Texts between tags are mostly short: a plain loop
// beats a library call per tag, and the library takes over for long ones.
const char* FindByte(const char* p, const char* end, char first, char second) {
    for (const char* stop = end - p > 32 ? p + 32 : end; p != stop; ++p) {
        if (*p == first || *p == second) return p;
    }
    if (p == end) return end;
    const void* a = std::memchr(p, first, static_cast<std::size_t>(end - p));
    const char* limit = a == nullptr ? end : static_cast<const char*>(a);
    const void* b = first == second ? nullptr : std::memchr(p, second, static_cast<std::size_t>(limit - p));
    return b == nullptr ? limit : static_cast<const char*>(b);
}

}  // namespace

bool BreakpointXMLStream::Feed(std::string_view bytes) {
    if (m_Failed) return false;
    if (m_RootDone) return true;  // what follows the root is passed over
    if (!bytes.empty()) std::memcpy(Space(bytes.size()), bytes.data(), bytes.size());
    return Commit(bytes.size());
}

char* BreakpointXMLStream::Space(std::size_t size) {
    if (m_Capacity - m_Size < size) {
        std::size_t capacity = std::max(m_Size + size, m_Capacity + m_Capacity / 2);
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (m_Size != 0) std::memcpy(bigger.get(), m_Buffer.get(), m_Size);
        m_Buffer = std::move(bigger);
        m_Capacity = capacity;
    }
    return m_Buffer.get() + m_Size;
}

bool BreakpointXMLStream::Commit(std::size_t got) {
    if (m_Failed) return false;
    if (m_RootDone) return true;  // what follows the root is passed over
    m_Size += got;
    if (!Parse()) {
        m_Failed = true;
        m_Buffer.reset();
        m_Size = m_Capacity = 0;
        m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(m_Initial), m_List.end());
        return false;
    }
    Compact();
    return true;
}

bool BreakpointXMLStream::Finish() {
    if (m_Failed) return false;
    if (!m_RootDone || m_List.size() != m_Initial + m_Complete) {
        m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(m_Initial), m_List.end());
        return false;
    }
    return true;
}

void BreakpointCounter::Feed(std::string_view bytes) {
    // An end tag cut in two by the pieces starts in the last piece's tail and ends in this one.
    std::string joint = m_Tail;
    joint.append(bytes.substr(0, std::min(bytes.size(), kEnd.size() - 1)));
    for (std::size_t at = joint.find(kEnd); at != std::string::npos; at = joint.find(kEnd, at + 1)) {
        if (at < m_Tail.size()) ++m_Count;
    }
    // A skipping search (Horspool's): '<' stands every few bytes, so a search that stops at each one
    // is slow; this one mostly moves on by the tag's length.
    static const std::array<std::uint8_t, 256> kSkip = [] {
        std::array<std::uint8_t, 256> skip;
        skip.fill(static_cast<std::uint8_t>(kEnd.size()));
        for (std::size_t i = 0; i + 1 < kEnd.size(); ++i) {
            skip[static_cast<unsigned char>(kEnd[i])] = static_cast<std::uint8_t>(kEnd.size() - 1 - i);
        }
        return skip;
    }();
    const std::size_t last = kEnd.size() - 1;
    for (std::size_t at = 0; at + kEnd.size() <= bytes.size();) {
        char tail = bytes[at + last];
        if (tail == '>' && std::memcmp(bytes.data() + at, kEnd.data(), last) == 0) ++m_Count;
        at += kSkip[static_cast<unsigned char>(tail)];
    }
    m_Tail += bytes.substr(bytes.size() - std::min(bytes.size(), kEnd.size() - 1));
    if (m_Tail.size() > kEnd.size() - 1) m_Tail.erase(0, m_Tail.size() - (kEnd.size() - 1));
}

// Keeps only what an open element still needs: its raw bytes when its text is taken whole.
void BreakpointXMLStream::Compact() {
    std::size_t keep = m_Pos;
    for (const Open& open : m_Stack) {
        if (open.role == Role::kLeaf) keep = std::min(keep, open.start);
        if (open.role == Role::kUnknown) keep = std::min(keep, open.start);
    }
    if (keep < (1u << 16) && keep * 2 < m_Size) return;  // not worth moving yet
    std::memmove(m_Buffer.get(), m_Buffer.get() + keep, m_Size - keep);
    m_Size -= keep;
    m_Pos -= keep;
    for (Open& open : m_Stack) {
        open.start = open.start >= keep ? open.start - keep : 0;
        open.contentStart = open.contentStart >= keep ? open.contentStart - keep : 0;
    }
}

bool BreakpointXMLStream::Parse() {
    const char* data = m_Buffer.get();
    const std::size_t size = m_Size;
    if (m_InDeclaration) {
        // Everything up to the first '>' is the declaration (and a byte-order mark before it).
        const void* close = std::memchr(data + m_Pos, '>', size - m_Pos);
        if (close == nullptr) {
            m_Pos = size;
            return true;
        }
        m_Pos = static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        m_InDeclaration = false;
    }
    const char* const end = data + size;
    while (!m_RootDone) {
        const char* at = FindByte(data + m_Pos, end, '<', '<');
        if (at == end) {
            m_Pos = size;
            return true;
        }
        std::size_t open = static_cast<std::size_t>(at - data);
        // The tag ends at the next '>'; a '<' before it means this is no file the stream can take
        // (the exact reader decides what it holds).
        const char* close = FindByte(at + 1, end, '>', '<');
        if (close == end) {
            m_Pos = open;  // the tag goes on in the next piece
            return true;
        }
        if (*close == '<') return false;
        const char* nameStart = at + 1;
        bool endTag = *nameStart == '/';
        if (endTag) ++nameStart;
        std::size_t closeAt = static_cast<std::size_t>(close - data);
        if (endTag) {
            // Only </name> is taken, and only the open element's name: comparing all of it with
            // that name also rules out any other byte.
            std::string_view name(nameStart, static_cast<std::size_t>(close - nameStart));
            if (!EndTag(name, open, closeAt + 1)) return false;
        } else {
            const char* nameEnd = nameStart;
            while (nameEnd != close && IsNameChar(*nameEnd)) ++nameEnd;
            std::string_view name(nameStart, static_cast<std::size_t>(nameEnd - nameStart));
            if (name.empty()) return false;  // comments, declarations, stray characters
            bool selfClosing = close[-1] == '/';
            char after = *nameEnd;
            if (after != '>' && after != ' ' && !(after == '/' && nameEnd + 1 == close)) return false;
            if (!StartTag(name, open, closeAt + 1, selfClosing)) return false;
        }
        m_Pos = closeAt + 1;
    }
    return true;
}

void BreakpointXMLStream::Keep(KeptElement::Group group, int after, std::string_view text) {
    std::vector<KeptElement>& kept = m_List.back().Kept;
    if (kept.empty()) kept.reserve(4);
    std::size_t slot = static_cast<std::size_t>(after + 1);
    if (slot >= kMostKnownElements) {
        kept.push_back({group, static_cast<std::int8_t>(after), FieldText(text)});
        return;
    }
    // An element that stands the same in every breakpoint (<IsTemporary>0</IsTemporary>) is shared.
    FieldText& previous = m_PreviousKept[static_cast<std::size_t>(group)][slot];
    if (previous != text) previous = text;
    kept.push_back({group, static_cast<std::int8_t>(after), previous});
}

std::size_t BreakpointXMLStream::Push(std::string_view name) {
    std::size_t at = m_Names.size();
    m_Names.append(name);
    return at;
}

bool BreakpointXMLStream::StartTag(std::string_view name, std::size_t start, std::size_t end, bool selfClosing) {
    using Group = KeptElement::Group;
    if (m_Stack.empty()) {
        if (!selfClosing) m_Stack.push_back({Role::kRoot, Group::kBreakpoint, -1, start, end, Push(name)});
        return true;
    }
    Open& top = m_Stack.back();
    switch (top.role) {
        case Role::kRoot:
            if (!selfClosing) m_Stack.push_back({Role::kCollection, Group::kBreakpoint, -1, start, end, Push(name)});
            return true;
        case Role::kCollection:
            if (!selfClosing) {
                // Filled where it stands in the list: a record is never moved.
                m_List.emplace_back();
                m_LastKnown[static_cast<int>(Group::kBreakpoint)] = -1;
                m_Stack.push_back({Role::kBreakpoint, Group::kBreakpoint, -1, start, end, Push(name)});
            }
            return true;
        case Role::kBreakpoint:
        case Role::kGroup: {
            Group group = top.role == Role::kBreakpoint ? Group::kBreakpoint : top.group;
            int& lastKnown = m_LastKnown[static_cast<int>(group)];
            // Elements mostly come in the writer's order: the one after the last is tried first.
            const std::vector<KnownElement>& known = *m_Known[static_cast<std::size_t>(group)];
            std::size_t next = static_cast<std::size_t>(lastKnown + 1);
            int index = next < known.size() && known[next].name == name ? static_cast<int>(next)
                                                                        : KnownElementIndex(group, name);
            if (index < 0) {
                if (selfClosing) {
                    Keep(group, lastKnown, std::string_view(m_Buffer.get() + start, end - start));
                } else {
                    m_Stack.push_back({Role::kUnknown, group, lastKnown, start, end, Push(name)});
                }
                return true;
            }
            lastKnown = index;
            if (selfClosing) return true;  // a field that closes itself sets nothing
            Group inner = InnerGroup(group, index);
            if (inner != group) {
                m_LastKnown[static_cast<int>(inner)] = -1;
                m_Stack.push_back({Role::kGroup, inner, -1, start, end, Push(name)});
            } else {
                // A field's name is its known element's: nothing to keep for its end tag.
                m_Stack.push_back({Role::kLeaf, group, index, start, end, kNoName});
            }
            return true;
        }
        case Role::kLeaf:
        case Role::kUnknown:
        case Role::kInner:
            if (!selfClosing) m_Stack.push_back({Role::kInner, top.group, -1, start, end, Push(name)});
            return true;
    }
    return false;
}

bool BreakpointXMLStream::EndTag(std::string_view name, std::size_t start, std::size_t end) {
    if (m_Stack.empty()) return false;
    Open top = m_Stack.back();
    if (top.nameStart == kNoName) {
        if (name != (*m_Known[static_cast<std::size_t>(top.group)])[static_cast<std::size_t>(top.index)].name)
            return false;
    } else {
        if (name != std::string_view(m_Names).substr(top.nameStart)) return false;
        m_Names.resize(top.nameStart);
    }
    m_Stack.pop_back();
    switch (top.role) {
        case Role::kRoot:
            m_RootDone = true;
            break;
        case Role::kBreakpoint:
            ++m_Complete;
            break;
        case Role::kLeaf: {
            std::string_view text(m_Buffer.get() + top.contentStart, start - top.contentStart);
            FieldText& field = *KnownField(m_List.back(), top.group, top.index);
            if (text.size() <= FieldText::kInlineSize || static_cast<std::size_t>(top.index) >= kMostKnownElements) {
                field = text;
                break;
            }
            FieldText& previous = m_Previous[static_cast<std::size_t>(top.group)][static_cast<std::size_t>(top.index)];
            if (previous != text) previous = text;
            field = previous;
            break;
        }
        case Role::kUnknown:
            Keep(top.group, top.index, std::string_view(m_Buffer.get() + top.start, end - top.start));
            break;
        default:
            break;
    }
    return true;
}
