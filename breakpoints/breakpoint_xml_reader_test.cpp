/*
 * Pins down what the breakpoint reader accepts, from the bare tag scan up to whole documents read,
 * written and read again. The table tests feed short texts through Extract or Parse and compare
 * the result with the row's expectations, so the rows also record how malformed input is treated.
 * Document supplies the outer levels that ParseBreakpointXML steps through before it reaches a
 * breakpoint. The last tests add the writer: they format records, parse the result and compare,
 * which ties the reader's idea of an element's place to the order in which the writer puts
 * elements out. Tests share no state, and each builds its own lists.
 */
#include "breakpoints/breakpoint_xml_reader.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_writer.h"
#include "testing/test_data.h"

namespace {

using Texts = std::vector<std::string>;

// Starts from an empty list on each call, because ExtractElements appends and would otherwise mix
// the results of two modes or two rows.
Texts Extract(const std::string& text, ExtractMode mode) {
    Texts list;
    ExtractElements(text, list, mode);
    return list;
}

// A document around the given breakpoint bodies, with the declaration and the two outer levels.
std::string Document(const Texts& breakpoints) {
    // The declaration has to be there: ParseBreakpointXML drops everything through the first '>',
    // so without this line the collection's own start tag would be lost and each level would be
    // read as the one above it.
    std::string text = "<?xml version=\"1.0\"?>\n<BreakpointCollection>\n<Breakpoints>\n";
    for (const std::string& body : breakpoints) {
        // Bodies go in as they stand, unescaped, so a row can place any markup directly inside a
        // breakpoint.
        text += "<Breakpoint>" + body + "</Breakpoint>\n";
    }
    return text + "</Breakpoints>\n</BreakpointCollection>\n";
}

// The root check is an EXPECT, so a wrong return value is reported and the list still comes back
// for the caller's own checks. Pass false for expectRoot when the text has no complete root
// element.
std::vector<BreakpointXMLData> Parse(const std::string& text, bool expectRoot = true) {
    std::vector<BreakpointXMLData> list;
    EXPECT_EQ(ParseBreakpointXML(text, list), expectRoot);
    return list;
}

}  // namespace

// The odd rows follow from plain depth counting. In "</x><a>1</a>" the stray end tag takes the
// depth to -1, <a> brings it to 0 without becoming a candidate, and </a> takes it back to -1, so
// nothing is found. A comment does not end in "/>", so it counts as a start tag: the depth goes 1,
// 2, 1 and never returns to 0. In "<a>1</b><c>2</c>" the depth does reach 0 at </b>, but the name
// differs, so only the later <c> is taken.
TEST(ExtractElements, ScannerRules) {
    struct Row {
        const char* name;
        const char* text;
        Texts inner;
        Texts whole;
    } rows[] = {
        {"outermost elements in order",
         "<a>1</a> x <b><c>2</c></b>",
         {"1", "<c>2</c>"},
         {"<a>1</a>", "<b><c>2</c></b>"}},
        {"self-closing is never appended", "<a/><b />", {}, {}},
        {"self-closing inside content stays", "<a><b />x</a>", {"<b />x"}, {"<a><b />x</a>"}},
        {"attributes are passed over", "<a k=\"v\">1</a>", {"1"}, {"<a k=\"v\">1</a>"}},
        {"start directly followed by end", "<a></a>", {""}, {"<a></a>"}},
        {"white space and line feeds belong to the value", "<a> 1\n\t2 </a>", {" 1\n\t2 "}, {"<a> 1\n\t2 </a>"}},
        {"entities are not decoded", "<a>a&amp;b</a>", {"a&amp;b"}, {"<a>a&amp;b</a>"}},
        {"a tab after the name matches no end tag", "<a\t>1</a>", {}, {}},
        {"end tag of another name completes nothing", "<a>1</b><c>2</c>", {"2"}, {"<c>2</c>"}},
        {"stray end tag first", "</x><a>1</a>", {}, {}},
        {"a comment unbalances the depth", "<!-- c --><a>1</a>", {}, {}},
        {"unclosed start tag ends the scan", "<a>1</a><b", {"1"}, {"<a>1</a>"}},
        {"lone '<' at the end", "<a>1</a><", {"1"}, {"<a>1</a>"}},
        {"unclosed end tag ends the scan", "<a>1</a", {}, {}},
        {"'>' alone in a value is harmless", "<a>x > y</a>", {"x > y"}, {"<a>x > y</a>"}},
        {"empty text", "", {}, {}},
    };
    for (const Row& row : rows) {
        // Names the row in any failure message below, since the line number is the same for all
        // rows.
        SCOPED_TRACE(row.name);
        // Both modes run on the same text and must find the same elements; they differ only in
        // whether the outer tags are part of the result.
        EXPECT_EQ(Extract(row.text, ExtractMode::kInner), row.inner);
        EXPECT_EQ(Extract(row.text, ExtractMode::kWhole), row.whole);
    }
}

