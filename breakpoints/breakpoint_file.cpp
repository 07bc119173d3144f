#include "breakpoints/breakpoint_file.h"

#include <new>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "platform/file.h"

bool ReadBreakpointXML(const std::string& path, std::vector<BreakpointXMLData>& list) {
    platform::File file = platform::File::OpenForReading(path);
    try {
        // Read in pieces, so that a large export never has to be held whole beside its records.
        return ReadBreakpointPieces([&](char* buffer, std::size_t size) { return file.Read(buffer, size); },
                                    [&] { file.SeekToStart(); }, [&] { return file.ReadAll(); }, list);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void WriteBreakpointXML(const std::string& path, const std::vector<BreakpointXMLData>& list) {
    platform::WriteFileReplacing(path, [&](platform::File& file) {
        FormatBreakpointXMLPieces(list, [&](std::string_view piece) { file.Write(piece); });
    });
}
