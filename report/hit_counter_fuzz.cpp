// libFuzzer target for the Debug-pane reader: logs fed in pieces of any size must be counted as a
// plain reading of each whole log does, decoded at once. The input: a byte for the highest tracepoint
// number, a byte that chooses the pieces, a byte that chooses an encoding the logs are put into, and
// then the logs, parted by "\xFF\xFFLOG".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "report/hit_counter.h"

namespace {

// Has the form MessageAt accepts, eight lower-case hex digits; otherwise no message could count as
// the run's own.
constexpr char kOwnRun[] = "1f3a9c02";
// FF occurs in no well-formed UTF-8, so a break cannot fall inside such a log.
constexpr std::string_view kLogBreak = "\xFF\xFFLOG";

// What one log should yield, field by field as in report::LogResult but without the name, which is
// not compared.
struct PlainLog {
    report::LogEncoding encoding = report::LogEncoding::kUtf8;
    std::uint64_t messages = 0;
    std::uint64_t foreign = 0;
    bool cut = false;
    std::string cutMessage;
};

// Totals over all logs. The map keeps every other run without a limit, unlike HitCounter, which
// names at most kMostForeignRuns.
struct PlainCounts {
    std::vector<std::uint64_t> hits;
    std::uint64_t beyond = 0;
    std::map<std::string, std::uint64_t> foreign;
    std::vector<PlainLog> logs;
};

// Well-formed UTF-8 as the standard's table of byte sequences has it.
bool WellFormedUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c == 0xE0) {
            // E0 and ED are tested before the range E1 to EF, which contains ED and would accept
            // surrogates.
            more = 2, low = 0xA0;
        } else if (c == 0xED) {
            more = 2, high = 0x9F;
        } else if (c >= 0xE1 && c <= 0xEF) {
            more = 2;
        } else if (c == 0xF0) {
            more = 3, low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            more = 3;
        } else if (c == 0xF4) {
            more = 3, high = 0x8F;
        } else {
            return false;
        }
        ++i;
        for (int k = 0; k < more; ++k, ++i) {
            if (i >= text.size()) return false;
            auto next = static_cast<unsigned char>(text[i]);
            if (next < low || next > high) return false;
            // Only the first byte after the lead has a narrowed range.
            low = 0x80, high = 0xBF;
        }
    }
    return true;
}

bool IsLead932(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A byte that can follow a lead byte; any other stands alone after it, a line end included.
bool IsTrail932(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The log's characters, each ASCII one as itself and any other as '\x80'; the cut message is read
// from the raw characters, a code page 932 second byte included.
void Decode(std::string_view log, PlainLog& result, std::string& characters, std::string& raw) {
    // A log shorter than the mark compares unequal, since substr stops at its end.
    auto startsWith = [&](std::string_view mark) { return log.substr(0, mark.size()) == mark; };
    if (startsWith("\xEF\xBB\xBF")) {
        result.encoding = report::LogEncoding::kUtf8Bom;
        characters = raw = std::string(log.substr(3));
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const bool big = log[0] == '\xFE';
        result.encoding = big ? report::LogEncoding::kUtf16Be : report::LogEncoding::kUtf16Le;
        // Starts after the two-byte mark; a last byte without its pair is dropped.
        for (std::size_t i = 2; i + 1 < log.size(); i += 2) {
            auto a = static_cast<unsigned char>(log[i]), b = static_cast<unsigned char>(log[i + 1]);
            unsigned unit = big ? (a << 8 | b) : (b << 8 | a);
            // One output character per unit, so a surrogate pair gives two '\x80'.
            characters += unit < 0x80 ? static_cast<char>(unit) : '\x80';
        }
        raw = characters;
    } else if (WellFormedUtf8(log)) {
        result.encoding = report::LogEncoding::kUtf8;
        characters = raw = std::string(log);
    } else {
        result.encoding = report::LogEncoding::kCp932;
        raw = std::string(log);
        // A lead takes the byte after it only if that is a valid trail. 95 48 becomes one '\x80'
        // and its 'H' can begin no message, while 95 0A keeps the line feed.
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (IsLead932(static_cast<unsigned char>(log[i])) && i + 1 < log.size() &&
                IsTrail932(static_cast<unsigned char>(log[i + 1]))) {
                characters += '\x80';
                ++i;
            } else {
                characters += log[i];
            }
        }
    }
}

// A message at pos: its run and number, and its end; false when there is none. endOfText: the
// digits ran into the end.
bool MessageAt(const std::string& text, std::size_t pos, std::string& run, std::uint64_t& number, std::size_t& end,
               bool& endOfText) {
    static const std::string prefix = "Hitmapper ";
    // pos must not exceed the text's size, or compare throws; both calls keep to that.
    if (text.compare(pos, prefix.size(), prefix) != 0) return false;
    std::size_t at = pos + prefix.size();
    // Nine more characters are needed, eight hex digits and '#', which makes the reads below stay
    // inside the text.
    if (text.size() < at + 9) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (!IsHex(text[at + i])) return false;
    }
    run = text.substr(at, 8);
    at += 8;
    if (text[at] != '#') return false;
    std::size_t digits = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    std::size_t count = at - digits;
    // Ten digits are enough for 4294967295, and the limit keeps stoull from overflowing. Since a
    // leading zero is refused, number is at least 1.
    if (count == 0 || count > 10 || text[digits] == '0') return false;
    number = std::stoull(text.substr(digits, count));
    if (number > 0xFFFFFFFFu) return false;
    end = at;
    endOfText = at == text.size();
    return true;
}

