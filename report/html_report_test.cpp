/*
 * Checks the HTML page as plain text: the tests build a report, from a shared fixture or by hand
 * through MakeReport, pass it to FormatHtml and search the returned string. A small set of helpers
 * cuts that string into file sections, table rows, attributes and source cells, so that a whole
 * table can be compared as one short line of text. No HTML parser is involved, so the expectations
 * depend on the exact markup, on attribute order in places, and on special characters being
 * escaped. Expected values are therefore written in their escaped form.
 */
#include "report/html_report.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/ui_texts.h"
#include "testing/report_fixture.h"

namespace report {
namespace {

// The search resumes one character after each match, not after its end, so overlapping matches
// count too.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The value of attribute name in the tag that starts at tag.
std::string AttributeOf(const std::string& html, std::size_t tag, const std::string& name) {
    // The first '>' after tag is taken as the tag's end, which holds as long as a '>' inside an
    // attribute value is written as &gt;.
    std::size_t end = html.find('>', tag);
    std::size_t at = html.find(" " + name + "=\"", tag);
    // An attribute found beyond the tag's end belongs to a later tag and counts as absent. An
    // absent attribute and an empty one both give "", which Rows relies on to leave out the line
    // or count.
    if (at == std::string::npos || at > end) return "";
    // Skips the leading space, the name, the equals sign and the opening quote: 8 characters for
    // class.
    at += name.size() + 3;
    return html.substr(at, html.find('"', at) - at);
}

// The file sections of a page, in page order.
std::vector<std::string> Sections(const std::string& html) {
    std::vector<std::string> sections;
    // The searched text stops before the tag's '>', because an id follows the class. Each piece
    // runs up to, but not including, its closing tag.
    for (std::size_t at = html.find("<section class=\"file\""); at != std::string::npos;
         at = html.find("<section class=\"file\"", at + 1)) {
        sections.push_back(html.substr(at, html.find("</section>", at) - at));
    }
    return sections;
}

// A section's rows, "|"-separated: "gap", "ctx 7", "hit 10 x3", "miss 15 x0".
std::string Rows(const std::string& section) {
    std::string rows;
    // Finds just the rows that carry a class as their first attribute. A gap row has no data-line
    // and a context row no data-count, so those parts drop out of the text.
    for (std::size_t at = section.find("<tr class=\""); at != std::string::npos;
         at = section.find("<tr class=\"", at + 1)) {
        if (!rows.empty()) rows += '|';
        rows += AttributeOf(section, at, "class");
        std::string line = AttributeOf(section, at, "data-line");
        if (!line.empty()) rows += " " + line;
        std::string count = AttributeOf(section, at, "data-count");
        if (!count.empty()) rows += " x" + count;
    }
    return rows;
}

// The source cell of a line of a section.
std::string SourceCell(const std::string& section, int line) {
    std::size_t row = section.find("data-line=\"" + std::to_string(line) + "\"");
    if (row == std::string::npos) return "(no row)";
    // The class value is left open here, so a cell with further classes after src is found too.
    // The text comes back as it stands in the page, with its entities not decoded.
    std::size_t cell = section.find("<td class=\"src", row);
    std::size_t start = section.find('>', cell) + 1;
    return section.substr(start, section.find("</td>", start) - start);
}

// The inner text of the element with this id.
std::string ById(const std::string& html, const std::string& id) {
    // The space before id keeps longer attribute names that end in id from matching. The text
    // returned ends at the next '<', so this suits elements that hold text before any child tag.
    std::size_t at = html.find(" id=\"" + id + "\"");
    if (at == std::string::npos) return "(none)";
    std::size_t start = html.find('>', at) + 1;
    return html.substr(start, html.find('<', start) - start);
}

std::string FixturePage() {
    return FormatHtml(testing_support::FixtureReport(), testing_support::FixtureSource,
                      testing_support::FixtureCp932ToUtf8);
}

TEST(FormatHtml, ShowsEachFilesSourceAroundItsMeasuredLines) {
    const std::string html = FixturePage();
    std::vector<std::string> sections = Sections(html);
    // An assertion that ends the test, since the sections are indexed below.
    ASSERT_EQ(sections.size(), 3u);

    EXPECT_NE(sections[0].find(">src/missing.cpp<"), std::string::npos);
    EXPECT_NE(sections[0].find(kSourceMissing), std::string::npos);
    // Without source there is no context to show, so the measured line stands alone, with an empty
    // cell and no gap rows.
    EXPECT_EQ(Rows(sections[0]), "miss 4 x0");
    EXPECT_EQ(SourceCell(sections[0], 4), "");

    EXPECT_NE(sections[1].find(">src/calc.cpp<"), std::string::npos);
    // Three lines of context surround each measured line: 10, 12 and 15 give 7 to 18. The ranges
    // overlap, so there is no gap between them, and the gaps at both ends stand for the lines left
    // out before 7 and after 18.
    EXPECT_EQ(Rows(sections[1]),
              "gap|ctx 7|ctx 8|ctx 9|hit 10 x3|ctx 11|hit 12 x3|ctx 13|ctx 14|miss 15 x0|ctx 16|ctx 17|ctx 18|gap");
    EXPECT_EQ(SourceCell(sections[1], 10), "    int result = a - b;");
    EXPECT_EQ(SourceCell(sections[1], 11), "    Log(&quot;a &lt; b &amp;&amp; \\&quot;x\\&quot;&quot;);");
    // Code page 932 shown as UTF-8.
    EXPECT_EQ(SourceCell(sections[1], 14), "// \xE8\xA1\xA8\xE3\x81\xAE\xE5\x90\x88\xE8\xA8\x88");

    EXPECT_NE(sections[2].find(">src/R&amp;D/\xE8\xA1\xA8.cpp<"), std::string::npos);
    // A file whose shown lines reach both its start and its end has no gap row.
    EXPECT_EQ(Rows(sections[2]), "hit 1 x1|ctx 2");
    EXPECT_EQ(SourceCell(sections[2], 1), "int \xE8\xA1\xA8() { return 1; }");
    EXPECT_EQ(SourceCell(sections[2], 2), "// \xE3\x82\xBD");
}

TEST(FormatHtml, GivesTheTotalsAndTheFilesWorstFirst) {
    const std::string html = FixturePage();
    EXPECT_EQ(ById(html, "total-lines"), "5");
    EXPECT_EQ(ById(html, "total-hit"), "3");
    EXPECT_EQ(ById(html, "total-not-hit"), "2");
    EXPECT_EQ(ById(html, "total-percent"), "60.0%");
    EXPECT_NE(html.find("<div class=\"hit\" style=\"width:60.0%\">"), std::string::npos);
    std::size_t table = html.find("<table class=\"files\" id=\"files\">");
    ASSERT_NE(table, std::string::npos);
    std::vector<std::string> files;
    // Starts at the file table, so rows of an earlier table cannot be picked up. The order
    // expected below is by share: 0 of 1, 2 of 3, then 1 of 1.
    for (std::size_t at = html.find("<tr><td data-v=\"", table); at != std::string::npos;
         at = html.find("<tr><td data-v=\"", at + 1)) {
        // The 4 steps over the row's opening tag, because AttributeOf looks no further than the
        // first '>' it meets.
        files.push_back(AttributeOf(html, at + 4, "data-v"));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"src/missing.cpp", "src/calc.cpp", "src/R&amp;D/\xE8\xA1\xA8.cpp"}));
    // What the logs held besides: the other run and the cut line.
    EXPECT_NE(html.find("<code>0badf00d</code> (2 "), std::string::npos);
    EXPECT_NE(html.find(std::string(kCutMessage) + "Hitmapper 1f3a9c02#1"), std::string::npos);
    EXPECT_EQ(html.find(kLegendBlocks), std::string::npos);
}

