/*
 * Checks the XML as text, from reports built by fixtures or by MakeReport from a small manifest.
 * The first test compares the whole document, so a change to a tab, an attribute's order or a
 * rounding rule fails it; the other two search for the fragments that matter to them.
 */
#include "report/cobertura_report.h"

#include <gtest/gtest.h>

#include "testing/report_fixture.h"

namespace report {
namespace {

TEST(FormatCobertura, HoldsOnlyTheMeasuredLinesByFolderAndFile) {
    // The root counts 3 of 5 lines, made up of 2 of 3 in calc.cpp, 0 of 1 in missing.cpp and 1 of
    // 1 in the last file. "src" comes before "src/R&D" because the maps sort a prefix first, by
    // the unescaped names. The ampersand is escaped in every attribute, while the UTF-8 bytes of
    // the last file name and the backslashes of the source folder pass through unchanged.
    EXPECT_EQ(FormatCobertura(testing_support::FixtureReport(), "C:\\work\\sln", 1700000000000),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<coverage line-rate=\"0.6000\" branch-rate=\"0\" lines-covered=\"3\" lines-valid=\"5\" "
              "branches-covered=\"0\" branches-valid=\"0\" complexity=\"0\" version=\"Hitmapper\" "
              "timestamp=\"1700000000000\">\n"
              "\t<sources>\n"
              "\t\t<source>C:\\work\\sln</source>\n"
              "\t</sources>\n"
              "\t<packages>\n"
              "\t\t<package name=\"src\" line-rate=\"0.5000\" branch-rate=\"0\" complexity=\"0\">\n"
              "\t\t\t<classes>\n"
              "\t\t\t\t<class name=\"src/calc.cpp\" filename=\"src/calc.cpp\" line-rate=\"0.6666\" branch-rate=\"0\" "
              "complexity=\"0\">\n"
              "\t\t\t\t\t<methods/>\n"
              "\t\t\t\t\t<lines>\n"
              "\t\t\t\t\t\t<line number=\"10\" hits=\"3\" branch=\"false\"/>\n"
              "\t\t\t\t\t\t<line number=\"12\" hits=\"3\" branch=\"false\"/>\n"
              "\t\t\t\t\t\t<line number=\"15\" hits=\"0\" branch=\"false\"/>\n"
              "\t\t\t\t\t</lines>\n"
              "\t\t\t\t</class>\n"
              "\t\t\t\t<class name=\"src/missing.cpp\" filename=\"src/missing.cpp\" line-rate=\"0.0000\" "
              "branch-rate=\"0\" complexity=\"0\">\n"
              "\t\t\t\t\t<methods/>\n"
              "\t\t\t\t\t<lines>\n"
              "\t\t\t\t\t\t<line number=\"4\" hits=\"0\" branch=\"false\"/>\n"
              "\t\t\t\t\t</lines>\n"
              "\t\t\t\t</class>\n"
              "\t\t\t</classes>\n"
              "\t\t</package>\n"
              "\t\t<package name=\"src/R&amp;D\" line-rate=\"1.0000\" branch-rate=\"0\" complexity=\"0\">\n"
              "\t\t\t<classes>\n"
              "\t\t\t\t<class name=\"src/R&amp;D/\xE8\xA1\xA8.cpp\" filename=\"src/R&amp;D/\xE8\xA1\xA8.cpp\" "
              "line-rate=\"1.0000\" branch-rate=\"0\" complexity=\"0\">\n"
              "\t\t\t\t\t<methods/>\n"
              "\t\t\t\t\t<lines>\n"
              "\t\t\t\t\t\t<line number=\"1\" hits=\"1\" branch=\"false\"/>\n"
              "\t\t\t\t\t</lines>\n"
              "\t\t\t\t</class>\n"
              "\t\t\t</classes>\n"
              "\t\t</package>\n"
              "\t</packages>\n"
              "</coverage>\n");
}

// The manifest's ".\main.cpp" is expected as "main.cpp", which has no slash left, so the folder
// falls back to ".".
TEST(FormatCobertura, AFileAtTheTopIsInThePackageDot) {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back({1, ".\\main.cpp", ".\\main.cpp", 0, 0, "", ""});
    HitCounts counts;
    // The expected rate of 1.0000 needs the single tracepoint to get the 2 and not the 0 in front
    // of it.
    counts.hits = {0, 2};
    const std::string xml = FormatCobertura(MakeReport(manifest, counts), ".", 0);
    EXPECT_NE(xml.find("<package name=\".\" line-rate=\"1.0000\""), std::string::npos);
    EXPECT_NE(xml.find("<class name=\"main.cpp\" filename=\"main.cpp\""), std::string::npos);
}

// Lines without code are no lines of the coverage: neither in a class nor in the totals.
TEST(FormatCobertura, LeavesLinesWithoutCodeOut) {
    // FormatCobertura itself writes every file and line it is given, so this also holds
    // MakeReport's side to account: lines without code must already be absent from the report's
    // lines and totals.
    const std::string xml = FormatCobertura(testing_support::CollectedFixtureReport(), "C:\\sln", 0);
    EXPECT_NE(xml.find(" line-rate=\"0.5000\" branch-rate=\"0\" lines-covered=\"2\" lines-valid=\"4\" "),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("\t\t\t\t\t<lines>\n"
                       "\t\t\t\t\t\t<line number=\"10\" hits=\"1\" branch=\"false\"/>\n"
                       "\t\t\t\t\t\t<line number=\"12\" hits=\"7\" branch=\"false\"/>\n"
                       "\t\t\t\t\t\t<line number=\"13\" hits=\"0\" branch=\"false\"/>\n"
                       "\t\t\t\t\t\t<line number=\"17\" hits=\"0\" branch=\"false\"/>\n"
                       "\t\t\t\t\t</lines>\n"),
              std::string::npos)
        << xml;
    // The name must not appear at all, not even as an empty class or package.
    EXPECT_EQ(xml.find("plugin"), std::string::npos) << xml;
}

}  // namespace
}  // namespace report
