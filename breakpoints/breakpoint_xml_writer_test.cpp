/*
 * Pins the writer's output byte for byte against text spelled out here. The expected document is
 * kHead, one block per record and kTail; where a test sets a field, Replace swaps the part of
 * kEmptyBlock that should differ, so a stray change elsewhere in the block fails too. The tests go
 * from no records to one, to two, then to a list large enough to be handed over in several pieces,
 * where the joined pieces and the single string must hold the same bytes. WriteElement and
 * WriteText are checked on their own at the end.
 */
#include "breakpoints/breakpoint_xml_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Three lines, though four literals: the root element's two namespace attributes share a line, so
// the second literal ends in a space and not in a line feed.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<BreakpointCollection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    "\t<Breakpoints>\n";
// The other two of the five lines that an empty document has.
const char kTail[] =
    "\t</Breakpoints>\n"
    "</BreakpointCollection>\n";

// The block of a record whose fields are all empty, line by line.
const char kEmptyBlock[] =
    "\t\t<Breakpoint>\n"
    "\t\t\t<Version></Version>\n"
    "\t\t\t<IsEnabled></IsEnabled>\n"
    "\t\t\t<IsVisible></IsVisible>\n"
    "\t\t\t<IsEmulated></IsEmulated>\n"
    "\t\t\t<IsCondition></IsCondition>\n"
    "\t\t\t<ConditionType></ConditionType>\n"
    "\t\t\t<LocationType></LocationType>\n"
    "\t\t\t<TextPosition>\n"
    "\t\t\t\t<Version></Version>\n"
    "\t\t\t\t<FileName></FileName>\n"
    "\t\t\t\t<startLine></startLine>\n"
    "\t\t\t\t<StartColumn></StartColumn>\n"
    "\t\t\t\t<EndLine></EndLine>\n"
    "\t\t\t\t<EndColumn></EndColumn>\n"
    "\t\t\t\t<MarkerId></MarkerId>\n"
    "\t\t\t\t<IsLineBased></IsLineBased>\n"
    "\t\t\t\t<IsDocumentPathNotFound></IsDocumentPathNotFound>\n"
    "\t\t\t\t<ShouldUpdateTextSpan></ShouldUpdateTextSpan>\n"
    "\t\t\t\t<Checksum>\n"
    "\t\t\t\t\t<Version></Version>\n"
    "\t\t\t\t\t<Algorithm></Algorithm>\n"
    "\t\t\t\t\t<ByteCount></ByteCount>\n"
    "\t\t\t\t\t<Bytes />\n"
    "\t\t\t\t</Checksum>\n"
    "\t\t\t</TextPosition>\n"
    "\t\t\t<HitCountType></HitCountType>\n"
    "\t\t\t<HitCountTarget></HitCountTarget>\n"
    "\t\t\t<Language></Language>\n"
    "\t\t\t<IsMapped></IsMapped>\n"
    "\t\t\t<BreakpointType></BreakpointType>\n"
    "\t\t\t<AddressLocation>\n"
    "\t\t\t\t<Version></Version>\n"
    "\t\t\t\t<MarkerId></MarkerId>\n"
    "\t\t\t\t<FunctionLine></FunctionLine>\n"
    "\t\t\t\t<FunctionColumn></FunctionColumn>\n"
    "\t\t\t\t<Language></Language>\n"
    "\t\t\t</AddressLocation>\n"
    "\t\t\t<DataCount></DataCount>\n"
    "\t\t\t<IsTracepointActive></IsTracepointActive>\n"
    "\t\t\t<IsBreakWhenHit></IsBreakWhenHit>\n"
    "\t\t\t<IsRunMacroWhenHit></IsRunMacroWhenHit>\n"
    "\t\t\t<UseChecksum></UseChecksum>\n"
    "\t\t\t<Labels />\n"
    "\t\t\t<RequestRemapped></RequestRemapped>\n"
    "\t\t\t<parentIndex></parentIndex>\n"
    "\t\t</Breakpoint>\n";

// Changes the first occurrence and leaves later ones alone, so from must be specific enough to hit
// the intended line. If from is missing, the failure is recorded with its text, and replace then
// throws std::out_of_range because at is npos.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

TEST(FormatBreakpointXML, EmptyListIsFiveLines) {
    std::string document = FormatBreakpointXML({});
    // One side has to be a std::string, since two char arrays cannot be joined with +.
    EXPECT_EQ(document, std::string(kHead) + kTail);
    EXPECT_EQ(std::count(document.begin(), document.end(), '\n'), 5);
}

TEST(FormatBreakpointXML, EmptyRecordIsTheFortySevenLineBlock) {
    std::string block = kEmptyBlock;
    // Checks the expected text itself before it is used: a line lost from kEmptyBlock stops the
    // test here and is not mistaken for a writer error.
    ASSERT_EQ(std::count(block.begin(), block.end(), '\n'), 47);
    EXPECT_EQ(FormatBreakpointXML({BreakpointXMLData()}), kHead + block + kTail);
}

