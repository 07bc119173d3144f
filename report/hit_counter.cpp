#include "report/hit_counter.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "breakpoints/tracepoint.h"
#include "text/cp932.h"

namespace report {
namespace {

// Keys of the messages that count only in a UTF-8 log: the run's slot + 1 above the number.
constexpr std::uint64_t kOwnRunKey = 0;
constexpr std::uint64_t kMoreRunsKey = 0xFFFFFFFFu;  // a run past those named one by one

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

const char* LogEncodingName(LogEncoding encoding) {
    switch (encoding) {
        case LogEncoding::kUtf8Bom:
            return "UTF-8 with byte-order mark";
        case LogEncoding::kUtf16Le:
            return "UTF-16 LE";
        case LogEncoding::kUtf16Be:
            return "UTF-16 BE";
        case LogEncoding::kCp932:
            return "code page 932";
        default:
            return "UTF-8";
    }
}

HitCounter::HitCounter(std::string runId, std::uint32_t highestNumber) : m_RunId(std::move(runId)) {
    m_Counts.hits.assign(static_cast<std::size_t>(highestNumber) + 1, 0);
    if (m_RunId.size() == sizeof m_RunWord) std::memcpy(&m_RunWord, m_RunId.data(), sizeof m_RunWord);
}

bool HitCounter::IsOwnRun(std::string_view runId) const {
    // A run identifier is 8 bytes: one word to compare.
    std::uint64_t word;
    if (runId.size() != sizeof word || m_RunId.size() != sizeof word) return runId == std::string_view(m_RunId);
    std::memcpy(&word, runId.data(), sizeof word);
    return word == m_RunWord;
}

void HitCounter::BeginLog(std::string name) {
    if (m_InLog) EndLog();
    m_InLog = true;
    m_Log = LogResult();
    m_Log.name = std::move(name);
    m_Mode = Mode::kDetect;
    m_Size = 0;
    m_Next = 0;
    m_TrailAtStart = false;
    m_AnyByte = false;
    m_LastByte = 0;
    m_OddByte = -1;
    m_Utf8 = text::Utf8Validator();
    m_Utf8Only.clear();
}

void HitCounter::Feed(std::string_view bytes) {
    constexpr std::size_t kMostAtOnce = 1 << 16;
    while (!bytes.empty()) {
        std::size_t size = std::min(bytes.size(), kMostAtOnce);
        std::memcpy(Space(size), bytes.data(), size);
        Commit(size);
        bytes.remove_prefix(size);
    }
}

char* HitCounter::Space(std::size_t size) {
    assert(m_InLog);
    MakeRoom(size);
    return m_Buffer.get() + m_Size;
}

void HitCounter::MakeRoom(std::size_t size) {
    if (m_Next > 0) {
        // What lies before m_Next is passed over; only a message begun there is kept.
        if (m_Mode == Mode::kBytes) m_TrailAtStart = IsCp932Trail(m_Next);
        std::memmove(m_Buffer.get(), m_Buffer.get() + m_Next, m_Size - m_Next);
        m_Size -= m_Next;
        m_Next = 0;
    }
    if (m_Capacity < m_Size + size) {
        // Room for a message begun at the end of a piece too, so that pieces of one size never
        // make the buffer grow again.
        std::size_t capacity = std::max(m_Capacity * 2, m_Size + size + kLongestTracepointMessage);
        std::unique_ptr<char[]> buffer(new char[capacity]);
        if (m_Size > 0) std::memcpy(buffer.get(), m_Buffer.get(), m_Size);
        m_Buffer = std::move(buffer);
        m_Capacity = capacity;
    }
}

void HitCounter::Commit(std::size_t got) {
    assert(m_InLog && m_Size + got <= m_Capacity);
    char* bytes = m_Buffer.get() + m_Size;
    const std::size_t before = m_Size;
    switch (m_Mode) {
        case Mode::kDetect:
            m_Size += got;
            if (m_Size >= 3) Decide();
            return;
        case Mode::kBytes:
            m_Utf8.Feed(std::string_view(bytes, got));
            m_Size += got;
            break;
        case Mode::kUtf8Bom:
            m_Size += got;
            break;
        case Mode::kUtf16Le:
        case Mode::kUtf16Be: {
            // One byte per unit, written over the bytes already read: the output never overtakes.
            const bool bigEndian = m_Mode == Mode::kUtf16Be;
            char* out = bytes;
            for (std::size_t i = 0; i < got; ++i) {
                auto byte = static_cast<unsigned char>(bytes[i]);
                if (m_OddByte < 0) {
                    m_OddByte = byte;
                    continue;
                }
                unsigned unit = bigEndian ? (static_cast<unsigned>(m_OddByte) << 8) | byte
                                          : (static_cast<unsigned>(byte) << 8) | static_cast<unsigned>(m_OddByte);
                m_OddByte = -1;
                *out++ = static_cast<char>(unit < 0x80 ? unit : 0x80);
            }
            m_Size = static_cast<std::size_t>(out - m_Buffer.get());
            break;
        }
    }
    if (m_Size > before) {
        m_AnyByte = true;
        m_LastByte = m_Buffer[m_Size - 1];
    }
    Scan(false);
}

void HitCounter::Decide() {
    auto startsWith = [&](std::string_view mark) {
        return m_Size >= mark.size() && std::string_view(m_Buffer.get(), mark.size()) == mark;
    };
    std::size_t markSize = 0;
    if (startsWith("\xEF\xBB\xBF")) {
        m_Mode = Mode::kUtf8Bom;
        m_Log.encoding = LogEncoding::kUtf8Bom;
        markSize = 3;
    } else if (startsWith("\xFF\xFE")) {
        m_Mode = Mode::kUtf16Le;
        m_Log.encoding = LogEncoding::kUtf16Le;
        markSize = 2;
    } else if (startsWith("\xFE\xFF")) {
        m_Mode = Mode::kUtf16Be;
        m_Log.encoding = LogEncoding::kUtf16Be;
        markSize = 2;
    } else {
        m_Mode = Mode::kBytes;
    }
    // The bytes after the mark go through Commit as if they came now.
    // An empty log has no buffer at all.
    std::size_t rest = m_Size - markSize;
    m_Size = 0;
    if (rest > 0) {
        std::memmove(m_Buffer.get(), m_Buffer.get() + markSize, rest);
        Commit(rest);
    }
}

bool HitCounter::IsCp932Trail(std::size_t pos) const {
    // A byte is a second byte when the run of lead-byte values before it, counted back to a byte
    // that cannot lead, is odd: each lead takes the next byte.
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_Buffer.get());
    std::size_t leads = 0;
    while (leads < pos && text::IsLeadByte932(bytes[pos - 1 - leads])) ++leads;
    bool odd = leads % 2 == 1;
    return leads == pos ? m_TrailAtStart != odd : odd;
}

void HitCounter::Scan(bool final) {
    const char* bytes = m_Buffer.get();
    std::size_t pos = m_Next;
    while (pos < m_Size) {
        const void* found = std::memchr(bytes + pos, kTracepointPrefix[0], m_Size - pos);
        if (found == nullptr) {
            pos = m_Size;
            break;
        }
        const std::size_t start = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
        const std::string_view rest(bytes + start, m_Size - start);
        TracepointMessageParts parts;
        MessageScan scan = ScanTracepointMessage(rest, parts);
        if (scan == MessageScan::kIncomplete) {
            if (!final) {
                m_Next = start;  // decided by the next bytes
                return;
            }
            // The log ends inside it: a number that runs into the end may have lost digits.
            if (FindTracepointMessage(rest, 0, parts) == 0) m_Log.cutMessage = std::string(rest);
            pos = m_Size;
            break;
        }
        if (scan == MessageScan::kMessage) {
            Found(parts.runId, parts.number, m_Mode != Mode::kBytes || !IsCp932Trail(start));
            pos = start + parts.length;
        } else {
            pos = start + 1;
        }
    }
    m_Next = pos;
}

void HitCounter::Found(std::string_view runId, std::uint32_t number, bool cp932Too) {
    if (cp932Too) {
        Add(runId, number, 1);
        return;
    }
    // Read as code page 932 its 'H' is part of a character: it counts only if the log is UTF-8.
    std::uint64_t key = kOwnRunKey;
    if (!IsOwnRun(runId)) {
        std::size_t slot = ForeignSlot(runId);
        key = slot == kNoSlot ? kMoreRunsKey : slot + 1;
    }
    ++m_Utf8Only[(key << 32) | number];
}

std::size_t HitCounter::ForeignSlot(std::string_view runId) {
    std::vector<ForeignRun>& runs = m_Counts.foreignRuns;
    auto same = [&](std::size_t slot) {
        return std::string_view(m_ForeignKeys[slot].data(), m_ForeignKeys[slot].size()) == runId;
    };
    // Lines of one run tend to come together.
    if (m_LastForeign < runs.size() && same(m_LastForeign)) return m_LastForeign;
    std::size_t slot = 0;
    while (slot < runs.size() && !same(slot)) ++slot;
    if (slot == runs.size()) {
        if (runs.size() == kMostForeignRuns) return kNoSlot;
        runs.push_back({std::string(runId), 0});
        std::array<char, 8> key{};
        std::copy(runId.begin(), runId.end(), key.begin());
        m_ForeignKeys.push_back(key);
    }
    m_LastForeign = slot;
    return slot;
}

void HitCounter::Add(std::string_view runId, std::uint32_t number, std::uint64_t count) {
    if (IsOwnRun(runId)) {
        if (number < m_Counts.hits.size()) {
            m_Counts.hits[number] += count;
        } else {
            m_Counts.beyond += count;
        }
        m_Log.messages += count;
        return;
    }
    m_Log.foreign += count;
    std::size_t slot = ForeignSlot(runId);
    if (slot == kNoSlot) {
        m_Counts.moreForeignMessages += count;
    } else {
        m_Counts.foreignRuns[slot].messages += count;
    }
}

void HitCounter::EndLog() {
    if (!m_InLog) return;
    if (m_Mode == Mode::kDetect) Decide();
    Scan(true);
    m_Log.cut = m_AnyByte && !IsLineEnd(m_LastByte);
    if (m_Mode == Mode::kBytes) {
        bool utf8 = m_Utf8.Valid();
        m_Log.encoding = utf8 ? LogEncoding::kUtf8 : LogEncoding::kCp932;
        if (utf8) {
            for (const auto& [key, count] : m_Utf8Only) {
                std::uint64_t slot = key >> 32;
                auto number = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
                if (slot == kOwnRunKey) {
                    Add(m_RunId, number, count);
                } else if (slot == kMoreRunsKey) {
                    m_Log.foreign += count;
                    m_Counts.moreForeignMessages += count;
                } else {
                    m_Log.foreign += count;
                    m_Counts.foreignRuns[slot - 1].messages += count;
                }
            }
        }
    }
    // A run met only where code page 932 reading hid it has no messages.
    for (std::size_t slot = m_Counts.foreignRuns.size(); slot-- > 0;) {
        if (m_Counts.foreignRuns[slot].messages == 0) {
            m_Counts.foreignRuns.erase(m_Counts.foreignRuns.begin() + static_cast<std::ptrdiff_t>(slot));
            m_ForeignKeys.erase(m_ForeignKeys.begin() + static_cast<std::ptrdiff_t>(slot));
        }
    }
    m_LastForeign = 0;
    m_Utf8Only.clear();
    m_Counts.logs.push_back(std::move(m_Log));
    m_InLog = false;
}

}  // namespace report
