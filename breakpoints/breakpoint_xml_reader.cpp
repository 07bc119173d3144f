#include "breakpoints/breakpoint_xml_reader.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first element's inner text, if ExtractElements finds one.
bool FirstInner(std::string_view element, std::string& content) {
    std::vector<std::string> inner;
    ExtractElements(element, inner, ExtractMode::kInner);
    if (inner.empty()) {
        return false;
    }
    content = std::move(inner.front());
    return true;
}

// Calls store(name, content) for each whole child element of text, in order.
template <typename Store>
void ForEachChild(std::string_view text, Store store) {
    std::vector<std::string> children;
    ExtractElements(text, children, ExtractMode::kWhole);
    std::string content;
    for (const std::string& child : children) {
        if (FirstInner(child, content)) {
            store(GetTagName(child, 0), content);
        }
    }
}

}  // namespace

void ExtractElements(std::string_view text, std::vector<std::string>& list, ExtractMode mode) {
    const std::size_t length = text.size();
    int depth = 0;
    std::string candidateName;
    std::size_t candidateStart = 0;
    // The first '>' at or after the scan position. The scan only moves forward, so this search
    // does too, which keeps the whole scan linear.
    std::size_t nextClose = 0;
    auto closeAtOrAfter = [&](std::size_t pos) {
        if (nextClose != kNone && nextClose < pos) {
            nextClose = text.find('>', pos);
        }
        return nextClose;
    };
    nextClose = text.find('>');

    for (std::size_t pos = 0; pos < length; ++pos) {
        if (text[pos] != '<') {
            continue;
        }
        std::size_t close = closeAtOrAfter(pos);
        if (close == kNone) {
            return;  // a tag that never closes: nothing after it can complete
        }
        if (pos + 1 < length && text[pos + 1] == '/') {
            --depth;
            if (depth == 0 && GetTagName(text, pos) == candidateName) {
                if (mode == ExtractMode::kInner) {
                    std::size_t startClose = text.find('>', candidateStart);
                    list.emplace_back(text.substr(startClose + 1, pos - startClose - 1));
                } else {
                    list.emplace_back(text.substr(candidateStart, close - candidateStart + 1));
                }
                pos = close;
            }
        } else {
            if (text[close - 1] != '/') {
                if (depth == 0) {
                    candidateName = GetTagName(text, pos);
                    candidateStart = pos;
                }
                ++depth;
            }
            pos = close;
        }
    }
}

std::string GetTagName(std::string_view text, std::size_t pos) {
    std::size_t open = text.find('<', pos);
    if (open == kNone) {
        return {};
    }
    std::size_t start = open + 1;
    if (start < text.size() && text[start] == '/') {
        ++start;
    }
    std::size_t end = text.find_first_of(" />", start);
    if (end == kNone) {
        end = text.size();
    }
    return std::string(text.substr(start, end - start));
}

