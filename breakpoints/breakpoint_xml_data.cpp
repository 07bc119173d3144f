/*
 * Ties the fields of a breakpoint record to the XML elements they stand for. Four static tables,
 * one per group, give each element's place, written form and field; a name is looked up to get an
 * index, and the index leads to a field or to an inner group. The same index marks where a kept
 * element stands, so lookup, writing and kept elements all depend on one order. Apart from the
 * tables, records can be emptied for reuse and ordered by start line, which is parsed leniently.
 */
#include "breakpoints/breakpoint_xml_data.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace {

using B = BreakpointXMLData;
using Form = ElementForm;
using Group = KeptElement::Group;

}  // namespace

// Each table is built on first use and then stays in place, so callers may hold on to the returned
// reference. Moving a row changes the written order and also the meaning of every index after it.
// An index must fit the signed 8 bits of KeptElement::after; the longest table has 25 rows, so its
// indexes run from 0 to 24.
const std::vector<KnownElement>& KnownElements(KeptElement::Group group) {
    // clang-format off
    static const std::vector<KnownElement> kBreakpoint = {
        {"Version",             Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.Version; }},
        {"IsEnabled",           Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsEnabled; }},
        {"IsVisible",           Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsVisible; }},
        {"IsEmulated",          Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsEmulated; }},
        {"IsCondition",         Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsCondition; }},
        {"ConditionType",       Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.ConditionType; }},
        {"LocationType",        Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.LocationType; }},
        {"TextPosition",        Form::kGroup,       Group::kTextPosition,    nullptr},
        // The named location is read and kept in the record but never written; what followed it
        // stands after the text position.
        {"NamedLocationText",   Form::kNotWritten,  Group::kBreakpoint,      [](const B& d) { return &d.NamedLocationText; }},
        {"NamedLocationLine",   Form::kNotWritten,  Group::kBreakpoint,      [](const B& d) { return &d.NamedLocationLine; }},
        {"NamedLocationColumn", Form::kNotWritten,  Group::kBreakpoint,      [](const B& d) { return &d.NamedLocationColumn; }},
        {"HitCountType",        Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.HitCountType; }},
        {"HitCountTarget",      Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.HitCountTarget; }},
        {"Language",            Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.Language; }},
        {"IsMapped",            Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsMapped; }},
        {"BreakpointType",      Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.BreakpointType; }},
        {"AddressLocation",     Form::kGroup,       Group::kAddressLocation, nullptr},
        {"DataCount",           Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.DataCount; }},
        {"IsTracepointActive",  Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsTracepointActive; }},
        {"IsBreakWhenHit",      Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsBreakWhenHit; }},
        {"IsRunMacroWhenHit",   Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.IsRunMacroWhenHit; }},
        {"UseChecksum",         Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.UseChecksum; }},
        {"Labels",              Form::kTextOrEmpty, Group::kBreakpoint,      [](const B& d) { return &d.Labels; }},
        {"RequestRemapped",     Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.RequestRemapped; }},
        {"parentIndex",         Form::kText,        Group::kBreakpoint,      [](const B& d) { return &d.parentIndex; }},
    };
    // Names such as Version and MarkerId occur in more than one group, so a name or an index means
    // something only together with its group.
    static const std::vector<KnownElement> kTextPosition = {
        {"Version",                Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.Version; }},
        {"FileName",               Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.FileName; }},
        {"startLine",              Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.startLine; }},
        {"StartColumn",            Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.StartColumn; }},
        {"EndLine",                Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.EndLine; }},
        {"EndColumn",              Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.EndColumn; }},
        {"MarkerId",               Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.MarkerId; }},
        {"IsLineBased",            Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.IsLineBased; }},
        {"IsDocumentPathNotFound", Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.IsDocumentPathNotFound; }},
        {"ShouldUpdateTextSpan",   Form::kText,  Group::kTextPosition, [](const B& d) { return &d.TextPosition.ShouldUpdateTextSpan; }},
        {"Checksum",               Form::kGroup, Group::kChecksum,     nullptr},
    };
    static const std::vector<KnownElement> kChecksum = {
        {"Version",   Form::kText,        Group::kChecksum, [](const B& d) { return &d.TextPosition.Checksum.Version; }},
        {"Algorithm", Form::kText,        Group::kChecksum, [](const B& d) { return &d.TextPosition.Checksum.Algorithm; }},
        {"ByteCount", Form::kText,        Group::kChecksum, [](const B& d) { return &d.TextPosition.Checksum.ByteCount; }},
        // Never written, whatever the record holds: the file has changed.
        {"Bytes",     Form::kAlwaysEmpty, Group::kChecksum, [](const B& d) { return &d.TextPosition.Checksum.Bytes; }},
    };
    static const std::vector<KnownElement> kAddressLocation = {
        {"Version",        Form::kText, Group::kAddressLocation, [](const B& d) { return &d.AddressLocation.Version; }},
        {"MarkerId",       Form::kText, Group::kAddressLocation, [](const B& d) { return &d.AddressLocation.MarkerId; }},
        {"FunctionLine",   Form::kText, Group::kAddressLocation, [](const B& d) { return &d.AddressLocation.FunctionLine; }},
        {"FunctionColumn", Form::kText, Group::kAddressLocation, [](const B& d) { return &d.AddressLocation.FunctionColumn; }},
        {"Language",       Form::kText, Group::kAddressLocation, [](const B& d) { return &d.AddressLocation.Language; }},
    };
    // clang-format on
    switch (group) {
        case KeptElement::Group::kTextPosition:
            return kTextPosition;
        case KeptElement::Group::kChecksum:
            return kChecksum;
        case KeptElement::Group::kAddressLocation:
            return kAddressLocation;
        // Covers kBreakpoint as well as any value outside the enumeration, so that every path
        // returns a table.
        default:
            return kBreakpoint;
    }
}