TEST(FormatHtml, ShowsEverySourceEncodingAsTheSameText) {
    // "表 ソ" and a line end in each encoding.
    struct Row {
        const char* name;
        // A std::string, not a char pointer, because the UTF-16 rows contain zero bytes. They give
        // their length for the same reason: 2 bytes of byte-order mark and five 2-byte units make
        // 12.
        std::string bytes;
    };
    // In code page 932 the second byte of both characters is 0x5C, the ASCII backslash, so this
    // text also shows whether the bytes are converted as pairs.
    const Row rows[] = {
        {"code page 932", "\x95\x5C \x83\x5C\r\n"},
        {"UTF-8", "\xE8\xA1\xA8 \xE3\x82\xBD\r\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xE8\xA1\xA8 \xE3\x82\xBD\r\n"},
        {"UTF-16 LE", std::string("\xFF\xFE\x68\x88\x20\x00\xBD\x30\x0D\x00\x0A\x00", 12)},
        {"UTF-16 BE", std::string("\xFE\xFF\x88\x68\x00\x20\x30\xBD\x00\x0D\x00\x0A", 12)},
    };
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back({1, "a.cpp", "a.cpp", 0, 0, "", ""});
    HitCounts counts;
    // The counts are indexed by tracepoint number. Numbers start at 1 here, so element 0 is a
    // filler.
    counts.hits = {0, 1};
    const Report report = MakeReport(manifest, counts);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string html = FormatHtml(
            report, [&](const std::string&) { return std::optional<std::string>(row.bytes); },
            testing_support::FixtureCp932ToUtf8);
        std::vector<std::string> sections = Sections(html);
        ASSERT_EQ(sections.size(), 1u);
        // The line end at the end of the source does not open a second line; otherwise "ctx 2"
        // would follow.
        EXPECT_EQ(Rows(sections[0]), "hit 1 x1");
        // Neither the byte-order mark nor the carriage return may remain in the cell, or the
        // comparison fails.
        EXPECT_EQ(SourceCell(sections[0], 1), "\xE8\xA1\xA8 \xE3\x82\xBD");
    }
}

