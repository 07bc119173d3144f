/*
 * Checks that reading a breakpoint file piece by piece gives the same records as
 * ParseBreakpointXML reading the whole text. Stream runs BreakpointXMLStream alone and shows
 * whether it gave up, ReadInPieces goes through ReadBreakpointPieces with its fallback, and Exact
 * supplies the reference result. The texts come from kDocuments, from the Breakpoint and
 * Collection builders, from the writer, or from a test data file. The comparisons are repeated
 * with several piece sizes, so that tags, names and values are cut at different places. Some tests
 * also write the records out again, to check where kept elements land in the text.
 */
#include "breakpoints/breakpoint_xml_stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_writer.h"
#include "testing/test_data.h"

namespace {

// Feeds the text in pieces of the given size; nullopt-like false when the stream gave up.
bool Stream(const std::string& text, std::size_t piece, std::vector<BreakpointXMLData>& records) {
    // The stream holds a reference to records and appends to it while feeding, so records is
    // complete only after Finish returns true.
    BreakpointXMLStream stream(records);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        // substr shortens the last piece to what is left. An empty text skips the loop and goes
        // straight to Finish, which then has to answer for a file without a root.
        if (!stream.Feed(std::string_view(text).substr(at, piece))) return false;
    }
    return stream.Finish();
}

// The entries before the inner comment vary what a regular file may hold: attributes, self-closing
// elements, an unknown element with markup inside, a second element beside the collection, an open
// tag after the root, a byte order mark with CR LF line ends, and a collection with nothing in it.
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

// What a file holds as read: whether it has a root element, and its records with everything they
// keep, the fields that are never written included.
struct Reading {
    bool root = false;
    std::vector<BreakpointXMLData> records;
};

// Formatting compares every field that is written, and the loop adds members that the formatted
// text may not show. It returns void because ASSERT_EQ needs that; a fatal failure leaves only
// this helper, and the calling test goes on.
void ExpectSame(const Reading& got, const Reading& exact) {
    EXPECT_EQ(got.root, exact.root);
    EXPECT_EQ(FormatBreakpointXML(got.records), FormatBreakpointXML(exact.records));
    // The loop indexes both lists by the size of exact, so a shorter got has to stop here.
    ASSERT_EQ(got.records.size(), exact.records.size());
    for (std::size_t i = 0; i < exact.records.size(); ++i) {
        SCOPED_TRACE(i);
        // Kept is compared directly since the text alone can't tell two positions apart: an
        // element kept after 7 and one kept after 8 are written in the same place when element 8
        // is not written.
        EXPECT_EQ(got.records[i].Kept, exact.records[i].Kept);
        EXPECT_EQ(got.records[i].NamedLocationText, exact.records[i].NamedLocationText);
        EXPECT_EQ(got.records[i].TextPosition.Checksum.Bytes, exact.records[i].TextPosition.Checksum.Bytes);
    }
}

Reading Exact(const std::string& text) {
    Reading reading;
    // The parser's answer goes into root even when it is false, so a text without a root element
    // can be compared as well.
    reading.root = ParseBreakpointXML(text, reading.records);
    return reading;
}

// The stream with the exact reader behind it, as a file is read: read() gives at most piece bytes.
Reading ReadInPieces(const std::string& text, std::size_t piece) {
    Reading reading;
    std::size_t at = 0;
    // ReadBreakpointPieces calls the first function until it gives 0, once for counting and once
    // for parsing. The second function has to put at back to 0 in between, or the parsing pass
    // would find no bytes.
    reading.root = ReadBreakpointPieces(
        [&](char* buffer, std::size_t size) {
            // The smallest of three limits: the room in the buffer, the piece size under test, and
            // what is left. With piece 5 and 12 bytes of text the calls give 5, 5, 2 and then 0,
            // which ends the pass.
            std::size_t n = std::min({size, piece, text.size() - at});
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(at + n), buffer);
            at += n;
            return n;
        },
        [&] { at = 0; }, [&] { return text; }, reading.records);
    return reading;
}

