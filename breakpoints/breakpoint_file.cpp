#include "breakpoints/breakpoint_file.h"

#include <new>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "platform/file.h"

bool ReadBreakpointXML(const std::string& path, std::vector<BreakpointXMLData>& list) {
    platform::File file = platform::File::OpenForReading(path);
    std::string text;
    try {
        text = file.ReadAll();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ParseBreakpointXML(text, list);
}

void WriteBreakpointXML(const std::string& path, const std::vector<BreakpointXMLData>& list) {
    platform::WriteFileReplacing(path, FormatBreakpointXML(list));
}