TEST(FormatHtml, EscapesHostileNamesLabelsAndSources) {
    // Holds each of the five characters that the page must escape, in a form that would close the
    // inline script or open a tag if copied as is.
    const std::string hostile = "</script><img src=x onerror=alert(1)>&\"'";
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    // The same text goes in as path and label here, and below as log name, foreign run id and
    // source line, so each place that prints it is tested on its own.
    manifest.tracepoints.push_back({1, "x", ".\\" + hostile + ".cpp", 0, 0, hostile, "Hitmapper 1f3a9c02#1"});
    HitCounts counts;
    counts.hits = {0, 0};
    counts.logs.push_back({hostile + ".log", LogEncoding::kUtf8, 0, 0, true, ""});
    counts.foreignRuns.push_back({hostile, 1});
    const Report report = MakeReport(manifest, counts);
    const std::string html = FormatHtml(
        report, [&](const std::string&) { return std::optional<std::string>(hostile + "\n"); },
        testing_support::FixtureCp932ToUtf8);
    // The one script element is the page's own. The tag is searched without its '>' so that one
    // with attributes would count as well.
    EXPECT_EQ(Occurrences(html, "<script"), 1u);
    EXPECT_EQ(Occurrences(html, "</script>"), 1u);
    EXPECT_EQ(Occurrences(html, "<img"), 0u);
    // The words src and onerror stay readable: once the angle brackets are escaped they are plain
    // text.
    const std::string escaped = "&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;";
    EXPECT_EQ(SourceCell(Sections(html)[0], 1), escaped);
    EXPECT_NE(html.find("<span class=\"path\">" + escaped + ".cpp</span>"), std::string::npos);
    // In data-v and in the title below, the value stands between double quotes, so the escaped
    // quote matters there as much as the angle brackets.
    EXPECT_NE(html.find("<td data-v=\"" + escaped + ".cpp\">"), std::string::npos);
    EXPECT_NE(html.find(escaped + ".log"), std::string::npos);
    EXPECT_NE(html.find("<code>" + escaped + "</code>"), std::string::npos);
    EXPECT_NE(html.find("<td class=\"ln\" title=\"#1 " + escaped + "\">1</td>"), std::string::npos);
}

