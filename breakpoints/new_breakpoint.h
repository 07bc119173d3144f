// The record every new breakpoint of a run starts from: a plain enabled line breakpoint with the
// run's texts, as the debugger exports one (docs/breakpoint-file.md). Only its lines are left to fill.
#ifndef HITMAPPER_BREAKPOINTS_NEW_BREAKPOINT_H_
#define HITMAPPER_BREAKPOINTS_NEW_BREAKPOINT_H_

#include <string>

#include "breakpoints/breakpoint_xml_data.h"

// The texts of the dialog that every new breakpoint of a run carries, as the user typed them.
struct NewBreakpointTexts {
    std::string breakpointVersion;
    std::string checksumVersion;
    std::string textPositionVersion;
    std::string addressLocationVersion;
    std::string label;
};

// The new breakpoint of a file, startLine and EndLine empty. fileName and the texts are element
// text already (UTF-8, escaped).
BreakpointXMLData NewBreakpointTemplate(const NewBreakpointTexts& elementTexts, const std::string& fileName);

#endif  // HITMAPPER_BREAKPOINTS_NEW_BREAKPOINT_H_