// A breakpoint with every element a writer writes, in its order, around what is put at the start
// of the breakpoint (first), of its text position (position), of the checksum (checksum) and of
// the address location (address).
std::string Breakpoint(const std::string& version, const std::string& first = "", const std::string& position = "",
                       const std::string& checksum = "", const std::string& address = "") {
    // The version argument sets only the breakpoint's own Version; the inner groups have the fixed
    // values 4, 1 and 0. A search for <Version>2</Version> therefore finds the breakpoint made
    // with "2" and no other, and the test of mismatched end tags relies on this.
    return "<Breakpoint>" + first + "<Version>" + version +
           "</Version><IsEnabled>1</IsEnabled><IsVisible>1</IsVisible><IsEmulated>0</IsEmulated>"
           "<IsCondition>0</IsCondition><ConditionType>WhenTrue</ConditionType><LocationType>SourceLocation"
           "</LocationType><TextPosition>" +
           position +
           "<Version>4</Version><FileName>.\\a.cpp</FileName><startLine>3</startLine><StartColumn>0</StartColumn>"
           "<EndLine>3</EndLine><EndColumn>1</EndColumn><MarkerId>0</MarkerId><IsLineBased>0</IsLineBased>"
           "<IsDocumentPathNotFound>0</IsDocumentPathNotFound><ShouldUpdateTextSpan>1</ShouldUpdateTextSpan>"
           "<Checksum>" +
           checksum +
           "<Version>1</Version><Algorithm>0</Algorithm><ByteCount>0</ByteCount><Bytes /></Checksum></TextPosition>"
           "<HitCountType>NoHitCount</HitCountType><HitCountTarget>1</HitCountTarget><Language>L</Language>"
           "<IsMapped>0</IsMapped><BreakpointType>PendingBreakpoint</BreakpointType><AddressLocation>" +
           address +
           "<Version>0</Version><MarkerId>0</MarkerId><FunctionLine>0</FunctionLine><FunctionColumn>0"
           "</FunctionColumn><Language>L</Language></AddressLocation><DataCount>4</DataCount>"
           "<IsTracepointActive>0</IsTracepointActive><IsBreakWhenHit>1</IsBreakWhenHit><IsRunMacroWhenHit>0"
           "</IsRunMacroWhenHit><UseChecksum>1</UseChecksum><Labels /><RequestRemapped>0</RequestRemapped>"
           "<parentIndex>-1</parentIndex></Breakpoint>";
}

// The end tags of the collection and of the root occur once in the result, however many
// breakpoints it holds, so a plain search finds them.
std::string Collection(const std::vector<std::string>& breakpoints) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<BreakpointCollection>\n<Breakpoints>\n";
    for (const std::string& breakpoint : breakpoints) text += breakpoint + "\n";
    return text + "</Breakpoints>\n</BreakpointCollection>\n";
}

}  // namespace

// An element no field holds, first in a breakpoint or in one of its groups, after a breakpoint that
// went through all of them: it is kept at the start of its group, by the stream as by the exact
// reader, and written back right after the group's start tag.
TEST(BreakpointXMLStream, UnknownElementsFirstInABreakpointAndInEachGroup) {
    using Group = KeptElement::Group;
    // Breakpoint 1 has nothing extra and runs to its last known element. If that position were
    // carried over, First in breakpoint 2 would be kept after the last index instead of -1.
    const std::string text = Collection({Breakpoint("1"), Breakpoint("2", "<First>x</First>"),
                                         Breakpoint("3", "", "<Lead a=\"1\"/>", "<Pre>p</Pre>", "<Head>h</Head>"),
                                         Breakpoint("4", "<Also/>")});
    // A piece of 1 cuts between all bytes, 5 cuts tags at shifting places, and 100000 is larger
    // than the text, so it arrives in a single read.
    for (std::size_t piece : {1, 5, 100000}) {
        SCOPED_TRACE(piece);
        Reading reading = ReadInPieces(text, piece);
        ExpectSame(reading, Exact(text));
        ASSERT_EQ(reading.records.size(), 4u);
        EXPECT_TRUE(reading.records[0].Kept.empty());
        EXPECT_EQ(reading.records[1].Kept, (std::vector<KeptElement>{{Group::kBreakpoint, -1, "<First>x</First>"}}));
        // The three elements stand in the order they were read, each under its own group. The
        // index -1 means that no known element of that group came before it.
        EXPECT_EQ(reading.records[2].Kept, (std::vector<KeptElement>{{Group::kTextPosition, -1, "<Lead a=\"1\"/>"},
                                                                     {Group::kChecksum, -1, "<Pre>p</Pre>"},
                                                                     {Group::kAddressLocation, -1, "<Head>h</Head>"}}));
        EXPECT_EQ(reading.records[3].Kept, (std::vector<KeptElement>{{Group::kBreakpoint, -1, "<Also/>"}}));
    }
    // The searched strings include the line before and the line after, so they check both the
    // position and the depth: three tabs in the breakpoint, four in its groups, five in the
    // checksum.
    std::string written = FormatBreakpointXML(ReadInPieces(text, 7).records);
    EXPECT_NE(written.find("\t\t<Breakpoint>\n\t\t\t<First>x</First>\n\t\t\t<Version>2</Version>\n"),
              std::string::npos);
    EXPECT_NE(written.find("\t\t\t<TextPosition>\n\t\t\t\t<Lead a=\"1\"/>\n\t\t\t\t<Version>4</Version>\n"),
              std::string::npos);
    EXPECT_NE(written.find("\t\t\t\t<Checksum>\n\t\t\t\t\t<Pre>p</Pre>\n\t\t\t\t\t<Version>1</Version>\n"),
              std::string::npos);
    EXPECT_NE(written.find("\t\t\t<AddressLocation>\n\t\t\t\t<Head>h</Head>\n\t\t\t\t<Version>0</Version>\n"),
              std::string::npos);
    EXPECT_NE(written.find("\t\t<Breakpoint>\n\t\t\t<Also/>\n\t\t\t<Version>4</Version>\n"), std::string::npos);
}

