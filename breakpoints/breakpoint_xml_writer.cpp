#include "breakpoints/breakpoint_xml_writer.h"

namespace {

// A leaf element at the given depth, written from the element's name.
void WriteLeaf(std::string& out, std::string_view tabs, std::string_view name, std::string_view value) {
    out.append(tabs);
    out += '<';
    out.append(name);
    out += '>';
    out.append(value);
    out += "</";
    out.append(name);
    out += ">\n";
}

void WriteBreakpoint(std::string& out, const BreakpointXMLData& data) {
    constexpr std::string_view k3 = "\t\t\t";
    constexpr std::string_view k4 = "\t\t\t\t";
    constexpr std::string_view k5 = "\t\t\t\t\t";
    const TextPositionData& position = data.TextPosition;
    const ChecksumData& checksum = position.Checksum;
    const AddressLocationData& address = data.AddressLocation;

    WriteText(out, "\t\t<Breakpoint>\n");
    WriteLeaf(out, k3, "Version", data.Version);
    WriteLeaf(out, k3, "IsEnabled", data.IsEnabled);
    WriteLeaf(out, k3, "IsVisible", data.IsVisible);
    WriteLeaf(out, k3, "IsEmulated", data.IsEmulated);
    WriteLeaf(out, k3, "IsCondition", data.IsCondition);
    WriteLeaf(out, k3, "ConditionType", data.ConditionType);
    WriteLeaf(out, k3, "LocationType", data.LocationType);
    WriteText(out, "\t\t\t<TextPosition>\n");
    WriteLeaf(out, k4, "Version", position.Version);
    WriteLeaf(out, k4, "FileName", position.FileName);
    WriteLeaf(out, k4, "startLine", position.startLine);
    WriteLeaf(out, k4, "StartColumn", position.StartColumn);
    WriteLeaf(out, k4, "EndLine", position.EndLine);
    WriteLeaf(out, k4, "EndColumn", position.EndColumn);
    WriteLeaf(out, k4, "MarkerId", position.MarkerId);
    WriteLeaf(out, k4, "IsLineBased", position.IsLineBased);
    WriteLeaf(out, k4, "IsDocumentPathNotFound", position.IsDocumentPathNotFound);
    WriteLeaf(out, k4, "ShouldUpdateTextSpan", position.ShouldUpdateTextSpan);
    WriteText(out, "\t\t\t\t<Checksum>\n");
    WriteLeaf(out, k5, "Version", checksum.Version);
    WriteLeaf(out, k5, "Algorithm", checksum.Algorithm);
    WriteLeaf(out, k5, "ByteCount", checksum.ByteCount);
    // The checksum bytes are never written, whatever the record holds.
    WriteText(out, "\t\t\t\t\t<Bytes />\n");
    WriteText(out, "\t\t\t\t</Checksum>\n");
    WriteText(out, "\t\t\t</TextPosition>\n");
    WriteLeaf(out, k3, "HitCountType", data.HitCountType);
    WriteLeaf(out, k3, "HitCountTarget", data.HitCountTarget);
    WriteLeaf(out, k3, "Language", data.Language);
    WriteLeaf(out, k3, "IsMapped", data.IsMapped);
    WriteLeaf(out, k3, "BreakpointType", data.BreakpointType);
    WriteText(out, "\t\t\t<AddressLocation>\n");
    WriteLeaf(out, k4, "Version", address.Version);
    WriteLeaf(out, k4, "MarkerId", address.MarkerId);
    WriteLeaf(out, k4, "FunctionLine", address.FunctionLine);
    WriteLeaf(out, k4, "FunctionColumn", address.FunctionColumn);
    WriteLeaf(out, k4, "Language", address.Language);
    WriteText(out, "\t\t\t</AddressLocation>\n");
    WriteLeaf(out, k3, "DataCount", data.DataCount);
    WriteLeaf(out, k3, "IsTracepointActive", data.IsTracepointActive);
    WriteLeaf(out, k3, "IsBreakWhenHit", data.IsBreakWhenHit);
    WriteLeaf(out, k3, "IsRunMacroWhenHit", data.IsRunMacroWhenHit);
    WriteLeaf(out, k3, "UseChecksum", data.UseChecksum);
    if (data.Labels.empty()) {
        WriteText(out, "\t\t\t<Labels />\n");
    } else {
        WriteElement(out, "\t\t\t<Labels>", data.Labels, "</Labels>");
    }
    WriteLeaf(out, k3, "RequestRemapped", data.RequestRemapped);
    WriteLeaf(out, k3, "parentIndex", data.parentIndex);
    WriteText(out, "\t\t</Breakpoint>\n");
}

}  // namespace

void WriteText(std::string& out, std::string_view text) {
    out.append(text);
}

void WriteElement(std::string& out, std::string_view startTag, std::string_view value, std::string_view endTag) {
    out.append(startTag);
    out.append(value);
    out.append(endTag);
    out += '\n';
}

std::string FormatBreakpointXML(const std::vector<BreakpointXMLData>& list) {
    std::string out;
    out.reserve(256 + list.size() * 1600);
    WriteText(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    WriteText(out,
              "<BreakpointCollection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n");
    WriteText(out, "\t<Breakpoints>\n");
    for (const BreakpointXMLData& data : list) {
        WriteBreakpoint(out, data);
    }
    WriteText(out, "\t</Breakpoints>\n");
    WriteText(out, "</BreakpointCollection>\n");
    return out;
}