TEST(FormatHtml, FetchesNothingFromElsewhere) {
    const std::string html = FixturePage();
    for (const char* part : {"http:", "https:", "//", "src=", "<link", "@import", "url(", "<iframe", "<object"}) {
        SCOPED_TRACE(part);
        // "//" stands in the sources' comments only, inside table cells.
        if (std::string(part) == "//") {
            for (std::size_t at = html.find(part); at != std::string::npos; at = html.find(part, at + 1)) {
                // Compares with the first code table, so the style, the script or the header may
                // not contain "//", not even as a comment.
                EXPECT_GT(at, html.find("<table class=\"code\">"));
            }
            continue;
        }
        EXPECT_EQ(html.find(part), std::string::npos);
    }
    EXPECT_EQ(Occurrences(html, "<style>"), 1u);
    EXPECT_EQ(Occurrences(html, "<script>"), 1u);
    for (std::size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
        // The 12 characters are the whole of href="#file-, so a link may lead only to a file
        // section of the same page.
        EXPECT_EQ(html.compare(at, 12, "href=\"#file-"), 0);
    }
}

TEST(FormatHtml, ABlocksLinesTakeItsColourAndTheLegendSaysSo) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back({1, "a.cpp", "a.cpp", 1, 2, "", ""});
    manifest.tracepoints.push_back({2, "a.cpp", "a.cpp", 5, 5, "", ""});
    HitCounts counts;
    counts.hits = {0, 2, 0};
    const Report report = MakeReport(manifest, counts);
    // Seven lines: the block 2-3 hit, line 6 not hit, line 8 past the source's end.
    manifest.tracepoints.push_back({3, "a.cpp", "a.cpp", 7, 7, "", ""});
    // Each added tracepoint needs its own count at the index of its number, here 3.
    counts.hits.push_back(0);
    const std::string html = FormatHtml(
        MakeReport(manifest, counts),
        [](const std::string&) { return std::optional<std::string>("1\n2\n3\n4\n5\n6\n7\n"); },
        testing_support::FixtureCp932ToUtf8);
    EXPECT_NE(html.find(kLegendBlocks), std::string::npos);
    EXPECT_EQ(Rows(Sections(html)[0]), "ctx 1|hit 2 x2|hit block 3 x2|ctx 4|ctx 5|miss 6 x0|ctx 7|miss 8 x0");
    EXPECT_EQ(SourceCell(Sections(html)[0], 8), kNoSourceLine);
    EXPECT_TRUE(report.onePerBlock);
}

}  // namespace
}  // namespace report

