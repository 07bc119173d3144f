#include "breakpoints/breakpoint_xml_stream.h"

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_writer.h"
#include "testing/test_data.h"

namespace {

// Feeds the text in pieces of the given size; nullopt-like false when the stream gave up.
bool Stream(const std::string& text, std::size_t piece, std::vector<BreakpointXMLData>& records) {
    BreakpointXMLStream stream(records);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (!stream.Feed(std::string_view(text).substr(at, piece))) return false;
    }
    return stream.Finish();
}

const char* const kDocuments[] = {
    "<?xml?><C><B><P><Version>1</Version><IsEnabled>0</IsEnabled></P></B></C>",
    "<?xml?><C><B><Breakpoint/><P><Labels>\n\t<String>a</String>\n</Labels></P></B></C>",
    "<?xml?><C><B><P><TextPosition><FileName x=\"1\">f.cpp</FileName><Extra/><Checksum><Bytes>ff</Bytes>"
    "</Checksum></TextPosition><Unknown a=\"b\">x<y/>z</Unknown></P></B><D><P></P></D></C><After>",
    "\xEF\xBB\xBF<?xml?>\r\n<C>\r\n  <B>\r\n    <P>\r\n      <Version> 1 </Version>\r\n    </P>\r\n  </B>\r\n</C>",
    "<?xml?><C><B></B></C>",
    // The stream gives up on these, and the exact reader decides.
    "<?xml?><C><!-- c --><B><P></P></B></C>",
    "<?xml?><C><B><P><Labels>a<b</Labels></P></B></C>",
    "<?xml?><C><B><P><Version\t>1</Version><IsEnabled>1</IsEnabled></P></B></C>",
    "<?xml?></x><C><B><P></P></B></C>",
    "<?xml?><C><B><P><Version>1</Version></P></B></C",
    "<C><B><P><Version>1</Version></P></B></C>",
    "",
};

}  // namespace

TEST(BreakpointXMLStream, GivesTheExactReadersRecordsOrGivesUp) {
    for (const char* document : kDocuments) {
        SCOPED_TRACE(document);
        std::vector<BreakpointXMLData> exact;
        bool root = ParseBreakpointXML(document, exact);
        for (std::size_t piece : {1, 3, 64, 100000}) {
            std::vector<BreakpointXMLData> streamed;
            if (Stream(document, piece, streamed)) {
                EXPECT_TRUE(root);
                EXPECT_EQ(FormatBreakpointXML(streamed), FormatBreakpointXML(exact)) << piece;
                ASSERT_EQ(streamed.size(), exact.size());
                for (std::size_t i = 0; i < exact.size(); ++i) {
                    EXPECT_EQ(streamed[i].Kept, exact[i].Kept);
                    EXPECT_EQ(streamed[i].NamedLocationText, exact[i].NamedLocationText);
                    EXPECT_EQ(streamed[i].TextPosition.Checksum.Bytes, exact[i].TextPosition.Checksum.Bytes);
                }
            }
        }
    }
}

// The files that matter are read by the stream, not by the fallback.
TEST(BreakpointXMLStream, TakesWhatTheWriterAndTheDebuggerWrite) {
    BreakpointXMLData record;
    record.Version = "15";
    record.TextPosition.FileName = ".\\a.cpp";
    record.Labels = "L";
    std::string own = FormatBreakpointXML({record, record});
    std::string exported = testing_support::ReadTestData("exported_breakpoints.xml");
    for (const std::string* text : {&own, &exported}) {
        std::vector<BreakpointXMLData> exact;
        ASSERT_TRUE(ParseBreakpointXML(*text, exact));
        std::vector<BreakpointXMLData> streamed;
        ASSERT_TRUE(Stream(*text, 7, streamed));
        EXPECT_EQ(FormatBreakpointXML(streamed), FormatBreakpointXML(exact));
        ASSERT_EQ(streamed.size(), exact.size());
        for (std::size_t i = 0; i < exact.size(); ++i) EXPECT_EQ(streamed[i].Kept, exact[i].Kept);
    }
}

TEST(BreakpointCounter, CountsEndTagsCutByThePieces) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "<Breakpoint>x</Breakpoint>\n";
    for (std::size_t piece : {1, 5, 13, 14, 1000}) {
        BreakpointCounter counter;
        for (std::size_t at = 0; at < text.size(); at += piece) counter.Feed(std::string_view(text).substr(at, piece));
        EXPECT_EQ(counter.Count(), 50u) << piece;
    }
}

TEST(ReadBreakpointPieces, FallsBackToTheExactReader) {
    const std::string text = "<?xml?><C><!-- c --><B><P><Version>1</Version></P></B></C><x><y><P></P></y></x>";
    std::size_t at = 0;
    std::vector<BreakpointXMLData> list;
    bool root = ReadBreakpointPieces(
        [&](char* buffer, std::size_t size) {
            std::size_t n = std::min(size, text.size() - at);
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(at + n), buffer);
            at += n;
            return n;
        },
        [&] { at = 0; }, [&] { return text; }, list);
    std::vector<BreakpointXMLData> exact;
    EXPECT_EQ(root, ParseBreakpointXML(text, exact));
    EXPECT_EQ(list.size(), exact.size());
}