// Elements that follow the text position, or the named location fields that are never written:
// they stand right after </TextPosition>, in the order they were read.
TEST(BreakpointXMLStream, ElementsKeptRightAfterTheTextPosition) {
    using Group = KeptElement::Group;
    // Known elements are numbered from 0 in their order in the breakpoint, which makes Version 0
    // and TextPosition 7. The expected values below put NamedLocationText at 8 and
    // NamedLocationColumn at 10.
    std::string body = Breakpoint("1");
    std::size_t end = body.find("</TextPosition>") + std::string("</TextPosition>").size();
    body.insert(end,
                "<Extra>1</Extra><NamedLocationText>f</NamedLocationText><Named/>"
                "<NamedLocationColumn>2</NamedLocationColumn><More>m</More>");
    const std::string text = Collection({body, body});
    for (std::size_t piece : {1, 9, 100000}) {
        SCOPED_TRACE(piece);
        Reading reading = ReadInPieces(text, piece);
        ExpectSame(reading, Exact(text));
        ASSERT_EQ(reading.records.size(), 2u);
        // The second of two equal breakpoints is checked, so positions left over from the first
        // would show. Named follows index 8 and More follows 10, although neither of those known
        // elements is written back.
        EXPECT_EQ(reading.records[1].Kept, (std::vector<KeptElement>{{Group::kBreakpoint, 7, "<Extra>1</Extra>"},
                                                                     {Group::kBreakpoint, 8, "<Named/>"},
                                                                     {Group::kBreakpoint, 10, "<More>m</More>"}}));
    }
    std::string written = FormatBreakpointXML(ReadInPieces(text, 100000).records);
    // Extra, Named and More were kept after 7, 8 and 10. Nothing is written for 8 to 10
    // themselves, so the three lines come out next to each other, ahead of HitCountType.
    EXPECT_NE(written.find("\t\t\t</TextPosition>\n\t\t\t<Extra>1</Extra>\n\t\t\t<Named/>\n\t\t\t<More>m</More>\n"
                           "\t\t\t<HitCountType>NoHitCount</HitCountType>\n"),
              std::string::npos);
    // Read back, all of them follow the text position: the named location is not written.
    Reading again = ReadInPieces(written, 3);
    ASSERT_EQ(again.records.size(), 2u);
    EXPECT_EQ(again.records[1].Kept, (std::vector<KeptElement>{{Group::kBreakpoint, 7, "<Extra>1</Extra>"},
                                                               {Group::kBreakpoint, 7, "<Named/>"},
                                                               {Group::kBreakpoint, 7, "<More>m</More>"}}));
}

