#include "breakpoints/breakpoint_xml_data.h"

#include <cstdint>
#include <limits>

const std::vector<std::string_view>& KnownElements(KeptElement::Group group) {
    static const std::vector<std::string_view> kBreakpoint = {"Version",
                                                              "IsEnabled",
                                                              "IsVisible",
                                                              "IsEmulated",
                                                              "IsCondition",
                                                              "ConditionType",
                                                              "LocationType",
                                                              "TextPosition",
                                                              "NamedLocationText",
                                                              "NamedLocationLine",
                                                              "NamedLocationColumn",
                                                              "HitCountType",
                                                              "HitCountTarget",
                                                              "Language",
                                                              "IsMapped",
                                                              "BreakpointType",
                                                              "AddressLocation",
                                                              "DataCount",
                                                              "IsTracepointActive",
                                                              "IsBreakWhenHit",
                                                              "IsRunMacroWhenHit",
                                                              "UseChecksum",
                                                              "Labels",
                                                              "RequestRemapped",
                                                              "parentIndex"};
    static const std::vector<std::string_view> kTextPosition = {"Version",
                                                                "FileName",
                                                                "startLine",
                                                                "StartColumn",
                                                                "EndLine",
                                                                "EndColumn",
                                                                "MarkerId",
                                                                "IsLineBased",
                                                                "IsDocumentPathNotFound",
                                                                "ShouldUpdateTextSpan",
                                                                "Checksum"};
    static const std::vector<std::string_view> kChecksum = {"Version", "Algorithm", "ByteCount", "Bytes"};
    static const std::vector<std::string_view> kAddressLocation = {"Version", "MarkerId", "FunctionLine",
                                                                   "FunctionColumn", "Language"};
    switch (group) {
        case KeptElement::Group::kTextPosition:
            return kTextPosition;
        case KeptElement::Group::kChecksum:
            return kChecksum;
        case KeptElement::Group::kAddressLocation:
            return kAddressLocation;
        default:
            return kBreakpoint;
    }
}

// Field by field, keeping what the texts have allocated: the reader clears one record per breakpoint.
void ChecksumData::Clear() {
    for (std::string* field : {&Version, &Algorithm, &ByteCount, &Bytes}) field->clear();
}

void TextPositionData::Clear() {
    for (std::string* field : {&Version, &FileName, &startLine, &StartColumn, &EndLine, &EndColumn, &MarkerId,
                               &IsLineBased, &IsDocumentPathNotFound, &ShouldUpdateTextSpan}) {
        field->clear();
    }
    Checksum.Clear();
}

void AddressLocationData::Clear() {
    for (std::string* field : {&Version, &MarkerId, &FunctionLine, &FunctionColumn, &Language}) field->clear();
}

void BreakpointXMLData::Clear() {
    for (std::string* field :
         {&Version,       &IsEnabled,          &IsVisible,         &IsEmulated,        &IsCondition,
          &ConditionType, &LocationType,       &NamedLocationText, &NamedLocationLine, &NamedLocationColumn,
          &HitCountType,  &HitCountTarget,     &Language,          &IsMapped,          &BreakpointType,
          &DataCount,     &IsTracepointActive, &IsBreakWhenHit,    &IsRunMacroWhenHit, &UseChecksum,
          &Labels,        &RequestRemapped,    &parentIndex}) {
        field->clear();
    }
    TextPosition.Clear();
    AddressLocation.Clear();
    Kept.clear();
}

bool BreakpointXMLData::operator<(const BreakpointXMLData& other) const {
    return LenientInt(TextPosition.startLine) < LenientInt(other.TextPosition.startLine);
}

std::int32_t LenientInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Clamped one past the largest value, so that the most negative value still comes out exactly.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-magnitude);
    }
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
}