// Reads one whole decoded log, adds its hits to the shared totals and appends its own result to
// counts.logs, so the calls must come in log order.
void CountPlainly(std::string_view log, PlainCounts& counts) {
    PlainLog result;
    std::string characters, raw;
    Decode(log, result, characters, raw);
    for (std::size_t pos = 0; pos < characters.size();) {
        std::string run;
        std::uint64_t number = 0;
        std::size_t end = 0;
        bool endOfText = false;
        // A number that touches the end may lack digits, so it is not counted here; the raw text
        // is examined for it below.
        if (!MessageAt(characters, pos, run, number, end, endOfText) || endOfText) {
            ++pos;
            continue;
        }
        if (run == kOwnRun) {
            ++result.messages;
            // hits has one place more than the highest number, so the highest itself still counts
            // as a hit and the next one goes to beyond.
            if (number < counts.hits.size()) {
                ++counts.hits[number];
            } else {
                ++counts.beyond;
            }
        } else {
            ++result.foreign;
            ++counts.foreign[run];
        }
        // Goes on right after the digits, where another message may begin at once.
        pos = end;
    }
    result.cut = !characters.empty() && characters.back() != '\n' && characters.back() != '\r';
    // The last message of the raw text, when its number runs into the end.
    std::size_t hash = raw.rfind('#');
    // The prefix has ten characters and the run eight, so a message starts 18 before its '#'. If
    // its digits reach the end, no later '#' can exist, which is why the last one suffices. For
    // "Hitmapper 1f3a9c02#12" the '#' is at 18 and the whole text becomes cutMessage.
    if (hash != std::string::npos && hash >= 18) {
        std::string run;
        std::uint64_t number = 0;
        std::size_t end = 0;
        bool endOfText = false;
        if (MessageAt(raw, hash - 18, run, number, end, endOfText) && endOfText)
            result.cutMessage = raw.substr(hash - 18);
    }
    counts.logs.push_back(result);
}

// Needs well-formed UTF-8: it reads the continuation bytes without checking that they exist. The
// caller tests this first.
std::string Utf16(std::string_view utf8, bool big, bool oddByte) {
    std::u32string points;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t point = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        // Each continuation byte adds six bits: E8 A1 A8 starts as 8, becomes 0x221 and then
        // U+8868.
        for (int k = 1; k <= more; ++k) point = point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points += point;
        i += static_cast<std::size_t>(more) + 1;
    }
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned value) {
        char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
        bytes += big ? high : low;
        bytes += big ? low : high;
    };
    for (char32_t point : points) {
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction and becomes D83D DE00.
            unit(0xD800 + ((point - 0x10000) >> 10));
            unit(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            unit(point);
        }
    }
    // Half a unit at the end, which both readers must ignore, also when they decide whether the
    // last line was cut.
    if (oddByte) bytes += 'H';
    return bytes;
}

}  // namespace