namespace {

std::string* TopLevelField(BreakpointXMLData& data, const std::string& name) {
    struct Entry {
        const char* name;
        std::string BreakpointXMLData::*field;
    };
    static const Entry kFields[] = {
        {"Version", &BreakpointXMLData::Version},
        {"IsEnabled", &BreakpointXMLData::IsEnabled},
        {"IsVisible", &BreakpointXMLData::IsVisible},
        {"IsEmulated", &BreakpointXMLData::IsEmulated},
        {"IsCondition", &BreakpointXMLData::IsCondition},
        {"ConditionType", &BreakpointXMLData::ConditionType},
        {"LocationType", &BreakpointXMLData::LocationType},
        {"NamedLocationText", &BreakpointXMLData::NamedLocationText},
        {"NamedLocationLine", &BreakpointXMLData::NamedLocationLine},
        {"NamedLocationColumn", &BreakpointXMLData::NamedLocationColumn},
        {"HitCountType", &BreakpointXMLData::HitCountType},
        {"HitCountTarget", &BreakpointXMLData::HitCountTarget},
        {"Language", &BreakpointXMLData::Language},
        {"IsMapped", &BreakpointXMLData::IsMapped},
        {"BreakpointType", &BreakpointXMLData::BreakpointType},
        {"DataCount", &BreakpointXMLData::DataCount},
        {"IsTracepointActive", &BreakpointXMLData::IsTracepointActive},
        {"IsBreakWhenHit", &BreakpointXMLData::IsBreakWhenHit},
        {"IsRunMacroWhenHit", &BreakpointXMLData::IsRunMacroWhenHit},
        {"UseChecksum", &BreakpointXMLData::UseChecksum},
        {"Labels", &BreakpointXMLData::Labels},
        {"RequestRemapped", &BreakpointXMLData::RequestRemapped},
        {"parentIndex", &BreakpointXMLData::parentIndex},
    };
    for (const Entry& entry : kFields) {
        if (name == entry.name) {
            return &(data.*entry.field);
        }
    }
    return nullptr;
}

std::string* TextPositionField(TextPositionData& position, const std::string& name) {
    struct Entry {
        const char* name;
        std::string TextPositionData::*field;
    };
    static const Entry kFields[] = {
        {"Version", &TextPositionData::Version},
        {"FileName", &TextPositionData::FileName},
        {"startLine", &TextPositionData::startLine},
        {"StartColumn", &TextPositionData::StartColumn},
        {"EndLine", &TextPositionData::EndLine},
        {"EndColumn", &TextPositionData::EndColumn},
        {"MarkerId", &TextPositionData::MarkerId},
        {"IsLineBased", &TextPositionData::IsLineBased},
        {"IsDocumentPathNotFound", &TextPositionData::IsDocumentPathNotFound},
        {"ShouldUpdateTextSpan", &TextPositionData::ShouldUpdateTextSpan},
    };
    for (const Entry& entry : kFields) {
        if (name == entry.name) {
            return &(position.*entry.field);
        }
    }
    return nullptr;
}

std::string* ChecksumField(ChecksumData& checksum, const std::string& name) {
    if (name == "Version") return &checksum.Version;
    if (name == "Algorithm") return &checksum.Algorithm;
    if (name == "ByteCount") return &checksum.ByteCount;
    if (name == "Bytes") return &checksum.Bytes;
    return nullptr;
}

std::string* AddressLocationField(AddressLocationData& address, const std::string& name) {
    if (name == "Version") return &address.Version;
    if (name == "MarkerId") return &address.MarkerId;
    if (name == "FunctionLine") return &address.FunctionLine;
    if (name == "FunctionColumn") return &address.FunctionColumn;
    if (name == "Language") return &address.Language;
    return nullptr;
}

}  // namespace

void SetBreakpointField(BreakpointXMLData& data, const std::string& name, const std::string& content) {
    if (std::string* field = TopLevelField(data, name)) {
        *field = content;
    } else if (name == "TextPosition") {
        ForEachChild(content, [&](const std::string& childName, const std::string& childContent) {
            if (std::string* field = TextPositionField(data.TextPosition, childName)) {
                *field = childContent;
            } else if (childName == "Checksum") {
                ForEachChild(childContent, [&](const std::string& sumName, const std::string& sumContent) {
                    if (std::string* sumField = ChecksumField(data.TextPosition.Checksum, sumName)) {
                        *sumField = sumContent;
                    }
                });
            }
        });
    } else if (name == "AddressLocation") {
        ForEachChild(content, [&](const std::string& childName, const std::string& childContent) {
            if (std::string* field = AddressLocationField(data.AddressLocation, childName)) {
                *field = childContent;
            }
        });
    }
}

bool ParseBreakpointXML(std::string_view text, std::vector<BreakpointXMLData>& list) {
    // The first '>' normally closes the XML declaration (with any byte-order mark before it).
    std::size_t declarationEnd = text.find('>');
    std::string_view rest = declarationEnd == kNone ? std::string_view() : text.substr(declarationEnd + 1);

    std::vector<std::string> root;
    ExtractElements(rest, root, ExtractMode::kInner);
    if (root.empty()) {
        return false;
    }
    std::vector<std::string> collections;
    ExtractElements(root.front(), collections, ExtractMode::kInner);

    BreakpointXMLData data;
    std::vector<std::string> breakpoints;
    std::vector<std::string> fields;
    std::string content;
    for (const std::string& collection : collections) {
        breakpoints.clear();
        ExtractElements(collection, breakpoints, ExtractMode::kInner);
        for (const std::string& breakpoint : breakpoints) {
            data.Clear();
            fields.clear();
            ExtractElements(breakpoint, fields, ExtractMode::kWhole);
            for (const std::string& field : fields) {
                if (FirstInner(field, content)) {
                    SetBreakpointField(data, GetTagName(field, 0), content);
                }
            }
            list.push_back(data);
        }
    }
    return true;
}
