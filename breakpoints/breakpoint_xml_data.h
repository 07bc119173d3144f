// One breakpoint of a breakpoint file: 42 texts named after their XML elements, held as the bytes
// that stood between the element's tags (or that the file update put there), each a FieldText. See
// docs/breakpoint-file.md.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/field_text.h"

// An element of a breakpoint (or of its TextPosition, Checksum or AddressLocation) that no field
// holds, kept as it was read: a debugger writes more than the 42 fields (conditions, tracepoints,
// newer versions' fields), and all of it belongs to the user.
struct KeptElement {
    enum class Group : std::uint8_t { kBreakpoint, kTextPosition, kChecksum, kAddressLocation };
    Group group;
    // The element of the group it followed: an index into the group's known elements in file order
    // (KnownElements), -1 at the start of the group. It is written back right after that one.
    std::int8_t after;
    FieldText text;  // the whole element, from the '<' of its start tag through the end tag's '>'

    bool operator==(const KeptElement& other) const {
        return group == other.group && after == other.after && text == other.text;
    }
};

class BreakpointXMLData;

// How the writer writes one of a group's own elements (docs/breakpoint-file.md).
enum class ElementForm : std::uint8_t {
    kText,         // <Name>text</Name>
    kTextOrEmpty,  // the same, or <Name /> when the text is empty
    kGroup,        // <Name>, the elements of the group it opens one tab further in, </Name>
    kAlwaysEmpty,  // <Name />, whatever the record holds
    kNotWritten,   // read into the record, never written
};

// One of a group's own elements: its name, how it is written and where a record holds it.
struct KnownElement {
    std::string_view name;
    ElementForm form;
    KeptElement::Group inner;                             // the group a kGroup element opens
    const FieldText* (*field)(const BreakpointXMLData&);  // null for a group
};

// A group's own elements, in the order the writer writes them: the one table the reader and the
// writer both follow (NamedLocationText, NamedLocationLine and NamedLocationColumn among them,
// though they are not written). An element's index here is its place in KeptElement::after.
const std::vector<KnownElement>& KnownElements(KeptElement::Group group);
// The index of a group's own element of this name (exact, case-sensitive), -1 for none.
int KnownElementIndex(KeptElement::Group group, std::string_view name);

struct ChecksumData {
    FieldText Version;
    FieldText Algorithm;
    FieldText ByteCount;
    FieldText Bytes;

    void Clear();
};

struct TextPositionData {
    FieldText Version;
    FieldText FileName;
    FieldText startLine;
    FieldText StartColumn;
    FieldText EndLine;
    FieldText EndColumn;
    FieldText MarkerId;
    FieldText IsLineBased;
    FieldText IsDocumentPathNotFound;
    FieldText ShouldUpdateTextSpan;
    ChecksumData Checksum;

    void Clear();
};

struct AddressLocationData {
    FieldText Version;
    FieldText MarkerId;
    FieldText FunctionLine;
    FieldText FunctionColumn;
    FieldText Language;

    void Clear();
};

class BreakpointXMLData {
  public:
    FieldText Version;
    FieldText IsEnabled;
    FieldText IsVisible;
    FieldText IsEmulated;
    FieldText IsCondition;
    FieldText ConditionType;
    FieldText LocationType;
    TextPositionData TextPosition;
    FieldText NamedLocationText;
    FieldText NamedLocationLine;
    FieldText NamedLocationColumn;
    FieldText HitCountType;
    FieldText HitCountTarget;
    FieldText Language;
    FieldText IsMapped;
    FieldText BreakpointType;
    AddressLocationData AddressLocation;
    FieldText DataCount;
    FieldText IsTracepointActive;
    FieldText IsBreakWhenHit;
    FieldText IsRunMacroWhenHit;
    FieldText UseChecksum;
    FieldText Labels;
    FieldText RequestRemapped;
    FieldText parentIndex;
    // The elements of the breakpoint and its groups that none of the fields above holds, in file order.
    std::vector<KeptElement> Kept;

    // Empties all 42 texts, those of the nested groups included, and the kept elements.
    void Clear();

    // Orders by the lenient integer value of TextPosition.startLine only; equal lines are equivalent.
    bool operator<(const BreakpointXMLData& other) const;
};

// The field of a group's own element at this index (see KnownElements); null for the elements that
// are groups themselves (TextPosition, Checksum, AddressLocation).
FieldText* KnownField(BreakpointXMLData& data, KeptElement::Group group, int index);
const FieldText* KnownField(const BreakpointXMLData& data, KeptElement::Group group, int index);
// The group that a group's own element at this index opens, or the same group for a field.
KeptElement::Group InnerGroup(KeptElement::Group group, int index);

// Reads a decimal number the way atoi does: leading white space, an optional sign, digits up to
// the first other byte; no leading digits gives 0. Values past the 32-bit range saturate.
std::int32_t LenientInt(std::string_view text);

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
