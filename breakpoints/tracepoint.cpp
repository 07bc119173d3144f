/*
 * Makes run identifiers and tracepoint messages, finds the messages again in text, and stores them
 * in breakpoint records. An identifier comes from a seed drawn once per process and an atomic
 * counter, the only state kept here. TracepointMessage builds the text that Scan takes apart, so
 * the two must agree on the format. MakeTracepoint puts a message into the record's Kept list and
 * TracepointTextOf reads it from there. WritingRunOf separately reads the run named at the end of
 * a file.
 */
#include "breakpoints/tracepoint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "breakpoints/element_text.h"
#include "text/escape.h"

namespace {

constexpr std::string_view kTracepointText = "TracepointText";
constexpr std::string_view kTracepointTargetType = "TracepointTargetType";
constexpr char kHexDigits[] = "0123456789abcdef";

// A bijection of 32-bit values that spreads every input bit over the output.
std::uint32_t Mix32(std::uint32_t x) {
    // Each step can be undone: a xor with the value's own right shift, and a multiplication by an
    // odd constant modulo 2^32. An even multiplier would map two inputs to one output, and run
    // identifiers could then repeat.
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// The 64-bit counterpart of Mix32, used only to stir the sources of the seed together.
std::uint64_t Mix64(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    x ^= x >> 31;
    return x;
}

// Chosen once per process: the system's random source, both clocks, and a stack address (which
// differs from process to process where addresses are randomised).
std::uint32_t ProcessSeed() {
    // The initialiser of a local static runs once even when several threads arrive together, so
    // every identifier of the process counts from the same seed.
    static const std::uint32_t seed = [] {
        std::random_device device;
        std::uint64_t mixed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        mixed ^= Mix64(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
        // The added 1, and the 2 below, keep equal readings from cancelling: if both clocks gave
        // the same count, the xor of two equal mixes would be 0.
        mixed ^= Mix64(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) + 1);
        mixed ^= Mix64(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&mixed)) + 2);
        return static_cast<std::uint32_t>(Mix64(mixed) >> 32);
    }();
    return seed;
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// endsNumber: the end of text ends a number, as in a whole text.
MessageScan Scan(std::string_view text, TracepointMessageParts& parts, bool endsNumber) {
    // A prefix of another length stops the build here, before the fixed-size copies below could
    // compare the wrong bytes.
    static_assert(kTracepointPrefix.size() == 10, "the prefix is compared as 8 and 2 bytes");
    if (text.size() >= kTracepointPrefix.size()) {
        // Both words at once: a log holds millions of messages.
        std::uint64_t head, prefixHead;
        std::uint16_t tail, prefixTail;
        // memcpy reads the words from any address, aligned or not. Both sides are loaded alike, so
        // the comparison doesn't depend on byte order.
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&prefixHead, kTracepointPrefix.data(), 8);
        std::memcpy(&tail, text.data() + 8, 2);
        std::memcpy(&prefixTail, kTracepointPrefix.data() + 8, 2);
        if (head != prefixHead || tail != prefixTail) return MessageScan::kNotMessage;
    } else if (text != kTracepointPrefix.substr(0, text.size())) {
        return MessageScan::kNotMessage;
    }
    // When text is shorter than the prefix, pos is already past its end and the loop's first check
    // decides: "Hitma" is kIncomplete while more may follow, but kNotMessage as a whole text.
    std::size_t pos = kTracepointPrefix.size();
    for (std::size_t i = 0; i < kRunIdLength; ++i, ++pos) {
        if (pos >= text.size()) return endsNumber ? MessageScan::kNotMessage : MessageScan::kIncomplete;
        if (!IsLowerHex(text[pos])) return MessageScan::kNotMessage;
    }
    if (pos >= text.size()) return endsNumber ? MessageScan::kNotMessage : MessageScan::kIncomplete;
    if (text[pos] != '#') return MessageScan::kNotMessage;
    const std::size_t digits = ++pos;
    // 64 bits hold any ten digits, so 4294967296 is seen as too large below; in 32 bits it would
    // wrap to 0.
    std::uint64_t value = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        // A leading 0 or an eleventh digit decides before the number ends.
        if (text[digits] == '0' || pos - digits == 10) return MessageScan::kNotMessage;
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        ++pos;
    }
    // "#12" at the end of a partial text may still become "#123", so nothing is decided yet.
    if (pos == text.size() && !endsNumber) return MessageScan::kIncomplete;
    // pos == digits means that no digit followed the '#'.
    if (pos == digits || value > std::numeric_limits<std::uint32_t>::max()) return MessageScan::kNotMessage;
    // parts is written only for a message. runId points into text and lives no longer than the
    // bytes behind it.
    parts.runId = text.substr(kTracepointPrefix.size(), kRunIdLength);
    parts.number = static_cast<std::uint32_t>(value);
    parts.length = pos;
    return MessageScan::kMessage;
}

