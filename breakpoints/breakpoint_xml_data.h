// One breakpoint of a breakpoint file: 42 texts named after their XML elements, held as the bytes
// that stood between the element's tags (or that the file update put there). See docs/breakpoint-file.md.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An element of a breakpoint (or of its TextPosition, Checksum or AddressLocation) that no field
// holds, kept as it was read: a debugger writes more than the 42 fields (conditions, tracepoints,
// newer versions' fields), and all of it belongs to the user.
struct KeptElement {
    enum class Group : std::uint8_t { kBreakpoint, kTextPosition, kChecksum, kAddressLocation };
    Group group;
    // The element of the group it followed: an index into the group's known elements in file order
    // (KnownElements), -1 at the start of the group. It is written back right after that one.
    std::int8_t after;
    std::string text;  // the whole element, from the '<' of its start tag through the end tag's '>'

    bool operator==(const KeptElement& other) const {
        return group == other.group && after == other.after && text == other.text;
    }
};

// The names of a group's own elements, in the order the writer writes them (NamedLocationText,
// NamedLocationLine and NamedLocationColumn among them, though they are not written).
const std::vector<std::string_view>& KnownElements(KeptElement::Group group);
// The index of a group's own element of this name (exact, case-sensitive), -1 for none.
int KnownElementIndex(KeptElement::Group group, std::string_view name);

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
    // The elements of the breakpoint and its groups that none of the fields above holds, in file order.
    std::vector<KeptElement> Kept;

    // Empties all 42 texts, those of the nested groups included, and the kept elements.
    void Clear();

    // Orders by the lenient integer value of TextPosition.startLine only; equal lines are equivalent.
    bool operator<(const BreakpointXMLData& other) const;
};

// The field of a group's own element at this index (see KnownElements); null for the elements that
// are groups themselves (TextPosition, Checksum, AddressLocation).
std::string* KnownField(BreakpointXMLData& data, KeptElement::Group group, int index);
// The group that a group's own element at this index opens, or the same group for a field.
KeptElement::Group InnerGroup(KeptElement::Group group, int index);

// Reads a decimal number the way atoi does: leading white space, an optional sign, digits up to
// the first other byte; no leading digits gives 0. Values past the 32-bit range saturate.
std::int32_t LenientInt(std::string_view text);

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_DATA_H_
