/*
 * Decodes a source's bytes to UTF-8 and copies each line out by its offset in the decoded text, so
 * the result outlives that text.
 */
#include "report/source_text.h"

#include "comparer/engine/lines.h"
#include "comparer/engine/text_encoding.h"

namespace report {

std::vector<std::string> SourceLines(std::string_view bytes, const text::Cp932ToUtf8& fromCp932) {
    const std::string text = comparer::ToComparableUtf8(bytes, fromCp932);
    std::vector<std::string> lines;
    for (const comparer::Line& line : comparer::SplitLines(text)) {
        lines.emplace_back(text, line.offset, line.length);
    }
    return lines;
}

}  // namespace report
