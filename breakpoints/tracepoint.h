// Tracepoints of a trace run: new breakpoints that print a message to the debugger's Debug pane and
// go on. The message names the run and the breakpoint (`Hitmapper 1f3a9c02#1234`) and holds nothing
// the debugger evaluates. The record's layout follows the debugger's exports (docs/breakpoint-file.md).
#ifndef HITMAPPER_BREAKPOINTS_TRACEPOINT_H_
#define HITMAPPER_BREAKPOINTS_TRACEPOINT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "breakpoints/breakpoint_xml_data.h"

// Every message starts with this; a run identifier, '#' and the number follow.
constexpr std::string_view kTracepointPrefix = "Hitmapper ";
constexpr std::size_t kRunIdLength = 8;
// The longest message: the prefix, the run, '#' and a number of up to ten digits.
constexpr std::size_t kLongestTracepointMessage = kTracepointPrefix.size() + kRunIdLength + 1 + 10;

// A fresh run identifier: 8 lower-case hexadecimal digits. Calls in one process never repeat one
// (for 2^32 calls); runs in two processes, started in the same millisecond too, differ but by a
// chance of one in 2^32. Any thread may call it.
std::string NewRunId();

// True for 8 lower-case hexadecimal digits.
bool IsRunId(std::string_view text);

// "Hitmapper <runId>#<number>"; runId is a run identifier, number the breakpoint's 1-based position
// in the written file.
std::string TracepointMessage(std::string_view runId, std::uint32_t number);

struct TracepointMessageParts {
    std::string_view runId;    // within the scanned text
    std::uint32_t number = 0;  // 1 and up
    std::size_t length = 0;    // of the message, without what ends it
};

enum class MessageScan {
    kMessage,     // parts holds it
    kNotMessage,  // the text does not start with a message
    kIncomplete,  // the text ends before it tells: more bytes would decide
};

// Reads a message at the start of text. Its number ends at the first byte that is not a digit;
// digits up to the end of text leave it kIncomplete, as does a text that ends inside the prefix
// or the run. A number with a leading 0, of 0, or past 32 bits is no message.
MessageScan ScanTracepointMessage(std::string_view text, TracepointMessageParts& parts);

// Finds the first message in a whole text (its end ends a number) at or after from; returns where
// it starts, or npos.
std::size_t FindTracepointMessage(std::string_view text, std::size_t from, TracepointMessageParts& parts);

// Turns a new breakpoint into a tracepoint that prints message and continues: a kept
// <TracepointText> right after DataCount, IsTracepointActive 1, IsBreakWhenHit 0, and for a
// record of Version 65536 a kept <TracepointTargetType>VsOutputWindow</TracepointTargetType>
// right after IsTracepointActive, as that version's exports have it. A message the record already
// had is replaced. message is plain text; it is written escaped.
void MakeTracepoint(BreakpointXMLData& record, std::string_view message);

// The message of a record's kept <TracepointText> element, its references resolved; nothing when
// it has none.
std::optional<std::string> TracepointTextOf(const BreakpointXMLData& record);

// The line a trace run's file ends with, after its root element, naming the run that wrote it:
// "<!-- Hitmapper run 1f3a9c02 -->" and a line feed. An XML comment, which the debugger's import
// passes over (docs/breakpoint-file.md, Tracepoints).
inline std::string WritingRunRecord(std::string_view runId) {
    return "<!-- Hitmapper run " + std::string(runId) + " -->\n";
}

// How many of a file's last bytes hold its record, at most.
constexpr std::size_t kWritingRunRecordTail = 64;

// The run a file's last bytes name as the one that wrote it: the record, followed by nothing but
// white space up to the end of the file. Nothing when the file ends otherwise (a file of an earlier
// version, one an editor changed, one written without trace mode).
std::optional<std::string> WritingRunOf(std::string_view fileEnd);

#endif  // HITMAPPER_BREAKPOINTS_TRACEPOINT_H_
