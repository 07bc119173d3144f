// Reading and writing breakpoint files through platform::File. Both let platform::FileError
// pass to the caller: a file that cannot be opened, created, read or written.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_

#include <string>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"

// Appends the file's breakpoints to list, in file order. Returns false, appending nothing, when
// the file holds no complete root element or is too large to hold in memory.
bool ReadBreakpointXML(const std::string& path, std::vector<BreakpointXMLData>& list);

// Writes the records in list order as the file's new content, in one step: when anything fails,
// the file keeps its old content (which may be the input file of the same run).
void WriteBreakpointXML(const std::string& path, const std::vector<BreakpointXMLData>& list);

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_
