// Breakpoint file reader: a tag scanner, not an XML parser. It counts start and end tags, takes the
// bytes between an element's tags as they stand and places them into records by element name.
// Its exact tolerance is described in docs/breakpoint-file.md.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_READER_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"

enum class ExtractMode {
    kInner,  // the content between the start tag and the end tag
    kWhole,  // the element from the '<' of its start tag through the '>' of its end tag
};

// Appends one text per outermost complete element of text, in text order. Self-closing elements
// are never appended. A '<' with no '>' after it ends the scan.
void ExtractElements(std::string_view text, std::vector<std::string>& list, ExtractMode mode);

// The name of the first tag at or after pos: it ends at the first ' ', '/' or '>' (a tab does not
// end it). Empty when there is no tag.
std::string GetTagName(std::string_view text, std::size_t pos);

// Stores content into the field called name; a group name (TextPosition, AddressLocation) fills
// the fields named by the group's child elements. Unknown names set nothing.
void SetBreakpointField(BreakpointXMLData& data, const std::string& name, const std::string& content);

// Appends one record per breakpoint of the document, in document order. Returns false when the
// document holds no complete root element (nothing is appended then); an empty collection is true.
bool ParseBreakpointXML(std::string_view text, std::vector<BreakpointXMLData>& list);

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_READER_H_
