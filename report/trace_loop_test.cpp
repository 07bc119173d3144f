// The loop of a trace run through the real pieces: new breakpoints of a file update turned into
// tracepoints numbered by their positions, the file written and read back, a Debug pane as the
// debugger prints it (UTF-16, in pieces), and the report's state and count of every changed line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/breakpoint_synthesis.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/tracepoint.h"
#include "report/hit_counter.h"
#include "report/manifest.h"
#include "report/report.h"

namespace report {
namespace {

std::string Identity(const std::string& text) {
    return text;
}

// An input breakpoint of the user: a tracepoint when message is not empty.
BreakpointXMLData Input(const char* fileName, int line, const std::string& message) {
    BreakpointXMLData data =
        MakeChangedLineBreakpoints("a", "none", {{line, line}}, fileName, {"15", "1", "4", "0", "Mine"}).front();
    if (!message.empty()) MakeTracepoint(data, message);
    return data;
}

std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(TraceLoop, EveryChangedLineComesBackWithTheHitsTheDebuggerPrinted) {
    const std::string run = NewRunId();
    const NewBreakpointTexts texts = {"15", "1", "4", "0", "new"};
    const text::Cp932ToUtf8 toUtf8 = Identity;
    const std::string none = "NoneFile.dat";
    // a.cpp: lines 5-7 replace line 4, line 30 is added; the user's tracepoint on line 2 and an
    // earlier run's on line 20 move with the edits. b.cpp is new.
    const std::vector<BreakpointXMLData> input = {Input(".\\a.cpp", 2, "x = {x}"),
                                                  Input(".\\a.cpp", 20, "Hitmapper 0badf00d#9")};
    const std::vector<DiffInfo> beforeA = {{4, 4}, {28, 27}}, afterA = {{5, 7}, {30, 30}};
    const std::vector<DiffInfo> beforeB = {{0, -1}}, afterB = {{0, 1}};
    const std::string fileA = "C:\\after\\a.cpp", relA = ".\\a.cpp", fileB = "C:\\after\\b.cpp", relB = ".\\b.cpp";
    std::vector<BreakpointXMLData> written;
    UpdateFileBreakpoints({beforeA, afterA, fileA, relA, none, input, texts, toUtf8}, written);
    UpdateFileBreakpoints({beforeB, afterB, fileB, relB, none, input, texts, toUtf8}, written);
    ASSERT_EQ(written.size(), 8u);

    // The trace run: every new breakpoint a tracepoint named by its position; it prints n % 3 times.
    struct Expected {
        std::string file;
        std::int32_t line;  // the editor's
        std::uint64_t count;
    };
    std::vector<Expected> expected;
    std::string pane = "'x.exe' (Win32): Loaded 'C:\\x.exe'. Symbols loaded.\r\nHitmapper 0badf00d#9\r\n";
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i].Labels != "new") continue;
        const auto number = static_cast<std::uint32_t>(i + 1);
        MakeTracepoint(written[i], TracepointMessage(run, number));
        expected.push_back({std::string(written[i].TextPosition.FileName.View()),
                            LenientInt(written[i].TextPosition.startLine) + 1, number % 3});
        for (std::uint32_t time = 0; time < number % 3; ++time) {
            pane += TracepointMessage(run, number) + "\r\nThe thread 0x3080 has exited with code 0 (0x0).\r\n";
        }
    }
    ASSERT_EQ(expected.size(), 6u);

    const std::string file = FormatBreakpointXML(written);
    std::vector<BreakpointXMLData> read;
    BreakpointXMLStream stream(read);
    ASSERT_TRUE(stream.Feed(file));
    ASSERT_TRUE(stream.Finish());
    Manifest manifest;
    ASSERT_EQ(MakeManifest(read, "", manifest), "");
    EXPECT_EQ(manifest.runId, run);
    EXPECT_EQ(manifest.userTracepoints, 1u);
    ASSERT_EQ(manifest.otherRuns.size(), 1u);

    HitCounter counter(manifest.runId, manifest.tracepoints.back().number);
    counter.BeginLog("Output-Debug.txt");
    const std::string log = Utf16Le(pane);
    for (std::size_t at = 0; at < log.size(); at += 4096) counter.Feed(std::string_view(log).substr(at, 4096));
    counter.EndLog();
    const Report result = MakeReport(manifest, counter.Counts());

    std::vector<Expected> reported;
    for (const FileReport& fileReport : result.files) {
        for (const ReportLine& line : fileReport.lines)
            reported.push_back({fileReport.fileName, line.line, line.count});
    }
    ASSERT_EQ(reported.size(), expected.size());
    for (const Expected& line : expected) {
        SCOPED_TRACE(line.file + ":" + std::to_string(line.line));
        auto found = std::find_if(reported.begin(), reported.end(), [&](const Expected& other) {
            return other.file == line.file && other.line == line.line;
        });
        ASSERT_NE(found, reported.end());
        EXPECT_EQ(found->count, line.count);
    }
    ASSERT_EQ(result.foreignRuns.size(), 1u);
    EXPECT_EQ(result.foreignRuns[0].runId, "0badf00d");
    EXPECT_FALSE(result.logs[0].cut);
}

}  // namespace
}  // namespace report