// Field by field, keeping what the texts have allocated: the reader clears one record per breakpoint.
// Found among the names of the same length.
int KnownElementIndex(KeptElement::Group group, std::string_view name) {
    // byLength[n] holds the names of n characters, each with its index in the group's table. For
    // the breakpoint group, byLength[8] holds Language with 13 and IsMapped with 14, so looking up
    // either compares at most two names.
    struct Table {
        std::vector<std::vector<std::pair<std::string_view, int>>> byLength;
    };
    static const std::array<Table, 4> kTables = [] {
        std::array<Table, 4> tables;
        // Counts through the enumerators by value, 0 to 3. A fifth group would need both this
        // bound and the array size raised, or its lookup would run past the end of kTables.
        for (int g = 0; g < 4; ++g) {
            const std::vector<KnownElement>& known = KnownElements(static_cast<KeptElement::Group>(g));
            for (std::size_t i = 0; i < known.size(); ++i) {
                std::size_t length = known[i].name.size();
                // A name of n characters needs n + 1 slots: Version, with 7, grows an empty table
                // to 8. Shorter names that come later find their slot already there.
                if (tables[g].byLength.size() <= length) tables[g].byLength.resize(length + 1);
                tables[g].byLength[length].push_back({known[i].name, static_cast<int>(i)});
            }
        }
        return tables;
    }();
    const Table& table = kTables[static_cast<int>(group)];
    // Longer than every known name of the group. The longest breakpoint name, NamedLocationColumn,
    // has 19 characters, so the table has 20 slots and a name of 20 or more stops here instead of
    // indexing past the end.
    if (name.size() >= table.byLength.size()) return -1;
    for (const auto& entry : table.byLength[name.size()]) {
        if (entry.first == name) return entry.second;
    }
    return -1;
}

// The index must be a valid one for the group. The -1 that KnownElementIndex gives for an unknown
// name has to be sorted out by the caller first, since nothing checks it here and the cast would
// turn it into a huge position.
const FieldText* KnownField(const BreakpointXMLData& data, KeptElement::Group group, int index) {
    const KnownElement& element = KnownElements(group)[static_cast<std::size_t>(index)];
    return element.field == nullptr ? nullptr : element.field(data);
}

// Goes through the const overload so that the tables need only one accessor per field. The cast of
// data to const is what selects that overload; without it the function would call itself without
// end.
FieldText* KnownField(BreakpointXMLData& data, KeptElement::Group group, int index) {
    // The record is not const here, so neither is the field the table finds in it.
    return const_cast<FieldText*>(KnownField(static_cast<const BreakpointXMLData&>(data), group, index));
}

// In the breakpoint group, index 7 (TextPosition) gives kTextPosition, while index 0 (Version)
// gives kBreakpoint back. Inside the text position, index 10 leads on to kChecksum. The index must
// be valid here too.
KeptElement::Group InnerGroup(KeptElement::Group group, int index) {
    const KnownElement& element = KnownElements(group)[static_cast<std::size_t>(index)];
    return element.form == ElementForm::kGroup ? element.inner : group;
}

void ChecksumData::Clear() {
    for (FieldText* field : {&Version, &Algorithm, &ByteCount, &Bytes}) field->clear();
}

void TextPositionData::Clear() {
    // Checksum is a group and not a text, so it cannot stand in this list and is cleared on its
    // own below.
    for (FieldText* field : {&Version, &FileName, &startLine, &StartColumn, &EndLine, &EndColumn, &MarkerId,
                             &IsLineBased, &IsDocumentPathNotFound, &ShouldUpdateTextSpan}) {
        field->clear();
    }
    Checksum.Clear();
}

void AddressLocationData::Clear() {
    for (FieldText* field : {&Version, &MarkerId, &FunctionLine, &FunctionColumn, &Language}) field->clear();
}

// A field added to the class must be added here as well, or its text from one breakpoint would
// remain in a reused record and show up in the next.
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

// Takes white space, then one sign, then digits, and ignores whatever follows: " -12x" gives -12.
// Text without digits in that place leaves the magnitude at 0, so "- 3" gives 0.
std::int32_t LenientInt(std::string_view text) {
    std::size_t i = 0;
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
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
        // Clamping after each digit keeps the next step within 64 bits however long the text is:
        // the largest value it can reach is 2147483648 * 10 + 9. Further digits are still consumed
        // but leave the result at the limit.
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        // At the limit this is -2147483648, the smallest 32-bit value, so the cast loses nothing.
        return static_cast<std::int32_t>(-magnitude);
    }
    // The limit itself, 2147483648, is one too large for a positive result, so it becomes
    // 2147483647.
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(magnitude);
}
