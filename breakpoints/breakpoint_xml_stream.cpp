#include "breakpoints/breakpoint_xml_stream.h"

#include <cstring>
#include <utility>

namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

}  // namespace

bool BreakpointXMLStream::Feed(std::string_view bytes) {
    if (m_Failed) return false;
    if (m_RootDone) return true;  // what follows the root is passed over
    m_Buffer.append(bytes);
    if (!Parse()) {
        m_Failed = true;
        m_Buffer = std::string();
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
    static constexpr std::string_view kEnd = "</Breakpoint>";
    // An end tag cut in two by the pieces starts in the last piece's tail and ends in this one.
    std::string joint = m_Tail;
    joint.append(bytes.substr(0, std::min(bytes.size(), kEnd.size() - 1)));
    for (std::size_t at = joint.find(kEnd); at != std::string::npos; at = joint.find(kEnd, at + 1)) {
        if (at < m_Tail.size()) ++m_Count;
    }
    for (std::size_t at = bytes.find(kEnd); at != std::string_view::npos; at = bytes.find(kEnd, at + 1)) ++m_Count;
    m_Tail += bytes;
    if (m_Tail.size() > kEnd.size() - 1) m_Tail.erase(0, m_Tail.size() - (kEnd.size() - 1));
}

// Keeps only what an open element still needs: its raw bytes when its text is taken whole.
void BreakpointXMLStream::Compact() {
    std::size_t keep = m_Pos;
    for (const Open& open : m_Stack) {
        if (open.role == Role::kLeaf) keep = std::min(keep, open.start);
        if (open.role == Role::kUnknown) keep = std::min(keep, open.start);
    }
    if (keep < (1u << 16) && keep * 2 < m_Buffer.size()) return;  // not worth moving yet
    m_Buffer.erase(0, keep);
    m_Pos -= keep;
    for (Open& open : m_Stack) {
        open.start = open.start >= keep ? open.start - keep : 0;
        open.contentStart = open.contentStart >= keep ? open.contentStart - keep : 0;
    }
}

bool BreakpointXMLStream::Parse() {
    const char* data = m_Buffer.data();
    const std::size_t size = m_Buffer.size();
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
    while (!m_RootDone) {
        const void* found = std::memchr(data + m_Pos, '<', size - m_Pos);
        if (found == nullptr) {
            m_Pos = size;
            return true;
        }
        std::size_t open = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        const void* closeFound = std::memchr(data + open + 1, '>', size - open - 1);
        if (closeFound == nullptr) {
            m_Pos = open;  // the tag goes on in the next piece
            return true;
        }
        std::size_t close = static_cast<std::size_t>(static_cast<const char*>(closeFound) - data);
        if (std::memchr(data + open + 1, '<', close - open - 1) != nullptr) return false;
        std::size_t nameStart = open + 1;
        bool end = data[nameStart] == '/';
        if (end) ++nameStart;
        std::size_t nameEnd = nameStart;
        while (nameEnd < close && IsNameChar(data[nameEnd])) ++nameEnd;
        std::string_view name(data + nameStart, nameEnd - nameStart);
        if (name.empty()) return false;  // comments, declarations, stray characters
        bool selfClosing = data[close - 1] == '/';
        if (end) {
            if (nameEnd != close) return false;  // only </name> is taken
            if (!EndTag(name, open, close + 1)) return false;
        } else {
            char after = data[nameEnd];
            if (after != '>' && after != ' ' && !(after == '/' && nameEnd + 1 == close)) return false;
            if (!StartTag(name, open, close + 1, selfClosing)) return false;
        }
        m_Pos = close + 1;
    }
    return true;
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
            int index = KnownElementIndex(group, name);
            if (index < 0) {
                if (selfClosing) {
                    m_List.back().Kept.push_back(
                        {group, static_cast<std::int8_t>(lastKnown), std::string(m_Buffer, start, end - start)});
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
                m_Stack.push_back({Role::kLeaf, group, index, start, end, Push(name)});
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
    if (name != std::string_view(m_Names).substr(top.nameStart)) return false;
    m_Stack.pop_back();
    m_Names.resize(top.nameStart);
    switch (top.role) {
        case Role::kRoot:
            m_RootDone = true;
            break;
        case Role::kBreakpoint:
            ++m_Complete;
            break;
        case Role::kLeaf:
            KnownField(m_List.back(), top.group, top.index)
                ->assign(m_Buffer, top.contentStart, start - top.contentStart);
            break;
        case Role::kUnknown:
            m_List.back().Kept.push_back(
                {top.group, static_cast<std::int8_t>(top.index), std::string(m_Buffer, top.start, end - top.start)});
            break;
        default:
            break;
    }
    return true;
}
