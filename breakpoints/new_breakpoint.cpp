/*
 * Fills a breakpoint record with fixed values and copies in the caller's version texts, label and
 * file name. Flags, numbers and identifiers are all held as the text of their XML elements, and
 * nothing is checked or escaped on the way.
 */
#include "breakpoints/new_breakpoint.h"

BreakpointXMLData NewBreakpointTemplate(const NewBreakpointTexts& elementTexts, const std::string& fileName) {
    BreakpointXMLData data;
    // Kept as typed: MakeTracepoint later compares this text with "65536" to decide whether a
    // tracepoint also gets a target element.
    data.Version = elementTexts.breakpointVersion;
    data.IsEnabled = "1";
    data.IsVisible = "1";
    data.IsEmulated = "0";
    data.IsCondition = "0";
    data.ConditionType = "WhenTrue";
    data.LocationType = "SourceLocation";
    data.TextPosition.Version = elementTexts.textPositionVersion;
    // Must arrive escaped, so a folder named R&D comes in as "R&amp;D".
    data.TextPosition.FileName = fileName;
    data.TextPosition.StartColumn = "0";
    data.TextPosition.EndColumn = "0";
    data.TextPosition.MarkerId = "71";
    data.TextPosition.IsLineBased = "0";
    data.TextPosition.IsDocumentPathNotFound = "0";
    data.TextPosition.ShouldUpdateTextSpan = "1";
    data.TextPosition.Checksum.Version = elementTexts.checksumVersion;
    data.TextPosition.Checksum.Algorithm = "00000000-0000-0000-0000-000000000000";
    data.TextPosition.Checksum.ByteCount = "0";
    data.HitCountType = "NoHitCount";
    data.HitCountTarget = "1";
    data.Language = "3f5162f8-07c6-11d3-9053-00c04fa302a1";
    data.IsMapped = "0";
    data.BreakpointType = "PendingBreakpoint";
    data.AddressLocation.Version = elementTexts.addressLocationVersion;
    data.AddressLocation.MarkerId = "0";
    data.AddressLocation.FunctionLine = "0";
    data.AddressLocation.FunctionColumn = "0";
    data.AddressLocation.Language = "00000000-0000-0000-0000-000000000000";
    data.DataCount = "4";
    // MakeTracepoint turns this to "1" and IsBreakWhenHit to "0", so both start as a breakpoint
    // that stops.
    data.IsTracepointActive = "0";
    data.IsBreakWhenHit = "1";
    data.IsRunMacroWhenHit = "0";
    data.UseChecksum = "1";
    data.Labels = elementTexts.label;
    data.RequestRemapped = "0";
    data.parentIndex = "-1";
    return data;
}
