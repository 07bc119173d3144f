/*
 * Turns a finished report into one XML string. Files are first grouped by folder in sorted maps,
 * then written from the outside in: coverage, package, class, line. The root's figures come
 * straight from the report's totals, a package's are summed here from its files, and a class uses
 * its file's own. Branch figures and complexity are constants, as the report supplies only line
 * counts.
 */
#include "report/cobertura_report.h"

#include <cstdio>
#include <map>
#include <vector>

#include "text/escape.h"

namespace report {
namespace {

// A rate between 0 and 1 with four decimals ("0.7500"); 1 for no lines.
std::string Rate(const LineTotals& totals) {
    // Whole-number division cuts off instead of rounding: 2 of 3 lines give 6666, so "0.6666", and
    // a file with one line missed never shows 1.0000. Formatting integers also keeps the decimal
    // point independent of the locale.
    std::uint64_t tenThousandths = totals.lines == 0 ? 10000 : totals.hit * 10000 / totals.lines;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%04u", static_cast<unsigned>(tenThousandths / 10000),
                  static_cast<unsigned>(tenThousandths % 10000));
    return text;
}

// Only the value is escaped, so name must already be valid XML. The leading space lets calls be
// chained directly behind a tag name.
std::string Attribute(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + text::Escape(value, text::EscapeFor::kXmlAttribute) + "\"";
}

std::string Folder(const std::string& displayPath) {
    std::size_t slash = displayPath.rfind('/');
    return slash == std::string::npos ? "." : displayPath.substr(0, slash);
}

}  // namespace

std::string FormatCobertura(const Report& report, std::string_view sourceFolder, std::int64_t timestamp) {
    // Packages by folder name, classes by file name: the order tools show them in.
    std::map<std::string, std::map<std::string, const FileReport*>> packages;
    // The maps point into report.files, which outlives them. A path has one entry: a later file
    // with the same displayPath replaces the earlier.
    for (const FileReport& file : report.files) packages[Folder(file.displayPath)][file.displayPath] = &file;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<coverage";
    out += Attribute("line-rate", Rate(report.totals)) + Attribute("branch-rate", "0") +
           Attribute("lines-covered", std::to_string(report.totals.hit)) +
           Attribute("lines-valid", std::to_string(report.totals.lines)) + Attribute("branches-covered", "0") +
           Attribute("branches-valid", "0") + Attribute("complexity", "0") + Attribute("version", "Hitmapper") +
           Attribute("timestamp", std::to_string(timestamp)) + ">\n";
    out += "\t<sources>\n\t\t<source>" + text::Escape(sourceFolder, text::EscapeFor::kXmlAttribute) +
           "</source>\n\t</sources>\n";
    out += "\t<packages>\n";
    for (const auto& [name, classes] : packages) {
        // The rate is taken from summed lines, not averaged over files: 2 of 3 and 0 of 1 make 2
        // of 4, "0.5000", where an average would give 0.3333.
        LineTotals totals;
        for (const auto& [path, file] : classes) {
            totals.lines += file->totals.lines;
            totals.hit += file->totals.hit;
        }
        out += "\t\t<package" + Attribute("name", name) + Attribute("line-rate", Rate(totals)) +
               Attribute("branch-rate", "0") + Attribute("complexity", "0") + ">\n\t\t\t<classes>\n";
        for (const auto& [path, file] : classes) {
            out += "\t\t\t\t<class" + Attribute("name", path) + Attribute("filename", path) +
                   Attribute("line-rate", Rate(file->totals)) + Attribute("branch-rate", "0") +
                   Attribute("complexity", "0") + ">\n";
            out += "\t\t\t\t\t<methods/>\n\t\t\t\t\t<lines>\n";
            for (const ReportLine& line : file->lines) {
                out += "\t\t\t\t\t\t<line" + Attribute("number", std::to_string(line.line)) +
                       Attribute("hits", std::to_string(line.count)) + Attribute("branch", "false") + "/>\n";
            }
            out += "\t\t\t\t\t</lines>\n\t\t\t\t</class>\n";
        }
        out += "\t\t\t</classes>\n\t\t</package>\n";
    }
    out += "\t</packages>\n</coverage>\n";
    return out;
}

}  // namespace report