// An end tag that is not its element's, at every level: the stream gives up, and what is read is
// what the exact reader makes of the file.
TEST(BreakpointXMLStream, EndTagsThatDoNotMatchTheirElement) {
    // Each row replaces one occurrence of from by to in a text that is otherwise regular; name
    // labels the row in a failure message.
    struct Row {
        const char* name;
        const char* from;
        const char* to;
    } rows[] = {
        {"a field's end tag cut short", "<Version>2</Version>", "<Version>2</Versio>"},
        {"a field closed by another known name", "<Version>2</Version>", "<Version>2</IsEnabled>"},
        {"a field's end tag with a blank", "<Version>2</Version>", "<Version>2</Version >"},
        {"crossed fields", "<Version>2</Version><IsEnabled>1</IsEnabled>",
         "<Version>2<IsEnabled>1</Version></IsEnabled>"},
        {"the text position", "</Checksum></TextPosition>", "</Checksum></TextPositio>"},
        {"the checksum", "<Bytes /></Checksum>", "<Bytes /></Checksu>"},
        {"the address location", "</AddressLocation>", "</Address>"},
        {"an element no field holds", "<First>x</First>", "<First>x</Firs>"},
        {"an element inside one no field holds", "<First>x</First>", "<First><In>x</Ix></First>"},
        {"the breakpoint", "<parentIndex>-1</parentIndex></Breakpoint>", "<parentIndex>-1</parentIndex></Breakpoin>"},
        {"the collection", "</Breakpoints>", "</Breakpoint>"},
        {"the root", "</BreakpointCollection>", "</BreakpointCollectio>"},
    };
    const std::string good = Collection({Breakpoint("1"), Breakpoint("2", "<First>x</First>"), Breakpoint("3")});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The second breakpoint holds the fault, the others are as they should be.
        std::size_t second = good.find("<Version>2</Version>") - std::string("<Breakpoint><First>x</First>").size();
        // Most end tags occur in all three breakpoints, so the search starts at the second one:
        // </AddressLocation> is then changed there and not in the first. Comparing with
        // std::string compares the characters, not the pointers.
        std::size_t at = row.from == std::string("</BreakpointCollection>") || row.from == std::string("</Breakpoints>")
                             ? good.find(row.from)
                             : good.find(row.from, second);
        // A row whose text is not found has to stop here, because replace throws when its position
        // is past the end.
        ASSERT_NE(at, std::string::npos);
        // The change is made in a copy, so each row starts again from the regular text.
        std::string text = std::string(good).replace(at, std::string(row.from).size(), row.to);
        for (std::size_t piece : {1, 7, 100000}) {
            SCOPED_TRACE(piece);
            ExpectSame(ReadInPieces(text, piece), Exact(text));
            std::vector<BreakpointXMLData> streamed;
            // ReadInPieces would hide which reader gave the records, so the stream is also run
            // alone and must give up.
            EXPECT_FALSE(Stream(text, piece, streamed));
            // The first breakpoint was already complete when the wrong end tag came, and for the
            // root all three were. The empty list shows that records read before giving up are
            // taken back.
            EXPECT_TRUE(streamed.empty());
        }
    }
}

// A file of several megabytes, read in pieces of one: the same records as the exact reader reads.
TEST(BreakpointXMLStream, ReadsAFileOfManyPieces) {
    BreakpointXMLData record;
    record.Version = "15";
    record.TextPosition.FileName = ".\\src\\a_file_with_a_long_name.cpp";
    record.Kept.push_back({KeptElement::Group::kBreakpoint, 24, "<IsTemporary>0</IsTemporary>"});
    std::vector<BreakpointXMLData> list(6000, record);
    // Different line numbers make the records distinct, so one that is lost, doubled or out of
    // order changes the formatted text.
    for (std::size_t i = 0; i < list.size(); ++i) list[i].TextPosition.startLine = std::to_string(i);
    const std::string text = FormatBreakpointXML(list);
    // More than 5 MiB in reads of at most 1 MiB means at least six reads. Each one also fills only
    // part of the space the stream was asked for, so Commit gets less than the size given to
    // Space.
    ASSERT_GT(text.size(), 5u << 20);
    Reading reading = ReadInPieces(text, 1 << 20);
    ExpectSame(reading, Exact(text));
    EXPECT_EQ(reading.records.size(), list.size());
}

TEST(BreakpointXMLStream, GivesTheExactReadersRecordsOrGivesUp) {
    for (const char* document : kDocuments) {
        SCOPED_TRACE(document);
        std::vector<BreakpointXMLData> exact;
        bool root = ParseBreakpointXML(document, exact);
        for (std::size_t piece : {1, 3, 64, 100000}) {
            std::vector<BreakpointXMLData> streamed;
            // Giving up is accepted here for any document, and then nothing more is compared. Only
            // a stream that claims success has to match the exact reader, root element included.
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
        // Stream is called and not ReadInPieces, whose fallback would give the right records even
        // if the stream had given up.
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
    // The comment inside the root makes the stream give up, and the elements after the root's end
    // show whether the exact reader's view of them is kept. The text has no </Breakpoint>, so the
    // counting pass reserves no extra room.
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
    // This call also fills exact, so it has to come before the sizes are compared.
    EXPECT_EQ(root, ParseBreakpointXML(text, exact));
    EXPECT_EQ(list.size(), exact.size());
}