namespace report {
namespace {

// A share as the page must show it: one decimal, rounded down.
std::string ShareText(std::uint64_t hit, std::uint64_t lines) {
    // Integer division rounds down: 2 of 3 gives 666 tenths, shown as 66.6, and 6 of 7 gives 85.7.
    // So a file with a missed line never reads 100.0. No lines at all counts as 100.0, which also
    // avoids a division by zero.
    std::uint64_t tenths = lines == 0 ? 1000 : hit * 1000 / lines;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

TEST(FormatHtml, EachRowOfTheFileTableLinksToItsFileAndShowsItsShare) {
    // Files of different sizes and shares, so that no row can borrow another's numbers.
    struct File {
        const char* path;
        std::vector<std::uint64_t> counts;  // by line, from line 1
    };
    const File files[] = {
        {".\\a.cpp", {1, 0, 0, 0}},          {".\\b.cpp", {3, 0, 2}}, {".\\c.cpp", {0, 0}}, {".\\d.cpp", {7}},
        {".\\e.cpp", {1, 1, 1, 1, 1, 1, 0}},
    };
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    HitCounts counts;
    // The filler at index 0 makes the size of the list equal to the next tracepoint number, which
    // the loop below relies on.
    counts.hits = {0};
    for (const File& file : files) {
        for (std::size_t line = 0; line < file.counts.size(); ++line) {
            const auto number = static_cast<std::uint32_t>(counts.hits.size());
            // One tracepoint per line, first and last line the same, so each element of counts
            // stands for one line of its file.
            manifest.tracepoints.push_back({number, file.path, file.path, static_cast<std::int32_t>(line),
                                            static_cast<std::int32_t>(line), "", ""});
            counts.hits.push_back(file.counts[line]);
        }
    }
    // No source is given: the file table is built from the counts and does not need it.
    const std::string html = FormatHtml(
        MakeReport(manifest, counts), [](const std::string&) { return std::nullopt; },
        testing_support::FixtureCp932ToUtf8);

    // Starting at the table's body leaves out its heading row, and the position of the body's end
    // keeps the loop from running on into later tables.
    const std::size_t body = html.find("<tbody>", html.find("<table class=\"files\""));
    const std::size_t end = html.find("</tbody>", body);
    std::vector<std::string> seen;
    for (std::size_t row = html.find("<tr>", body); row != std::string::npos && row < end;
         row = html.find("<tr>", row + 1)) {
        const std::string text = html.substr(row, html.find("</tr>", row) - row);
        const std::size_t link = text.find("<a href=\"#");
        ASSERT_NE(link, std::string::npos) << text;
        // The 10 is the length of the searched text up to and including '#', so target is the bare
        // id.
        const std::string target = text.substr(link + 10, text.find('"', link + 10) - link - 10);
        const std::size_t nameAt = text.find('>', link) + 1;
        const std::string path = text.substr(nameAt, text.find("</a>", nameAt) - nameAt);
        SCOPED_TRACE(path);
        seen.push_back(path);

        // The section the link leads to is this file's.
        const std::size_t section = html.find("<section class=\"file\" id=\"" + target + "\"");
        ASSERT_NE(section, std::string::npos) << target;
        // An id used twice would make the browser jump to the first one, which could be another
        // file's section.
        EXPECT_EQ(Occurrences(html, " id=\"" + target + "\""), 1u);
        // The 19 is the length of the span's opening tag.
        const std::size_t pathAt = html.find("<span class=\"path\">", section) + 19;
        EXPECT_EQ(html.substr(pathAt, html.find('<', pathAt) - pathAt), path);

        // Its share, as text and as the bar's width, from its own line counts.
        const File* file = nullptr;
        for (const File& candidate : files) {
            // The page shows paths without the leading ".\", so those two characters are dropped
            // before comparing.
            if (path == std::string(candidate.path).substr(2)) file = &candidate;
        }
        ASSERT_NE(file, nullptr);
        std::uint64_t hit = 0;
        // A line counts once however often it was hit: b.cpp with counts 3, 0 and 2 has 2 hit
        // lines of 3.
        for (std::uint64_t count : file->counts) hit += count > 0 ? 1 : 0;
        const std::string share = ShareText(hit, file->counts.size());
        EXPECT_NE(text.find("<span style=\"width:" + share + "%\"></span></span>" + share + "%</td>"),
                  std::string::npos)
            << text;
        // The cell with the number of lines comes directly before the one with the hit lines, and
        // searching both together ties the numbers to their columns.
        EXPECT_NE(text.find(">" + std::to_string(file->counts.size()) + "</td><td class=\"num\" data-v=\"" +
                            std::to_string(hit) + "\">" + std::to_string(hit) + "</td>"),
                  std::string::npos)
            << text;
    }
    // Also fails if the loop found no rows, in which case none of the checks above would have run.
    EXPECT_EQ(seen.size(), std::size(files));
}

// The page names the program and how it ended, lists the lines without code apart by reason, and
// shows them only as context; a page without the collector has none of it.
TEST(FormatHtml, NamesTheProgramAndListsLinesWithoutCodeApart) {
    const std::string html = FormatHtml(testing_support::CollectedFixtureReport(), testing_support::FixtureSource,
                                        testing_support::FixtureCp932ToUtf8);
    EXPECT_EQ(ById(html, "program"), "tests.exe --filter &quot;a b&quot;");
    const std::size_t end = html.find(" id=\"program-end\"");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(AttributeOf(html, end, "data-end"), "crashed");
    // The exit code of a crash is expected in hexadecimal; a normal exit, in a test below, shows
    // it in decimal.
    EXPECT_EQ(ById(html, "program-end"), "(" + std::string(kProgramCrashed) + " 0xC0000005)");

    std::vector<std::string> sections = Sections(html);
    ASSERT_EQ(sections.size(), 1u);  // plugin.cpp has no measured line
    EXPECT_EQ(Rows(sections[0]),
              "gap|ctx 7|ctx 8|ctx 9|hit 10 x1|ctx 11|hit 12 x7|miss block 13 x0|ctx 14|ctx 15|"
              "ctx 16|miss 17 x0|ctx 18|ctx 19|ctx 20|gap");

    const std::size_t list = html.find("<ul class=\"no-code\" id=\"no-code\">");
    ASSERT_NE(list, std::string::npos);
    // Cuts out the list, so the checks below cannot be met by text elsewhere on the page.
    const std::string items = html.substr(list, html.find("</ul>", list) - list);
    // Separate lines are listed with commas, as in 14, 21, and neighbouring lines are joined into
    // a range, as in 1-2 below.
    EXPECT_NE(items.find("<li data-reason=\"noCodeAtLine\"><code>src/calc.cpp</code> (" + std::string(kNoCodeAtLine) +
                         "): 14, 21</li>"),
              std::string::npos)
        << items;
    EXPECT_NE(items.find("<li data-reason=\"fileNotLoaded\"><code>src/dll/plugin.cpp</code> (" +
                         std::string(kFileNotLoaded) + "): 1-2</li>"),
              std::string::npos)
        << items;
    EXPECT_NE(items.find(std::string(kNoDebugInformation) + "<code>helper.dll</code>"), std::string::npos) << items;
    EXPECT_NE(items.find(std::string(kOptimisedModules) + "<code>fast.dll</code>"), std::string::npos) << items;
    EXPECT_NE(items.find(std::string(kUnmatchedFiles) + "<code>src/dll/plugin.cpp</code>"), std::string::npos) << items;

    const std::string plain = FixturePage();
    // These search the whole page, inline style and script included, so even a style rule with
    // such a name may appear only when there is a program to show.
    EXPECT_EQ(plain.find("no-code"), std::string::npos);
    EXPECT_EQ(plain.find("program"), std::string::npos);
}

TEST(FormatHtml, ListsTheTestsAndTheTestsOfEachLine) {
    // Both the source reader and the converter are null, so the page has to be made with neither.
    const std::string page = FormatHtml(testing_support::CollectedFixtureReportWithTests(), nullptr, nullptr);
    EXPECT_NE(page.find("<tr id=\"test-3\"><td class=\"num\">3</td><td><code>t.exe --case=&lt;c&gt;</code></td>"
                        "<td class=\"crashed\" data-result=\"crashed\">"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<td class=\"num\">0.125</td><td class=\"num\">0</td></tr>"), std::string::npos);
    // Line 12: three tests, all shown; a fourth would be counted.
    EXPECT_NE(page.find("data-line=\"12\" data-count=\"7\"><td class=\"ln\""), std::string::npos);
    // The numbers in data-tests are the ones used in the row ids of the test table, such as
    // test-3, separated by spaces.
    EXPECT_NE(page.find("<span class=\"tests\" data-tests=\"1 2 4\""), std::string::npos) << page;
    EXPECT_NE(page.find("<span class=\"tests\" data-tests=\"1 4\""), std::string::npos) << page;
}

// The header's program line: how the program ended, the file its output went to only when there is
// one, and both times, each with its own figure.
TEST(FormatHtml, TheProgramLineGivesTheOutputFileOnlyWhenThereIsOneAndBothTimes) {
    struct Row {
        const char* name;
        std::string outputFile;
        std::string line;  // from the end's opening parenthesis to the end of the header's run line
    } rows[] = {
        {"output passed through", "",
         "(" + std::string(kProgramExited) + " 3)</span> &middot; " + kProgramSeconds + " 1.500" + kSecondsUnit + ", " +
             kCollectorSeconds + " 2.250" + kSecondsUnit + "</div>"},
        {"output to a file", "C:\\r&d\\page.output.txt",
         "(" + std::string(kProgramExited) + " 3)</span> &middot; " + kProgramOutputCaption +
             " <code id=\"program-output\">C:\\r&amp;d\\page.output.txt</code> &middot; " + kProgramSeconds + " 1.500" +
             kSecondsUnit + ", " + kCollectorSeconds + " 2.250" + kSecondsUnit + "</div>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled by hand, without MakeReport and without files, since only the header matters
        // here.
        Report report;
        report.runId = "1f3a9c02";
        report.program.emplace();
        report.program->command = "t.exe";
        report.program->end = ProgramRun::End::kExited;
        report.program->exitCode = 3;
        report.program->outputFile = row.outputFile;
        report.program->programSeconds = 1.5;
        // Differs from the other two times and is absent from the expected line, so a mix-up of
        // the three would show.
        report.program->symbolSeconds = 0.125;
        report.program->collectorSeconds = 2.25;
        const std::string html =
            FormatHtml(report, testing_support::FixtureSource, testing_support::FixtureCp932ToUtf8);
        const std::size_t end = html.find("<span id=\"program-end\"");
        ASSERT_NE(end, std::string::npos) << html;
        const std::size_t from = html.find('>', end) + 1;
        // The comparison runs to the line break, so the end, the output file and the times must
        // stay on one line of the HTML, with nothing after them.
        EXPECT_EQ(html.substr(from, html.find('\n', from) - from), row.line);
    }
}

// The page's lists of modules and files name each one apart from the next.
TEST(FormatHtml, ListsEveryModuleAndFileOfTheProgramApartFromTheNext) {
    // A changed copy of the fixture report, with two or three names per list, because a single
    // name could not show a missing separator.
    Report report = testing_support::CollectedFixtureReport();
    report.program->noDebugInformation = {"helper.dll", "plain.dll"};
    report.program->optimised = {"fast.dll", "faster.dll", "fastest.dll"};
    report.program->unmatchedFiles = {"src/dll/plugin.cpp", "src/<gone>.cpp"};
    const std::string html = FormatHtml(report, testing_support::FixtureSource, testing_support::FixtureCp932ToUtf8);
    for (const std::string& item :
         {std::string(kUnmatchedFiles) + "<code>src/dll/plugin.cpp</code>, <code>src/&lt;gone&gt;.cpp</code></li>",
          std::string(kNoDebugInformation) + "<code>helper.dll</code>, <code>plain.dll</code></li>",
          std::string(kOptimisedModules) +
              "<code>fast.dll</code>, <code>faster.dll</code>, <code>fastest.dll</code></li>"}) {
        // Each expected text runs from the opening of the item to its closing tag, so a missing,
        // extra or reordered name fails the check.
        EXPECT_NE(html.find("<li class=\"modules\">" + item), std::string::npos) << item;
    }
}

}  // namespace
}  // namespace report
