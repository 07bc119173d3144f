// One breakpoint of a breakpoint file: 42 texts named after their XML elements, held as the bytes
// that stood between the element's tags (or that the file update put there). See docs/breakpoint-file.md.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_

#include <cstdint>
#include <string>
#include <string_view>

struct ChecksumData {
    std::string Version;
    std::string Algorithm;
    std::string ByteCount;
    std::string Bytes;

    void Clear();
};

struct TextPositionData {
    std::string Version;
    std::string FileName;
    std::string startLine;
    std::string StartColumn;
    std::string EndLine;
    std::string EndColumn;
    std::string MarkerId;
    std::string IsLineBased;
    std::string IsDocumentPathNotFound;
    std::string ShouldUpdateTextSpan;
    ChecksumData Checksum;

    void Clear();
};

struct AddressLocationData {
    std::string Version;
    std::string MarkerId;
    std::string FunctionLine;
    std::string FunctionColumn;
    std::string Language;

    void Clear();
};

class BreakpointXMLData {
  public:
    std::string Version;
    std::string IsEnabled;
    std::string IsVisible;
    std::string IsEmulated;
    std::string IsCondition;
    std::string ConditionType;
    std::string LocationType;
    TextPositionData TextPosition;
    std::string NamedLocationText;
    std::string NamedLocationLine;
    std::string NamedLocationColumn;
    std::string HitCountType;
    std::string HitCountTarget;
    std::string Language;
    std::string IsMapped;
    std::string BreakpointType;
    AddressLocationData AddressLocation;
    std::string DataCount;
    std::string IsTracepointActive;
    std::string IsBreakWhenHit;
    std::string IsRunMacroWhenHit;
    std::string UseChecksum;
    std::string Labels;
    std::string RequestRemapped;
    std::string parentIndex;

    // Empties all 42 texts, those of the nested groups included.
    void Clear();

    // Orders by the lenient integer value of TextPosition.startLine only; equal lines are equivalent.
    bool operator<(const BreakpointXMLData& other) const;
};

// Reads a decimal number the way atoi does: leading white space, an optional sign, digits up to
// the first other byte; no leading digits gives 0. Values past the 32-bit range saturate.
std::int32_t LenientInt(std::string_view text);

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