// Whether a kept element is the named element of the breakpoint itself.
bool IsKeptElement(const KeptElement& kept, std::string_view name) {
    std::string_view text = kept.text.View();
    // The 2 leaves room for '<' and the character after the name, which is read below.
    if (kept.group != KeptElement::Group::kBreakpoint || text.size() < name.size() + 2 || text[0] != '<' ||
        text.substr(1, name.size()) != name) {
        return false;
    }
    // The character after the name tells <TracepointText> from a longer name such as
    // <TracepointTextX>.
    char after = text[name.size() + 1];
    return after == '>' || after == ' ' || after == '/';
}

void RemoveKept(BreakpointXMLData& record, std::string_view name) {
    std::vector<KeptElement>& kept = record.Kept;
    for (std::size_t i = 0; i < kept.size();) {
        if (IsKeptElement(kept[i], name)) {
            // The next element moves into place i, so i advances only when nothing was erased.
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Adds an element right after the breakpoint's own element afterName, before anything kept after
// it: the writer writes the elements kept after one known element in list order, and the list is
// in file order.
void KeepRightAfter(BreakpointXMLData& record, std::string_view afterName, std::string text) {
    const int after = KnownElementIndex(KeptElement::Group::kBreakpoint, afterName);
    std::vector<KeptElement>& kept = record.Kept;
    auto place = kept.begin();
    // Stops at the first breakpoint element kept after the same or a later known element; entries
    // of other groups are passed over. With <ProcessName> already kept after DataCount, the new
    // element lands in front of it.
    while (place != kept.end() && !(place->group == KeptElement::Group::kBreakpoint && place->after >= after)) {
        ++place;
    }
    kept.insert(place, KeptElement{KeptElement::Group::kBreakpoint, static_cast<std::int8_t>(after), FieldText(text)});
}

std::string Element(std::string_view name, std::string_view elementText) {
    std::string text;
    // The 5 counts the characters of "<", ">", "</" and ">".
    text.reserve(name.size() * 2 + elementText.size() + 5);
    text.append("<").append(name).append(">").append(elementText).append("</").append(name).append(">");
    return text;
}

}  // namespace

std::string NewRunId() {
    static std::atomic<std::uint32_t> next{0};
    // Distinct counts give distinct identifiers: Mix32 is a bijection.
    std::uint32_t id = Mix32(ProcessSeed() + next.fetch_add(1));
    std::string text(kRunIdLength, '0');
    // Fills from the last digit backwards, four bits a round, for a fixed eight rounds, so a small
    // value keeps its leading zeros: 0x0badf00d becomes "0badf00d".
    for (std::size_t i = kRunIdLength; i-- > 0; id >>= 4) text[i] = kHexDigits[id & 0xF];
    return text;
}

bool IsRunId(std::string_view text) {
    if (text.size() != kRunIdLength) return false;
    for (char c : text) {
        if (!IsLowerHex(c)) return false;
    }
    return true;
}

// Nothing is checked here: a number of 0 or a malformed runId gives a text that Scan refuses.
std::string TracepointMessage(std::string_view runId, std::uint32_t number) {
    std::string message(kTracepointPrefix);
    message.append(runId).append("#").append(std::to_string(number));
    return message;
}

MessageScan ScanTracepointMessage(std::string_view text, TracepointMessageParts& parts) {
    return Scan(text, parts, false);
}

std::size_t FindTracepointMessage(std::string_view text, std::size_t from, TracepointMessageParts& parts) {
    // A failed candidate moves the search on by one byte only, so a message that starts inside the
    // rejected stretch is still found.
    for (std::size_t pos = text.find(kTracepointPrefix, from); pos != std::string_view::npos;
         pos = text.find(kTracepointPrefix, pos + 1)) {
        if (Scan(text.substr(pos), parts, true) == MessageScan::kMessage) return pos;
    }
    return std::string_view::npos;
}

void MakeTracepoint(BreakpointXMLData& record, std::string_view message) {
    // Both elements go first, so a second call replaces the message, and a record of another
    // version ends up without a target type.
    RemoveKept(record, kTracepointText);
    RemoveKept(record, kTracepointTargetType);
    KeepRightAfter(record, "DataCount", Element(kTracepointText, text::Escape(message, text::EscapeFor::kXmlText)));
    record.IsTracepointActive = "1";
    record.IsBreakWhenHit = "0";
    // Version 65536 exports name where the message goes; VsOutputWindow is the Output window,
    // whose Debug pane the report reads.
    if (record.Version == "65536") {
        KeepRightAfter(record, "IsTracepointActive", Element(kTracepointTargetType, "VsOutputWindow"));
    }
}

std::optional<std::string> TracepointTextOf(const BreakpointXMLData& record) {
    for (const KeptElement& kept : record.Kept) {
        if (!IsKeptElement(kept, kTracepointText)) continue;
        std::string_view text = kept.text.View();
        std::size_t open = text.find('>');
        // IsKeptElement has matched '<' and the name, so open is above 0 here. An empty element
        // gives an empty string, which callers can tell from no element at all.
        if (open != std::string_view::npos && text[open - 1] == '/') return std::string();  // <TracepointText />
        std::size_t close = text.rfind("</");
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) continue;
        // For <TracepointText>a</TracepointText>, open is 15 and close is 17, so one character is
        // taken from position 16.
        return DecodeElementText(text.substr(open + 1, close - open - 1));
    }
    return std::nullopt;
}

namespace {

// The parts of WritingRunRecord around the run.
constexpr std::string_view kRecordStart = "<!-- Hitmapper run ";
// These two pieces must equal what WritingRunRecord writes, byte for byte; changing one side alone
// leaves WritingRunOf finding nothing.
constexpr std::string_view kRecordEnd = " -->";

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::string> WritingRunOf(std::string_view fileEnd) {
    while (!fileEnd.empty() && IsXmlSpace(fileEnd.back())) fileEnd.remove_suffix(1);
    // 19 + 8 + 4 = 31 bytes. A caller that passes the last kWritingRunRecordTail bytes, 64, thus
    // leaves room for 33 bytes of white space after the record.
    const std::size_t length = kRecordStart.size() + kRunIdLength + kRecordEnd.size();
    if (fileEnd.size() < length) return std::nullopt;
    // The record has one fixed length, so a run of seven digits or any text after the record
    // shifts the window and fails the comparisons below.
    std::string_view record = fileEnd.substr(fileEnd.size() - length);
    if (record.substr(0, kRecordStart.size()) != kRecordStart ||
        record.substr(length - kRecordEnd.size()) != kRecordEnd) {
        return std::nullopt;
    }
    std::string_view runId = record.substr(kRecordStart.size(), kRunIdLength);
    if (!IsRunId(runId)) return std::nullopt;
    // Copied, since fileEnd is only a view of the caller's bytes.
    return std::string(runId);
}
