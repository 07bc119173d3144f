#include "app/settings_file.h"

#include <iterator>

#include "breakpoints/breakpoint_xml_data.h"

void SplitString(std::string text, std::vector<std::string>& list, std::string delimiter) {
    std::size_t start = 0;
    // Equality lets a last empty piece through: for "a\n" the second round starts at 2, the text's
    // size, and adds "".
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
    // The piece after the last line feed counts too: six lines ended by line feeds make seven
    // pieces, the last one empty and read as 0.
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
    auto flag = [&](std::size_t line) { return fileDataList.size() > line && LenientInt(fileDataList[line]) == 1; };
    MoreSettings& more = loaded.more;
    more.builtIn = flag(12);
    more.codeLinesOnly = flag(13);
    more.onePerBlock = flag(14);
    more.filterFiles = flag(15);
    // A text line counts only when a line feed ends it, as the five texts do when written.
    if (fileDataList.size() > 17) more.files = fileDataList[16];
    if (fileDataList.size() > 18) more.exclude = fileDataList[17];
    more.ignoreCodePage = flag(18);
    more.trace = flag(19);
    more.follow = flag(20);
    return loaded;
}

const char kDefaultFilePatterns[] =
    "*.c;*.cc;*.cpp;*.cxx;*.c++;*.h;*.hh;*.hpp;*.hxx;*.h++;*.inl;*.ipp;*.tcc;*.cs;*.java;*.js;*.jsx;*.mjs;*.cjs;"
    "*.ts;*.tsx";

// A switch made true here would still load as false from a file without its line, since flag gives
// false for a missing line.
MoreSettings DefaultMoreSettings() {
    MoreSettings more;
    more.files = kDefaultFilePatterns;
    return more;
}

// FormatSettings compares with the defaults through this; a field left out here could be changed
// and not be written.
bool MoreSettings::operator==(const MoreSettings& other) const {
    return builtIn == other.builtIn && codeLinesOnly == other.codeLinesOnly && onePerBlock == other.onePerBlock &&
           filterFiles == other.filterFiles && files == other.files && exclude == other.exclude &&
           ignoreCodePage == other.ignoreCodePage && trace == other.trace &&
           follow == other.follow;
}

std::string FormatSettings(const std::array<int, 7>& options, const std::array<std::string, 5>& texts,
                           const MoreSettings& more) {
    std::string content;
    for (int value : options) {
        content += std::to_string(value) + "\n";
    }
    for (const std::string& text : texts) {
        content += text + "\n";
    }
    if (more == DefaultMoreSettings()) return content;
    for (bool value : {more.builtIn, more.codeLinesOnly, more.onePerBlock, more.filterFiles}) {
        content += value ? "1\n" : "0\n";
    }
    content += more.files + "\n" + more.exclude + "\n";
    // The switches after line 18, each written when it or one after it is on.
    const bool later[] = {more.ignoreCodePage, more.trace, more.follow};
    std::size_t last = 0;
    for (std::size_t i = 0; i < std::size(later); ++i) {
        if (later[i]) last = i + 1;
    }
    for (std::size_t i = 0; i < last; ++i) content += later[i] ? "1\n" : "0\n";
    return content;
}