// Builds the logs, counts them once with CountPlainly and once with HitCounter in small pieces,
// and aborts on any difference so that libFuzzer reports the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint32_t highest = data[0];
    // Everything random comes from the input, so the same input repeats the same cuts. The
    // unsigned arithmetic may wrap.
    std::uint32_t pieces = data[1] * 2654435761u + 1;
    const unsigned encoding = data[2];
    std::string_view body(reinterpret_cast<const char*>(data) + 3, size - 3);

    std::vector<std::string> logs;
    // Runs at least once, so an input of just three bytes still gives one empty log, as does a
    // break at the very end.
    for (std::size_t at = 0;;) {
        std::size_t found = body.find(kLogBreak, at);
        std::string_view log = body.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at);
        // Text that is well-formed UTF-8 can be put into another encoding; anything else goes as it is.
        bool text = WellFormedUtf8(log);
        // Remainders 0 and 4 leave the text alone. The byte 0x12 is 18, whose remainder 3 means
        // big-endian, and its bit 0x10 adds the odd byte.
        switch (text ? encoding % 5 : 0) {
            case 1:
                logs.push_back("\xEF\xBB\xBF" + std::string(log));
                break;
            case 2:
            case 3:
                logs.push_back(Utf16(log, encoding % 5 == 3, (encoding & 0x10) != 0));
                break;
            default:
                // Ill-formed bytes may themselves begin with FF FE or FE FF and are then read as
                // UTF-16 by both sides.
                logs.emplace_back(log);
        }
        if (found == std::string_view::npos) break;
        at = found + kLogBreak.size();
    }

    PlainCounts plain;
    plain.hits.assign(highest + 1, 0);
    for (const std::string& log : logs) CountPlainly(log, plain);

    report::HitCounter counter(kOwnRun, highest);
    for (std::size_t i = 0; i < logs.size(); ++i) {
        counter.BeginLog("log" + std::to_string(i));  // the log before ends here
        std::string_view rest = logs[i];
        while (!rest.empty()) {
            pieces = pieces * 1103515245u + 12345u;
            // Pieces of 1 to 23 bytes, so that marks, characters and messages, which take at least
            // 20 bytes, are often split.
            std::size_t piece = std::min<std::size_t>(rest.size(), (pieces >> 16) % 23 + 1);
            if (pieces & 0x8000) {
                counter.Feed(rest.substr(0, piece));
            } else {
                // Room for more than comes, as a read that comes back short.
                std::copy(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(piece), counter.Space(piece + 7));
                counter.Commit(piece);
            }
            rest.remove_prefix(piece);
        }
    }
    // No BeginLog follows the last log, so its result reaches Counts only through this call.
    counter.EndLog();

    const report::HitCounts& counts = counter.Counts();
    if (counts.hits != plain.hits || counts.beyond != plain.beyond) std::abort();
    if (counts.logs.size() != plain.logs.size()) std::abort();
    for (std::size_t i = 0; i < plain.logs.size(); ++i) {
        const report::LogResult& got = counts.logs[i];
        const PlainLog& want = plain.logs[i];
        if (got.encoding != want.encoding || got.messages != want.messages || got.foreign != want.foreign ||
            got.cut != want.cut || got.cutMessage != want.cutMessage) {
            std::abort();
        }
    }
    std::uint64_t foreign = counts.moreForeignMessages;
    std::map<std::string, std::uint64_t> named;
    for (const report::ForeignRun& run : counts.foreignRuns) {
        // A run listed without messages is an error, and so is one listed twice, for which emplace
        // returns false.
        if (run.messages == 0 || !named.emplace(run.runId, run.messages).second) std::abort();
        foreign += run.messages;
    }
    std::uint64_t plainForeign = 0;
    for (const auto& [run, messages] : plain.foreign) plainForeign += messages;
    // The sum must agree however many runs there are, since messages of unnamed runs are included
    // in it.
    if (foreign != plainForeign) std::abort();
    // With more runs than the limit, the counter keeps some only as a sum, so the comparison run
    // by run is left out.
    if (plain.foreign.size() <= report::HitCounter::kMostForeignRuns && named != plain.foreign) std::abort();
    return 0;
}
