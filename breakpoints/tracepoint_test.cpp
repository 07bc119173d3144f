/*
 * Tests the tracepoint functions from message to file and back. The message tests scan and search
 * fixed texts, partial and whole. The record tests turn a template breakpoint into a tracepoint,
 * write it with FormatBreakpointXML, and read it with both the whole-text parser and the stream,
 * so they also depend on the writer's layout of tabs and line feeds. The identifier tests look for
 * repeats within one process and, where a printer program is configured, between two. The last
 * test covers the record of the run at the end of a file.
 */
#include "breakpoints/tracepoint.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"
#include "breakpoints/new_breakpoint.h"

namespace {

// A new breakpoint as a run writes it, of the given version.
BreakpointXMLData NewBreakpoint(const char* version) {
    // The texts go in the order of NewBreakpointTexts: breakpoint, checksum, text position and
    // address location version, then the label. The file name is given escaped, as the template
    // expects.
    BreakpointXMLData data = NewBreakpointTemplate({version, "1", "4", "0", "changed"}, ".\\src\\R&amp;D.cpp");
    // The template leaves both lines empty; a single-line breakpoint has the same text in each.
    data.TextPosition.startLine = "12";
    data.TextPosition.EndLine = "12";
    return data;
}

// The names of a written breakpoint's own elements (three tabs in), in file order.
std::vector<std::string> OwnElementNames(const std::string& document) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Expects a document whose last line ends in a line feed, since each round goes on from the
    // one it found.
    while (start < document.size()) {
        std::size_t end = document.find('\n', start);
        std::string line = document.substr(start, end - start);
        start = end + 1;
        // Elements nested deeper have a fourth tab where '<' is expected, so they drop out here; a
        // '/' at position 4 marks a closing tag.
        if (line.rfind("\t\t\t<", 0) != 0 || line[4] == '/') continue;
        // For a line that starts with three tabs and <DataCount>, the name runs from position 4 up
        // to the '>' at 13, nine characters.
        names.push_back(line.substr(4, line.find_first_of(" />", 4) - 4));
    }
    return names;
}

// The line of the written file that holds this element, three tabs in.
std::string OwnElementLine(const std::string& document, const std::string& name) {
    // Matches the start of a tag name, so the first element whose name begins with name is
    // returned; an empty string means there is none.
    std::size_t at = document.find("\t\t\t<" + name);
    if (at == std::string::npos) return "";
    return document.substr(at, document.find('\n', at) - at);
}

