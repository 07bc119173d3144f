// Counts the hits of a run's tracepoints in saved Debug-pane logs, fed piece by piece: memory stays
// the same however long a log is. Every message of the run counts, wherever it stands on its line;
// messages of other runs are counted per run and kept apart.
#ifndef HITMAPPER_REPORT_HIT_COUNTER_H_
#define HITMAPPER_REPORT_HIT_COUNTER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/utf8.h"

namespace report {

enum class LogEncoding {
    kUtf8,     // no byte-order mark, valid UTF-8 (plain ASCII included)
    kUtf8Bom,  // UTF-8 after a byte-order mark
    kUtf16Le,  // UTF-16 after the mark FF FE
    kUtf16Be,  // UTF-16 after the mark FE FF
    kCp932,    // no mark and not valid UTF-8
};

// English name of an encoding, for the summary and the JSON ("UTF-8", "UTF-16 LE", ...).
const char* LogEncodingName(LogEncoding encoding);

struct LogResult {
    std::string name;
    LogEncoding encoding = LogEncoding::kUtf8;
    std::uint64_t messages = 0;  // of the run, counted
    std::uint64_t foreign = 0;   // of other runs
    // The last line has no line end: the log was cut off. A message whose number runs into the
    // cut may have lost digits and is not counted; cutMessage holds it as far as it goes.
    bool cut = false;
    std::string cutMessage;
};

struct ForeignRun {
    std::string runId;
    std::uint64_t messages = 0;
};

struct HitCounts {
    std::vector<std::uint64_t> hits;  // by tracepoint number; [0] is unused
    std::uint64_t beyond = 0;         // messages of the run numbered past the highest tracepoint
    // Other runs, in order of first appearance; past kMostForeignRuns the rest only counts together.
    std::vector<ForeignRun> foreignRuns;
    std::uint64_t moreForeignMessages = 0;
    std::vector<LogResult> logs;
};

class HitCounter {
  public:
    static constexpr std::size_t kMostForeignRuns = 64;

    // runId: the run whose messages count; highestNumber: its highest tracepoint number.
    HitCounter(std::string runId, std::uint32_t highestNumber);
    HitCounter(const HitCounter&) = delete;
    HitCounter& operator=(const HitCounter&) = delete;

    // Starts a log; its first bytes tell its encoding. A log started before is ended first.
    void BeginLog(std::string name);
    // The log's next bytes, in pieces of any size.
    void Feed(std::string_view bytes);
    // The same without a copy: the next bytes are read into Space(size), then Commit(got) with the
    // number of bytes put there (at most size).
    char* Space(std::size_t size);
    void Commit(std::size_t got);
    // Ends the log: settles its encoding and a cut last line.
    void EndLog();

    // What has been counted in the logs ended so far.
    const HitCounts& Counts() const { return m_Counts; }

  private:
    enum class Mode { kDetect, kBytes, kUtf8Bom, kUtf16Le, kUtf16Be };

    // Scans m_Buffer from m_Next; final: the log ends with the bytes there.
    void Scan(bool final);
    void Found(std::string_view runId, std::uint32_t number, bool cp932Too);
    void Add(std::string_view runId, std::uint32_t number, std::uint64_t count);
    // The run's place in m_Counts.foreignRuns, made when new; kNoSlot past kMostForeignRuns.
    std::size_t ForeignSlot(std::string_view runId);
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    // Whether the byte at pos is the second byte of a code page 932 character.
    bool IsCp932Trail(std::size_t pos) const;
    // Keeps the bytes from keep on, moved to the front, with room for size more.
    void MakeRoom(std::size_t size);
    void Decide();

    bool IsOwnRun(std::string_view runId) const;

    std::string m_RunId;
    std::uint64_t m_RunWord = 0;  // its 8 bytes
    HitCounts m_Counts;
    bool m_InLog = false;
    LogResult m_Log;
    Mode m_Mode = Mode::kDetect;

    // The log's bytes not yet passed over: in a UTF-16 log one byte per unit (its value below
    // 0x80, 0x80 for any other), so that every mode scans bytes.
    std::unique_ptr<char[]> m_Buffer;
    std::size_t m_Capacity = 0;
    std::size_t m_Size = 0;
    std::size_t m_Next = 0;       // where the scan goes on
    bool m_TrailAtStart = false;  // the buffer's first byte is a code page 932 second byte
    bool m_AnyByte = false;       // the log has bytes after its mark
    char m_LastByte = 0;
    int m_OddByte = -1;  // a UTF-16 log's byte waiting for its pair

    // UTF-8 validity of a log without mark, byte by byte across pieces.
    text::Utf8Validator m_Utf8;
    // Messages of a log without mark that count only if it is UTF-8: their 'H' would be the second
    // byte of a code page 932 character. Keyed by run slot and number.
    std::unordered_map<std::uint64_t, std::uint64_t> m_Utf8Only;
    std::vector<std::array<char, 8>> m_ForeignKeys;  // run identifiers of m_Counts.foreignRuns
    std::size_t m_LastForeign = 0;
};

}  // namespace report

#endif  // HITMAPPER_REPORT_HIT_COUNTER_H_
