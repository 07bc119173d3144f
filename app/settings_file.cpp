#include "app/settings_file.h"

#include "breakpoints/breakpoint_xml_data.h"

void SplitString(std::string text, std::vector<std::string>& list, std::string delimiter) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t found = text.find(delimiter, start);
        if (found == std::string::npos) found = text.size();
        list.push_back(text.substr(start, found - start));
        start = found + 1;
    }
}

LoadedSettings ParseSettings(std::string_view content) {
    std::size_t zero = content.find('\0');
    if (zero != std::string_view::npos) content = content.substr(0, zero);
    std::vector<std::string> fileDataList;
    SplitString(std::string(content), fileDataList, "\n");

    LoadedSettings loaded;
    if (fileDataList.size() < 7) {
        return loaded;
    }
    std::array<int, 7> options{};
    for (std::size_t i = 0; i < 7; ++i) {
        options[i] = LenientInt(fileDataList[i]);
    }
    loaded.options = options;
    for (std::size_t i = 7; i < fileDataList.size() && i < 12; ++i) {
        loaded.texts.push_back(fileDataList[i]);
    }
    loaded.builtIn = fileDataList.size() > 12 && LenientInt(fileDataList[12]) == 1;
    return loaded;
}

std::string FormatSettings(const std::array<int, 7>& options, const std::array<std::string, 5>& texts,
                           bool builtIn) {
    std::string content;
    for (int value : options) {
        content += std::to_string(value) + "\n";
    }
    for (const std::string& text : texts) {
        content += text + "\n";
    }
    if (builtIn) content += "1\n";
    return content;
}