std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// Builds each message, compares it with the literal text, then scans it back into its parts, from
// the smallest number to the largest that 32 bits hold.
TEST(TracepointMessage, NamesRunAndNumberWithNothingTheDebuggerEvaluates) {
    struct Row {
        const char* name;
        std::uint32_t number;
        const char* message;
    };
    const Row rows[] = {
        {"first", 1, "Hitmapper 1f3a9c02#1"},
        {"typical", 1234, "Hitmapper 1f3a9c02#1234"},
        {"largest", 4294967295u, "Hitmapper 1f3a9c02#4294967295"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string message = TracepointMessage("1f3a9c02", row.number);
        EXPECT_EQ(message, row.message);
        // In a tracepoint message the debugger treats braces as expressions and $ as the start of
        // a keyword, and a backslash as an escape.
        EXPECT_EQ(message.find_first_of("{}$\\"), std::string::npos);
        TracepointMessageParts parts;
        // Without the line end the scan would answer kIncomplete, as the digits could go on. The
        // text is held in a variable because parts.runId points into it.
        const std::string line = message + "\r\n";
        ASSERT_EQ(ScanTracepointMessage(line, parts), MessageScan::kMessage);
        EXPECT_EQ(parts.runId, "1f3a9c02");
        EXPECT_EQ(parts.number, row.number);
        EXPECT_EQ(parts.length, message.size());
    }
}

// Each row is scanned as a piece of a longer text, so a row that stops early is kIncomplete unless
// its bytes already rule a message out.
TEST(ScanTracepointMessage, DecidesOnlyOnceTheNumberHasEnded) {
    struct Row {
        const char* name;
        const char* text;
        MessageScan scan;
        std::uint32_t number;  // of a message
    };
    // "Hitmapper" and "Hitmapped" are one byte shorter than the prefix and take the scan's branch
    // for short texts. The code page 932 row splits its literal because the compiler would
    // otherwise read the 3 as part of the hexadecimal escape.
    const Row rows[] = {
        {"ended by a line end", "Hitmapper 1f3a9c02#12\r\n", MessageScan::kMessage, 12},
        {"ended by any other byte", "Hitmapper 1f3a9c02#12Hitmapper", MessageScan::kMessage, 12},
        {"ended by a code page 932 lead byte",
         "Hitmapper 1f3a9c02#12\x82"
         "3",
         MessageScan::kMessage, 12},
        {"digits up to the end may go on", "Hitmapper 1f3a9c02#12", MessageScan::kIncomplete, 0},
        {"cut in the run", "Hitmapper 1f3a", MessageScan::kIncomplete, 0},
        {"cut in the prefix", "Hitma", MessageScan::kIncomplete, 0},
        {"cut before the number", "Hitmapper 1f3a9c02", MessageScan::kIncomplete, 0},
        {"no number", "Hitmapper 1f3a9c02#\n", MessageScan::kNotMessage, 0},
        {"an upper-case run", "Hitmapper 1F3A9C02#12\n", MessageScan::kNotMessage, 0},
        {"a run of seven digits", "Hitmapper 1f3a9c0#12\n", MessageScan::kNotMessage, 0},
        {"a run of nine digits", "Hitmapper 1f3a9c020#12\n", MessageScan::kNotMessage, 0},
        {"another name", "HitmapperCmd.exe", MessageScan::kNotMessage, 0},
        {"no space after the name", "Hitmapper_1f3a9c02#12\n", MessageScan::kNotMessage, 0},
        {"cut right after the name", "Hitmapper", MessageScan::kIncomplete, 0},
        {"another text as short as the name", "Hitmapped", MessageScan::kNotMessage, 0},
        {"a leading zero", "Hitmapper 1f3a9c02#012\n", MessageScan::kNotMessage, 0},
        {"zero", "Hitmapper 1f3a9c02#0\n", MessageScan::kNotMessage, 0},
        {"a leading zero is decided at once", "Hitmapper 1f3a9c02#0", MessageScan::kNotMessage, 0},
        {"past 32 bits", "Hitmapper 1f3a9c02#4294967296\n", MessageScan::kNotMessage, 0},
        {"eleven digits are decided at once", "Hitmapper 1f3a9c02#12345678901", MessageScan::kNotMessage, 0},
        {"the largest", "Hitmapper 1f3a9c02#4294967295 ", MessageScan::kMessage, 4294967295u},
        {"not at the start", " Hitmapper 1f3a9c02#12\n", MessageScan::kNotMessage, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TracepointMessageParts parts;
        ASSERT_EQ(ScanTracepointMessage(row.text, parts), row.scan);
        // For other results the scan leaves parts untouched, so there is no number to compare.
        if (row.scan == MessageScan::kMessage) {
            EXPECT_EQ(parts.number, row.number);
        }
    }
}

TEST(FindTracepointMessage, FindsEachMessageOfALongerText) {
    // Holds near misses among the messages: a path that starts like one but breaks off in the run,
    // and a number with a leading zero. The message numbered 7 is ended by the next message's
    // first letter, and the 9 by the end of the text.
    const std::string text =
        "'HitmapperCmd.exe' (Win32): Loaded 'C:\\Hitmapper 1f3a\\x.dll'.\r\n"
        "Hitmapper 1f3a9c02#7Hitmapper 1f3a9c02#8 and Hitmapper 0badf00d#3\r\n"
        "Hitmapper 1f3a9c02#012 Hitmapper 1f3a9c02#9";
    struct Found {
        std::string runId;
        std::uint32_t number;
    };
    std::vector<Found> found;
    TracepointMessageParts parts;
    // Goes on right behind the message just found, without skipping a separator; that is how
    // number 8, which touches number 7, is reached.
    for (std::size_t pos = FindTracepointMessage(text, 0, parts); pos != std::string::npos;
         pos = FindTracepointMessage(text, pos + parts.length, parts)) {
        // The bytes found must equal the message rebuilt from its parts, which checks position,
        // length, run and number together.
        EXPECT_EQ(text.compare(pos, parts.length, TracepointMessage(parts.runId, parts.number)), 0);
        found.push_back({std::string(parts.runId), parts.number});
    }
    // The end of a whole text ends the last number.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].number, 7u);
    EXPECT_EQ(found[1].number, 8u);
    EXPECT_EQ(found[2].runId, "0badf00d");
    EXPECT_EQ(found[2].number, 3u);
    EXPECT_EQ(found[3].number, 9u);
}

// Checks the order of elements for a version with a target type and one without, then that reading
// and writing again changes no byte.
TEST(MakeTracepoint, WritesTheElementsInTheOrderOfTheDebuggersExports) {
    struct Row {
        const char* name;
        const char* version;
        std::vector<std::string> names;
        std::vector<std::string> lines;  // of the tracepoint's own elements, as written
    };
    // The fourteen elements up to AddressLocation are the same for both versions; each row adds
    // its own tail from DataCount on.
    const std::vector<std::string> head =
        Names({"Version", "IsEnabled", "IsVisible", "IsEmulated", "IsCondition", "ConditionType", "LocationType",
               "TextPosition", "HitCountType", "HitCountTarget", "Language", "IsMapped", "BreakpointType",
               "AddressLocation"});
    auto with = [&](std::initializer_list<const char*> tail) {
        std::vector<std::string> names = head;
        names.insert(names.end(), tail.begin(), tail.end());
        return names;
    };
    const Row rows[] = {
        {"version 15",
         "15",
         with({"DataCount", "TracepointText", "IsTracepointActive", "IsBreakWhenHit", "IsRunMacroWhenHit",
               "UseChecksum", "Labels", "RequestRemapped", "parentIndex"}),
         {"\t\t\t<TracepointText>Hitmapper 1f3a9c02#3</TracepointText>",
          "\t\t\t<IsTracepointActive>1</IsTracepointActive>", "\t\t\t<IsBreakWhenHit>0</IsBreakWhenHit>"}},
        // That version's exports say where the message goes, right after IsTracepointActive.
        {"version 65536",
         "65536",
         with({"DataCount", "TracepointText", "IsTracepointActive", "TracepointTargetType", "IsBreakWhenHit",
               "IsRunMacroWhenHit", "UseChecksum", "Labels", "RequestRemapped", "parentIndex"}),
         {"\t\t\t<TracepointText>Hitmapper 1f3a9c02#3</TracepointText>",
          "\t\t\t<IsTracepointActive>1</IsTracepointActive>",
          "\t\t\t<TracepointTargetType>VsOutputWindow</TracepointTargetType>",
          "\t\t\t<IsBreakWhenHit>0</IsBreakWhenHit>"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BreakpointXMLData data = NewBreakpoint(row.version);
        MakeTracepoint(data, "Hitmapper 1f3a9c02#3");
        const std::string written = FormatBreakpointXML({data});
        EXPECT_EQ(OwnElementNames(written), row.names);
        for (const std::string& line : row.lines) {
            // The line feeds on both sides make this match a whole line, indentation included.
            EXPECT_NE(written.find("\n" + line + "\n"), std::string::npos) << line;
        }

        // Read back by both readers: the same tracepoint, and the same bytes when written again.
        std::vector<BreakpointXMLData> whole;
        ASSERT_TRUE(ParseBreakpointXML(written, whole));
        std::vector<BreakpointXMLData> streamed;
        BreakpointXMLStream stream(streamed);
        ASSERT_TRUE(stream.Feed(written));
        ASSERT_TRUE(stream.Finish());
        // The stream is fed the whole document in one piece here, so this compares the two
        // readers' results, not how the stream copes with cuts.
        for (const std::vector<BreakpointXMLData>* read : {&whole, &streamed}) {
            ASSERT_EQ(read->size(), 1u);
            const BreakpointXMLData& back = read->front();
            EXPECT_EQ(TracepointTextOf(back), std::optional<std::string>("Hitmapper 1f3a9c02#3"));
            EXPECT_EQ(back.IsTracepointActive, "1");
            EXPECT_EQ(back.IsBreakWhenHit, "0");
            // The readers leave the file name as element text, still escaped, whereas
            // TracepointTextOf resolves the references of its message.
            EXPECT_EQ(back.TextPosition.FileName, ".\\src\\R&amp;D.cpp");
            EXPECT_EQ(FormatBreakpointXML(*read), written);
        }
    }
}

// Runs MakeTracepoint twice on a record that already keeps foreign elements at both places where
// it inserts.
TEST(MakeTracepoint, ReplacesAnEarlierMessageAndKeepsOtherElementsAfterIt) {
    BreakpointXMLData data = NewBreakpoint("65536");
    // An element the debugger wrote after DataCount, and one after IsTracepointActive.
    const int dataCount = KnownElementIndex(KeptElement::Group::kBreakpoint, "DataCount");
    const int active = KnownElementIndex(KeptElement::Group::kBreakpoint, "IsTracepointActive");
    // Both entries share their known element with one that MakeTracepoint adds, so the order among
    // elements kept at the same place is put to the test.
    data.Kept = {
        {KeptElement::Group::kBreakpoint, static_cast<std::int8_t>(dataCount), "<ProcessName>app.exe</ProcessName>"},
        {KeptElement::Group::kBreakpoint, static_cast<std::int8_t>(active),
         "<TimeTravelTraceMarker>0</TimeTravelTraceMarker>"}};
    MakeTracepoint(data, "Hitmapper 00000001#1");
    // The second message holds characters that need escaping, so the written line and the text
    // read back must differ.
    MakeTracepoint(data, "Hitmapper 1f3a9c02#2 <&>");
    const std::string written = FormatBreakpointXML({data});
    std::vector<std::string> names = OwnElementNames(written);
    // Fourteen elements come before DataCount, so positions 14 to 20 are the seven names from
    // DataCount to IsBreakWhenHit.
    std::vector<std::string> tail(names.begin() + 14, names.begin() + 21);
    EXPECT_EQ(tail, Names({"DataCount", "TracepointText", "ProcessName", "IsTracepointActive", "TracepointTargetType",
                           "TimeTravelTraceMarker", "IsBreakWhenHit"}));
    EXPECT_EQ(OwnElementLine(written, "TracepointText"),
              "\t\t\t<TracepointText>Hitmapper 1f3a9c02#2 &lt;&amp;&gt;</TracepointText>");
    EXPECT_EQ(TracepointTextOf(data), std::optional<std::string>("Hitmapper 1f3a9c02#2 <&>"));
}

TEST(TracepointTextOf, NothingForAPlainBreakpoint) {
    BreakpointXMLData data = NewBreakpoint("15");
    // Two near misses: a name that only begins with TracepointText, and the right name kept under
    // TextPosition instead of the breakpoint itself.
    data.Kept = {{KeptElement::Group::kBreakpoint, 17, "<TracepointTextX>a</TracepointTextX>"},
                 {KeptElement::Group::kTextPosition, 1, "<TracepointText>b</TracepointText>"}};
    EXPECT_EQ(TracepointTextOf(data), std::nullopt);
}

// Passes by construction, not by luck: the counter gives distinct inputs and Mix32 keeps them
// distinct. Independent random 32-bit values would be expected to collide about once in 100,000
// draws.
TEST(NewRunId, NeverRepeatsInOneProcess) {
    std::set<std::string> seen;
    for (int i = 0; i < 100000; ++i) {
        std::string id = NewRunId();
        ASSERT_TRUE(IsRunId(id)) << id;
        ASSERT_TRUE(seen.insert(id).second) << id << " after " << i;
    }
}

#ifdef HITMAPPER_RUN_ID_PRINTER
// Built only when HITMAPPER_RUN_ID_PRINTER is defined as the command that prints one identifier.
// Two equal seeds would give equal first identifiers, since both processes count from 0.
TEST(NewRunId, DiffersBetweenProcessesStartedTogether) {
    for (int round = 0; round < 5; ++round) {
        // Both are started before either is read, so that their clock readings lie close together.
        FILE* first = popen(HITMAPPER_RUN_ID_PRINTER, "r");
        FILE* second = popen(HITMAPPER_RUN_ID_PRINTER, "r");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Zeroed and larger than the line of eight digits and a line feed, so both buffers stay
        // terminated for the comparison.
        char a[32] = {}, b[32] = {};
        ASSERT_NE(std::fgets(a, sizeof a, first), nullptr);
        ASSERT_NE(std::fgets(b, sizeof b, second), nullptr);
        pclose(first);
        pclose(second);
        // Only the first eight characters are the identifier; fgets keeps the line feed after
        // them.
        EXPECT_TRUE(IsRunId(std::string(a, 8))) << a;
        EXPECT_STRNE(a, b);
    }
}
#endif

// A trace run's file ends with the record of its run, after the root: readers of the records pass
// over it, and the run is found again from the file's last bytes only.
TEST(WritingRunRecord, EndsTheFileAfterItsRootAndIsFoundThereOnly) {
    BreakpointXMLData record;
    record.TextPosition.FileName = ".\\a.cpp";
    // The message names another run than the file's record will, so the checks below show that the
    // two don't get mixed up.
    MakeTracepoint(record, TracepointMessage("0badf00d", 1));
    const std::vector<BreakpointXMLData> list = {record};
    const std::string plain = FormatBreakpointXML(list);
    const std::string traced = FormatBreakpointXML(list, "1f3a9c02");
    // The record is appended after otherwise identical bytes, so naming a run changes nothing
    // inside the root element.
    EXPECT_EQ(traced, plain + "<!-- Hitmapper run 1f3a9c02 -->\n");
    // Both readers give the same records as without the record.
    std::vector<BreakpointXMLData> read;
    ASSERT_TRUE(ParseBreakpointXML(traced, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(TracepointTextOf(read[0]), TracepointMessage("0badf00d", 1));
    std::vector<BreakpointXMLData> streamed;
    BreakpointXMLStream stream(streamed);
    ASSERT_TRUE(stream.Feed(traced));
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(streamed.size(), 1u);

    // Each row is the content of a whole file. White space after the record is accepted, but
    // another comment or the document itself behind it is not. The record alone, without a line
    // feed, is the shortest text that names a run.
    struct Row {
        const char* name;
        std::string end;
        std::optional<std::string> run;
    } rows[] = {
        {"as written", traced, "1f3a9c02"},
        {"line ends changed by an editor", plain + "<!-- Hitmapper run 1f3a9c02 -->\r\n\r\n", "1f3a9c02"},
        {"no record", plain, std::nullopt},
        {"the record followed by more", traced + "<!-- x -->\n", std::nullopt},
        {"the record inside the root", "<!-- Hitmapper run 1f3a9c02 -->\n" + plain, std::nullopt},
        {"upper-case digits", plain + "<!-- Hitmapper run 1F3A9C02 -->\n", std::nullopt},
        {"a run of seven digits", plain + "<!-- Hitmapper run 1f3a9c0 -->\n", std::nullopt},
        {"another comment", plain + "<!-- Hitmapper ran 1f3a9c02 -->\n", std::nullopt},
        {"the record alone", "<!-- Hitmapper run 1f3a9c02 -->", "1f3a9c02"},
        {"nothing", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string_view end = row.end;
        // Cuts the text to the length a reader of the file's end would load, which shows that
        // kWritingRunRecordTail is enough for these records. Shorter texts go in whole, since
        // substr would throw on a start position that wrapped below zero.
        if (end.size() > kWritingRunRecordTail) end = end.substr(end.size() - kWritingRunRecordTail);
        EXPECT_EQ(WritingRunOf(end), row.run);
    }
}

}  // namespace
