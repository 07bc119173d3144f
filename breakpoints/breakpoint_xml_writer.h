// Breakpoint file writer: the fixed byte layout of docs/breakpoint-file.md, values written exactly
// as the records hold them. The document is gathered in memory and written in one piece.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_WRITER_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_WRITER_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"

// Appends exactly the bytes of text, nothing added.
void WriteText(std::string& out, std::string_view text);

// Appends startTag, value, endTag and a line feed; startTag carries the indentation.
void WriteElement(std::string& out, std::string_view startTag, std::string_view value, std::string_view endTag);

// The whole document for these records, in list order. A trace run gives its run identifier: the
// document then ends with its record (WritingRunRecord, breakpoints/tracepoint.h) after the root
// element; an empty one adds nothing.
std::string FormatBreakpointXML(const std::vector<BreakpointXMLData>& list, std::string_view traceRun = {});
// The same document handed to write in pieces of about a megabyte, so that a large file is never
// held whole.
void FormatBreakpointXMLPieces(const std::vector<BreakpointXMLData>& list,
                               const std::function<void(std::string_view)>& write, std::string_view traceRun = {});

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_WRITER_H_
