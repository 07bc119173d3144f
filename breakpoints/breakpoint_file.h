// Reading and writing breakpoint files through platform::File. Both let platform::FileError
// pass to the caller: a file that cannot be opened, created, read or written.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_

#include <string>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"

// Appends the file's breakpoints to list, in file order. Returns false, appending nothing, when
// the file holds no complete root element or is too large to hold in memory. writingRun, when
// given, gets the run the file's record names as the one that wrote it (WritingRunOf), or an
// empty text.
bool ReadBreakpointXML(const std::string& path, std::vector<BreakpointXMLData>& list,
                       std::string* writingRun = nullptr);

// Writes the records in list order as the file's new content, in one step: when anything fails,
// the file keeps its old content (which may be the input file of the same run). A trace run gives
// its run identifier, which the file then records after its root element (WritingRunRecord); an
// empty one adds nothing.
void WriteBreakpointXML(const std::string& path, const std::vector<BreakpointXMLData>& list,
                        const std::string& traceRun = std::string());

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_FILE_H_
