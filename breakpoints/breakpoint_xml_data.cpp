#include "breakpoints/breakpoint_xml_data.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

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
// Found among the names of the same length.
int KnownElementIndex(KeptElement::Group group, std::string_view name) {
    struct Table {
        std::vector<std::vector<std::pair<std::string_view, int>>> byLength;
    };
    static const std::array<Table, 4> kTables = [] {
        std::array<Table, 4> tables;
        for (int g = 0; g < 4; ++g) {
            const std::vector<std::string_view>& known = KnownElements(static_cast<KeptElement::Group>(g));
            for (std::size_t i = 0; i < known.size(); ++i) {
                std::size_t length = known[i].size();
                if (tables[g].byLength.size() <= length) tables[g].byLength.resize(length + 1);
                tables[g].byLength[length].push_back({known[i], static_cast<int>(i)});
            }
        }
        return tables;
    }();
    const Table& table = kTables[static_cast<int>(group)];
    if (name.size() >= table.byLength.size()) return -1;
    for (const auto& entry : table.byLength[name.size()]) {
        if (entry.first == name) return entry.second;
    }
    return -1;
}

FieldText* KnownField(BreakpointXMLData& d, KeptElement::Group group, int index) {
    // Tables of members, made once: the reader asks for a field for every element it reads.
    using B = BreakpointXMLData;
    using T = TextPositionData;
    using C = ChecksumData;
    using A = AddressLocationData;
    static FieldText B::*const kBreakpoint[] = {&B::Version,
                                                &B::IsEnabled,
                                                &B::IsVisible,
                                                &B::IsEmulated,
                                                &B::IsCondition,
                                                &B::ConditionType,
                                                &B::LocationType,
                                                nullptr,
                                                &B::NamedLocationText,
                                                &B::NamedLocationLine,
                                                &B::NamedLocationColumn,
                                                &B::HitCountType,
                                                &B::HitCountTarget,
                                                &B::Language,
                                                &B::IsMapped,
                                                &B::BreakpointType,
                                                nullptr,
                                                &B::DataCount,
                                                &B::IsTracepointActive,
                                                &B::IsBreakWhenHit,
                                                &B::IsRunMacroWhenHit,
                                                &B::UseChecksum,
                                                &B::Labels,
                                                &B::RequestRemapped,
                                                &B::parentIndex};
    static FieldText T::*const kTextPosition[] = {&T::Version,
                                                  &T::FileName,
                                                  &T::startLine,
                                                  &T::StartColumn,
                                                  &T::EndLine,
                                                  &T::EndColumn,
                                                  &T::MarkerId,
                                                  &T::IsLineBased,
                                                  &T::IsDocumentPathNotFound,
                                                  &T::ShouldUpdateTextSpan,
                                                  nullptr};
    static FieldText C::*const kChecksum[] = {&C::Version, &C::Algorithm, &C::ByteCount, &C::Bytes};
    static FieldText A::*const kAddressLocation[] = {&A::Version, &A::MarkerId, &A::FunctionLine, &A::FunctionColumn,
                                                     &A::Language};
    switch (group) {
        case KeptElement::Group::kBreakpoint:
            return kBreakpoint[index] == nullptr ? nullptr : &(d.*kBreakpoint[index]);
        case KeptElement::Group::kTextPosition:
            return kTextPosition[index] == nullptr ? nullptr : &(d.TextPosition.*kTextPosition[index]);
        case KeptElement::Group::kChecksum:
            return &(d.TextPosition.Checksum.*kChecksum[index]);
        case KeptElement::Group::kAddressLocation:
            return &(d.AddressLocation.*kAddressLocation[index]);
    }
    return nullptr;
}

KeptElement::Group InnerGroup(KeptElement::Group group, int index) {
    using Group = KeptElement::Group;
    if (group == Group::kBreakpoint && index == 7) return Group::kTextPosition;
    if (group == Group::kBreakpoint && index == 16) return Group::kAddressLocation;
    if (group == Group::kTextPosition && index == 10) return Group::kChecksum;
    return group;
}

void ChecksumData::Clear() {
    for (FieldText* field : {&Version, &Algorithm, &ByteCount, &Bytes}) field->clear();
}

void TextPositionData::Clear() {
    for (FieldText* field : {&Version, &FileName, &startLine, &StartColumn, &EndLine, &EndColumn, &MarkerId,
                             &IsLineBased, &IsDocumentPathNotFound, &ShouldUpdateTextSpan}) {
        field->clear();
    }
    Checksum.Clear();
}

void AddressLocationData::Clear() {
    for (FieldText* field : {&Version, &MarkerId, &FunctionLine, &FunctionColumn, &Language}) field->clear();
}

void BreakpointXMLData::Clear() {
    for (FieldText* field :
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