TEST(ExtractElements, AppendsToTheList) {
    Texts list = {"kept"};
    ExtractElements("<a>1</a>", list, ExtractMode::kInner);
    EXPECT_EQ(list, (Texts{"kept", "1"}));
}

// The search starts at pos itself: in "x<a><b>" position 2 is the letter after the first '<', so
// the next tag found is <b>. A name with no terminator runs to the end of the text.
TEST(GetTagName, NameEndsAtSpaceSlashOrCloseOnly) {
    struct Row {
        const char* name;
        const char* text;
        std::size_t pos;
        const char* tag;
    } rows[] = {
        {"start tag", "<Version>", 0, "Version"},
        {"end tag", "</Version>", 0, "Version"},
        {"attribute", "<FileName a=\"1\">", 0, "FileName"},
        {"self-closing", "<Bytes/>", 0, "Bytes"},
        {"tab is part of the name", "<Version\t>", 0, "Version\t"},
        {"first tag at or after pos", "x<a><b>", 2, "b"},
        {"no tag", "abc", 0, ""},
        {"unterminated name", "<abc", 0, "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetTagName(row.text, row.pos), row.tag);
    }
}

// Several names, such as Version and FileName, occur at more than one level. Each must reach only
// the field of the group it stands in, so the values differ from level to level and a leak would
// show.
TEST(SetBreakpointField, NamesAreLookedUpAtTheirOwnLevel) {
    BreakpointXMLData data;
    SetBreakpointField(data, "Version", "15");
    // A group name holds no text of its own: its content is scanned again for child elements, and
    // Checksum goes one level deeper the same way. The FileName inside Checksum comes after the
    // real one, so if levels were mixed it would overwrite .\a.cpp with y.
    SetBreakpointField(data, "TextPosition",
                       "<Version>4</Version><FileName>.\\a.cpp</FileName><HitCountType>x</HitCountType>"
                       "<Checksum><Version>1</Version><Bytes>ff</Bytes><FileName>y</FileName></Checksum>");
    SetBreakpointField(data, "AddressLocation", "<Version>0</Version><Language>L</Language><MarkerId>5</MarkerId>");
    // These two calls must change nothing, which the checks on TextPosition.FileName and Version
    // below confirm.
    SetBreakpointField(data, "FileName", "top-level FileName sets nothing");
    SetBreakpointField(data, "version", "names are case-sensitive");
    EXPECT_EQ(data.Version, "15");
    EXPECT_EQ(data.TextPosition.Version, "4");
    EXPECT_EQ(data.TextPosition.FileName, ".\\a.cpp");
    EXPECT_EQ(data.HitCountType, "");
    EXPECT_EQ(data.TextPosition.Checksum.Version, "1");
    EXPECT_EQ(data.TextPosition.Checksum.Bytes, "ff");
    EXPECT_EQ(data.AddressLocation.Version, "0");
    EXPECT_EQ(data.AddressLocation.Language, "L");
    EXPECT_EQ(data.AddressLocation.MarkerId, "5");
    EXPECT_EQ(data.Language, "");
    EXPECT_EQ(data.TextPosition.MarkerId, "");
}

TEST(ParseBreakpointXML, BreakpointRules) {
    struct Row {
        const char* name;
        Texts bodies;
        std::size_t count;
        // Checks on the records read.
        void (*check)(const std::vector<BreakpointXMLData>&);
    } rows[] = {
        {"fields in any order",
         {"<IsEnabled>0</IsEnabled><Version>15</Version>"},
         1,
         [](const auto& r) {
             EXPECT_EQ(r[0].Version, "15");
             EXPECT_EQ(r[0].IsEnabled, "0");
         }},
        {"a field given twice keeps the later value",
         {"<Version>1</Version><Version>2</Version>"},
         1,
         [](const auto& r) { EXPECT_EQ(r[0].Version, "2"); }},
        {"missing fields are empty whatever the earlier breakpoint held",
         {"<Labels>L</Labels><Version>1</Version>", "<Labels />"},
         2,
         [](const auto& r) {
             // One record is reused for all breakpoints and cleared before each. The second body
             // holds only a self-closing Labels, which sets nothing, so without the clearing it
             // would still show L and 1 from the first.
             EXPECT_EQ(r[0].Labels, "L");
             EXPECT_EQ(r[1].Labels, "");
             EXPECT_EQ(r[1].Version, "");
         }},
        {"several labels stay one text",
         {"<Labels>\n\t<String>a</String>\n\t<String>b</String>\n</Labels>"},
         1,
         [](const auto& r) { EXPECT_EQ(r[0].Labels, "\n\t<String>a</String>\n\t<String>b</String>\n"); }},
        {"white space around a value is kept",
         {"<Version> 1 </Version>"},
         1,
         [](const auto& r) { EXPECT_EQ(r[0].Version, " 1 "); }},
        {"entity references are not decoded",
         {"<Labels>a&amp;b</Labels>"},
         1,
         [](const auto& r) { EXPECT_EQ(r[0].Labels, "a&amp;b"); }},
        {"attribute in a start tag",
         {"<TextPosition><FileName x=\"1\">f.cpp</FileName></TextPosition>"},
         1,
         [](const auto& r) { EXPECT_EQ(r[0].TextPosition.FileName, "f.cpp"); }},
        {"a tab after a field name sets nothing",
         {"<Version\t>1</Version><IsEnabled>1</IsEnabled>"},
         1,
         [](const auto& r) {
             EXPECT_EQ(r[0].Version, "");
             EXPECT_EQ(r[0].IsEnabled, "1");  // the next start tag at depth 0 is a new candidate
         }},
        {"no breakpoints", {}, 0, [](const auto&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BreakpointXMLData> records = Parse(Document(row.bodies));
        // Must be an ASSERT: the checks index r[0] and r[1] without looking at the size. A failure
        // here leaves the whole test, so later rows do not run.
        ASSERT_EQ(records.size(), row.count);
        row.check(records);
    }
}

// Levels are told apart by nesting alone. Without a declaration the first '>' closes <C>, so B is
// taken as the root, P as the collection, and Version and IsEnabled as two breakpoints. In
// "a<b</Labels>" everything from "<b" to the '>' counts as one start tag: the depth gains one and
// the end of Labels is missed, so after </C> it stands at 2 and the root never completes.
TEST(ParseBreakpointXML, DocumentLevels) {
    struct Row {
        const char* name;
        const char* text;
        bool root;
        std::size_t count;
    } rows[] = {
        {"self-closing breakpoint yields no record",
         "<?xml?><C><B><Breakpoint/><Breakpoint><Version>1</Version></Breakpoint></B></C>", true, 1},
        {"names of the outer levels are not compared", "<?xml?><X><Y><Z><Version>1</Version></Z></Y></X>", true, 1},
        {"a second child of the root is read too", "<?xml?><C><B><P></P></B><Other><P></P><P></P></Other></C>", true,
         3},
        {"an element after the root is passed over", "<?xml?><C><B><P></P></B></C><D><B><P></P></B></D>", true, 1},
        {"empty collection", "<?xml?><C><B></B></C>", true, 0},
        {"byte-order mark before the declaration", "\xEF\xBB\xBF<?xml?><C><B><P></P></B></C>", true, 1},
        {"without a declaration every field becomes a breakpoint",
         "<C><B><P><Version>1</Version><IsEnabled>1</IsEnabled></P></B></C>", true, 2},
        {"empty file", "", false, 0},
        {"no '>' at all", "<?xml", false, 0},
        {"declaration only", "<?xml version=\"1.0\"?>\n", false, 0},
        {"comment inside the root", "<?xml?><C><!-- c --><B><P></P></B></C>", false, 0},
        {"comment before the root", "<?xml?><!-- c --><C><B><P></P></B></C>", false, 0},
        {"unescaped '<' in a value", "<?xml?><C><B><P><Labels>a<b</Labels></P></B></C>", false, 0},
        {"truncated file", "<?xml?><C><B><P><Version>1</Version></P></B></C", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Parse checks the return value against row.root; rows that expect false also expect no
        // records, as nothing is appended without a root.
        EXPECT_EQ(Parse(row.text, row.root).size(), row.count);
    }
}

TEST(ParseBreakpointXML, AppendsWithoutEmptyingTheList) {
    // The list starts with one record, so both replacing the list and overwriting its first entry
    // would be noticed.
    std::vector<BreakpointXMLData> list(1);
    list[0].Version = "kept";
    ASSERT_TRUE(ParseBreakpointXML(Document({"<Version>1</Version>"}), list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Version, "kept");
    EXPECT_EQ(list[1].Version, "1");
}

TEST(ParseBreakpointXML, ReadsBackWhatTheWriterWrote) {
    BreakpointXMLData full;
    full.Version = "15";
    full.IsEnabled = "1";
    full.ConditionType = "WhenTrue";
    full.TextPosition.Version = "4";
    // Includes a byte above 0x7f followed by 0x5c, the value of an ASCII backslash; the path must
    // come back byte for byte, as neither side may convert characters.
    full.TextPosition.FileName = ".\\new\\\x95\x5c.cpp";
    full.TextPosition.startLine = "12";
    full.TextPosition.EndLine = "12";
    full.TextPosition.ShouldUpdateTextSpan = "1";
    full.TextPosition.Checksum.Version = "1";
    full.TextPosition.Checksum.Algorithm = "00000000-0000-0000-0000-000000000000";
    full.HitCountType = "NoHitCount";
    full.Language = "3f5162f8-07c6-11d3-9053-00c04fa302a1";
    full.AddressLocation.Version = "0";
    full.AddressLocation.Language = "L";
    full.Labels = "\n\t<String>a</String>\n";  // balanced markup comes back intact
    full.RequestRemapped = "x > y";            // so does a lone '>'
    full.parentIndex = "-1";
    BreakpointXMLData multiline;
    multiline.ConditionType = "a\nb";

    // Adds the four fields that the writer leaves out. The result is compared with full, which
    // lacks them, so they must vanish without disturbing anything else.
    BreakpointXMLData unwritten = full;
    unwritten.NamedLocationText = "f";
    unwritten.NamedLocationLine = "1";
    unwritten.NamedLocationColumn = "2";
    unwritten.TextPosition.Checksum.Bytes = "ff";

    // The empty record in the middle must still count as a breakpoint, otherwise the third would
    // move up to its place.
    std::vector<BreakpointXMLData> back = Parse(FormatBreakpointXML({unwritten, BreakpointXMLData(), multiline}));
    ASSERT_EQ(back.size(), 3u);
    // Comparing the formatted documents covers every written field at once, but it cannot see
    // unwritten ones, so two of those are checked on the record itself.
    EXPECT_EQ(FormatBreakpointXML(back), FormatBreakpointXML({full, BreakpointXMLData(), multiline}));
    EXPECT_EQ(back[0].NamedLocationText, "");
    EXPECT_EQ(back[0].TextPosition.Checksum.Bytes, "");
    EXPECT_EQ(back[0].Labels, full.Labels);
    EXPECT_EQ(back[0].TextPosition.FileName, full.TextPosition.FileName);
    EXPECT_EQ(back[2].ConditionType, "a\nb");
}

// A file exported by the debugger: byte-order mark, CR LF, two-space indentation, attributes in the
// other order, a condition, a tracepoint, the newer version's fields, and a bound entry.
TEST(ParseBreakpointXML, ExportedFileKeepsEveryElementInItsPlace) {
    using Group = KeptElement::Group;
    std::vector<BreakpointXMLData> records = Parse(testing_support::ReadTestData("exported_breakpoints.xml"));
    ASSERT_EQ(records.size(), 3u);
    const BreakpointXMLData& condition = records[0];
    EXPECT_EQ(condition.IsCondition, "1");
    EXPECT_EQ(condition.TextPosition.startLine, "2");
    EXPECT_EQ(condition.NamedLocationLine, "0");  // a field, though never written
    // Each entry holds the group, the index of the known element it followed there, and the
    // element's text with entities untouched. Unknown elements do not advance that index, so the
    // last four all carry 24 and only their order in the list keeps them in sequence.
    EXPECT_EQ(condition.Kept,
              (std::vector<KeptElement>{
                  {Group::kBreakpoint, 4, "<IsProductionBps>0</IsProductionBps>"},
                  {Group::kBreakpoint, 5, "<ConditionText>count &gt; 3 &amp;&amp; ready</ConditionText>"},
                  {Group::kBreakpoint, 24, "<IsTemporary>0</IsTemporary>"},
                  {Group::kBreakpoint, 24, "<BreakpointId>7</BreakpointId>"},
                  {Group::kBreakpoint, 24, "<PrerequisiteBreakpointId>0</PrerequisiteBreakpointId>"},
                  {Group::kBreakpoint, 24, "<BreakpointIdForGroup>0</BreakpointIdForGroup>"},
              }));
    const BreakpointXMLData& bound = records[1];
    EXPECT_EQ(bound.BreakpointType, "BoundBreakpoint");
    EXPECT_EQ(bound.parentIndex, "0");
    // Index 1 counts within AddressLocation, not within the breakpoint: each group numbers its
    // known elements separately.
    EXPECT_NE(std::find(bound.Kept.begin(), bound.Kept.end(),
                        KeptElement{Group::kAddressLocation, 1, "<FunctionName>main</FunctionName>"}),
              bound.Kept.end());
    const BreakpointXMLData& tracepoint = records[2];
    EXPECT_NE(std::find(tracepoint.Kept.begin(), tracepoint.Kept.end(),
                        KeptElement{Group::kBreakpoint, 17, "<TracepointText>x = {x}</TracepointText>"}),
              tracepoint.Kept.end());
    // The index moves from 17 to 18 between these two elements, which means a known element stands
    // between them in the file.
    EXPECT_NE(std::find(tracepoint.Kept.begin(), tracepoint.Kept.end(),
                        KeptElement{Group::kBreakpoint, 18, "<TracepointTargetType>Output</TracepointTargetType>"}),
              tracepoint.Kept.end());

    // Written and read again, every kept element comes back in its place.
    std::string written = FormatBreakpointXML(records);
    // Each kept element must follow the known element it was recorded after and precede the next
    // one: IsProductionBps after IsCondition, ConditionText after ConditionType. The entities must
    // not be escaped a second time.
    EXPECT_NE(written.find("\t\t\t<IsCondition>1</IsCondition>\n\t\t\t<IsProductionBps>0</IsProductionBps>\n"
                           "\t\t\t<ConditionType>WhenTrue</ConditionType>\n"
                           "\t\t\t<ConditionText>count &gt; 3 &amp;&amp; ready</ConditionText>\n"
                           "\t\t\t<LocationType>SourceLocation</LocationType>\n"),
              std::string::npos);
    std::vector<BreakpointXMLData> again = Parse(written);
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i].Kept, records[i].Kept) << i;
    // A second write must give the same bytes, so repeated loading and saving does not make the
    // file drift.
    EXPECT_EQ(FormatBreakpointXML(again), written);
}

// A self-closing element sets no field when its name is known, but an unknown one has to be kept
// or it would be lost on the next write.
TEST(ParseBreakpointXML, ElementsThatCloseThemselvesAreKeptToo) {
    std::vector<BreakpointXMLData> records =
        Parse(Document({"<Version>1</Version><DataExpression /><TextPosition><Extra/></TextPosition>"}));
    ASSERT_EQ(records.size(), 1u);
    // DataExpression follows Version, which has index 0. Extra comes before any known element of
    // its own group, hence -1, although TextPosition itself was already recognised one level up.
    // The space before the slash is kept too.
    EXPECT_EQ(records[0].Kept, (std::vector<KeptElement>{{KeptElement::Group::kBreakpoint, 0, "<DataExpression />"},
                                                         {KeptElement::Group::kTextPosition, -1, "<Extra/>"}}));
}
