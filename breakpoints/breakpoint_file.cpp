/*
 * Moves breakpoint records between disk and memory in pieces. For reading, the XML reader gets
 * three callbacks: one pulls the next bytes, one starts the file over, and one takes it whole. For
 * writing, formatted pieces go into a file that replaces the old one. The reading callback also
 * keeps the file's last bytes, from which the writing run is found once the records are in.
 */
#include "breakpoints/breakpoint_file.h"

#include <algorithm>
#include <new>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/tracepoint.h"
#include "platform/file.h"

bool ReadBreakpointXML(const std::string& path, std::vector<BreakpointXMLData>& list, std::string* writingRun) {
    if (writingRun != nullptr) writingRun->clear();
    platform::File file = platform::File::OpenForReading(path);
    // The file's last bytes, kept as the first reading (which goes through the whole file) passes.
    std::string end;
    bool firstReading = true;
    auto read = [&](char* buffer, std::size_t size) {
        std::size_t got = file.Read(buffer, size);
        if (firstReading && writingRun != nullptr && got > 0) {
            // Holds at most kWritingRunRecordTail bytes. If that were 100, pieces of 80 and 50
            // bytes would make 130, and the first 30 would be erased.
            end.append(buffer + (got > kWritingRunRecordTail ? got - kWritingRunRecordTail : 0),
                       std::min(got, kWritingRunRecordTail));
            if (end.size() > kWritingRunRecordTail) end.erase(0, end.size() - kWritingRunRecordTail);
        }
        return got;
    };
    try {
        // Read in pieces, so that a large export never has to be held whole beside its records.
        bool done = ReadBreakpointPieces(
            read,
            [&] {
                // Bytes read again after the restart must not be appended to the tail a second
                // time.
                firstReading = false;
                file.SeekToStart();
            },
            [&] { return file.ReadAll(); }, list);
        if (done && writingRun != nullptr) *writingRun = WritingRunOf(end).value_or(std::string());
        return done;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void WriteBreakpointXML(const std::string& path, const std::vector<BreakpointXMLData>& list,
                        const std::string& traceRun) {
    platform::WriteFileReplacing(path, [&](platform::File& file) {
        FormatBreakpointXMLPieces(
            list, [&](std::string_view piece) { file.Write(piece); }, traceRun);
    });
}