TEST(FormatBreakpointXML, ValuesAreWrittenAsHeld) {
    struct Row {
        const char* name;
        void (*set)(BreakpointXMLData&);
        // The leading tabs are part of the match. Language occurs at two depths, and four tabs
        // pick the one inside AddressLocation, because the outer one has three and so cannot
        // match.
        const char* line;      // the line of the empty block that changes
        const char* expected;  // what it becomes
    } rows[] = {
        {"label", [](BreakpointXMLData& d) { d.Labels = "Run1"; }, "\t\t\t<Labels />\n",
         "\t\t\t<Labels>Run1</Labels>\n"},
        {"a label of one space is a leaf", [](BreakpointXMLData& d) { d.Labels = " "; }, "\t\t\t<Labels />\n",
         "\t\t\t<Labels> </Labels>\n"},
        {"markup is not escaped", [](BreakpointXMLData& d) { d.Labels = "a<b & c>\"d\""; }, "\t\t\t<Labels />\n",
         "\t\t\t<Labels>a<b & c>\"d\"</Labels>\n"},
        {"line feeds span lines", [](BreakpointXMLData& d) { d.ConditionType = "x\ny\r\n"; },
         "\t\t\t<ConditionType></ConditionType>\n", "\t\t\t<ConditionType>x\ny\r\n</ConditionType>\n"},
        {"nested checksum field", [](BreakpointXMLData& d) { d.TextPosition.Checksum.ByteCount = "16"; },
         "\t\t\t\t\t<ByteCount></ByteCount>\n", "\t\t\t\t\t<ByteCount>16</ByteCount>\n"},
        {"address location language",
         [](BreakpointXMLData& d) { d.AddressLocation.Language = "00000000-0000-0000-0000-000000000000"; },
         "\t\t\t\t<Language></Language>\n", "\t\t\t\t<Language>00000000-0000-0000-0000-000000000000</Language>\n"},
        {"code page 932 bytes pass through", [](BreakpointXMLData& d) { d.TextPosition.FileName = ".\\\x95\x5c.cpp"; },
         "\t\t\t\t<FileName></FileName>\n", "\t\t\t\t<FileName>.\\\x95\x5c.cpp</FileName>\n"},
    };
    // Each row starts from a fresh record, so one field differs from the empty block at a time. In
    // the code page 932 row the second byte of the character, 0x5C, equals a backslash; it must
    // come out as it went in, neither doubled nor taken for a path separator.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BreakpointXMLData data;
        row.set(data);
        EXPECT_EQ(FormatBreakpointXML({data}), kHead + Replace(kEmptyBlock, row.line, row.expected) + kTail);
    }
}

TEST(FormatBreakpointXML, FieldsThatAreNeverWrittenChangeNothing) {
    BreakpointXMLData data;
    data.NamedLocationText = "main";
    data.NamedLocationLine = "3";
    data.NamedLocationColumn = "4";
    // Bytes has a line in the block, but it stays "<Bytes />" even when the record holds a value.
    data.TextPosition.Checksum.Bytes = "00ff";
    EXPECT_EQ(FormatBreakpointXML({data}), FormatBreakpointXML({BreakpointXMLData()}));
}

TEST(FormatBreakpointXML, RecordsInListOrder) {
    BreakpointXMLData first;
    // 9 comes before 3 on purpose: a writer that sorted by line would fail.
    first.TextPosition.startLine = "9";
    BreakpointXMLData second;
    second.TextPosition.startLine = "3";
    std::string document = FormatBreakpointXML({first, second});
    EXPECT_LT(document.find("<startLine>9</startLine>"), document.find("<startLine>3</startLine>"));
    EXPECT_EQ(document.find('\r'), std::string::npos);
    // The five lines of head and tail are written once and each record adds 47, so two records
    // give 99.
    EXPECT_EQ(std::count(document.begin(), document.end(), '\n'), 5 + 2 * 47);
}

// A document larger than the writer's pieces of a megabyte: every breakpoint is written once, in
// list order, and the pieces join up to the document.
TEST(FormatBreakpointXMLPieces, ADocumentOfManyPieces) {
    // The - 1 leaves out the literal's closing 0. The division rounds down by less than one block,
    // and the 17 extra blocks more than make up for it, which keeps the total above 3 MiB.
    const std::size_t count = 3 * (1 << 20) / (sizeof kEmptyBlock - 1) + 17;  // a little over 3 MiB
    std::vector<BreakpointXMLData> list(count);
    std::string expected = kHead;
    for (std::size_t i = 0; i < count; ++i) {
        // A number of its own in each record makes a lost, doubled or swapped block show up in the
        // comparison.
        list[i].TextPosition.startLine = std::to_string(i);
        expected += Replace(kEmptyBlock, "<startLine></startLine>", "<startLine>" + std::to_string(i) + "</startLine>");
    }
    expected += kTail;

    std::vector<std::string> pieces;
    // Each piece is copied into a string, so joining them later does not depend on how long the
    // views stay valid.
    FormatBreakpointXMLPieces(list, [&](std::string_view piece) { pieces.emplace_back(piece); });
    // More than 3 MiB in pieces of about one must take at least three calls; a writer that
    // gathered everything and called once would fail here.
    ASSERT_GE(pieces.size(), 3u);
    std::string document;
    for (const std::string& piece : pieces) document += piece;
    std::size_t starts = 0;
    // The closing bracket in the search text matters: without it "<Breakpoints>" and
    // "<BreakpointType>" would be counted as well.
    for (std::size_t at = document.find("<Breakpoint>"); at != std::string::npos;
         at = document.find("<Breakpoint>", at + 1)) {
        ++starts;
    }
    EXPECT_EQ(starts, count);
    EXPECT_TRUE(document == expected);  // not printed: megabytes
    EXPECT_TRUE(FormatBreakpointXML(list) == expected);
}

TEST(WriteElement, WritesFourPiecesAndALineFeed) {
    // Starts with a byte already in place to show that both functions append and do not overwrite.
    std::string out = "x";
    WriteElement(out, "\t\t\t<Version>", "15", "</Version>");
    WriteText(out, "");
    WriteText(out, "end");
    EXPECT_EQ(out, "x\t\t\t<Version>15</Version>\nend");
}
