/*
 * Checks the step between the collector and the report with hand-made collector results, so no
 * program is started. Measured lines go in through CollectorLines, outcomes come back through
 * HitsOfCollection, and the two are paired by position alone, which is why order is tested as
 * closely as content. One test runs the whole path, from breakpoint records over a manifest to a
 * finished report. The last tests cover the command line, both joined for display and split into
 * arguments. Most tests are tables of rows whose name or value is traced, so a failure tells which
 * row broke.
 */
#include "collect/collect_hits.h"

#include <gtest/gtest.h>

#include "breakpoints/tracepoint.h"
#include "report/manifest.h"

namespace {

// Stands in for the converter of module names. It changes the text visibly, so a test can tell
// which names went through it: helper.dll comes out as HELPER.DLL. Characters other than a to z
// are left as they are.
std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The paths are deliberately not in alphabetical order and one file appears twice, so sorting the
// lines or merging them by file would fail here.
TEST(CollectorLines, AskForTheReportsLinesInItsOrder) {
    const std::vector<report::MeasuredLine> lines = {{".\\b.cpp", 7}, {".\\a.cpp", 1}, {".\\a.cpp", 2}};
    std::vector<collect::MeasuredLine> asked = CollectorLines(lines);
    // Must stop the test when it fails, as the loop below indexes asked by the size of lines.
    ASSERT_EQ(asked.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(asked[i].path, lines[i].path);
        EXPECT_EQ(asked[i].line, lines[i].line);
    }
}

// The collector's outcome of each line lands on that line, whatever else the result holds.
TEST(HitsOfCollection, GiveEachLineItsOutcomeAndTheProgramItsEnd) {
    // Five lines against the four outcomes set below: the last line has no partner, so the result
    // may be shorter than the request and must not be indexed past its end.
    const std::vector<collect::MeasuredLine> lines = {
        {".\\a.cpp", 3}, {".\\a.cpp", 4}, {".\\a.cpp", 9}, {".\\dll\\b.cpp", 1}, {".\\c.cpp", 5}};
    collect::CollectResult result;
    result.lines = {{2, collect::NoCode::kNone},
                    {0, collect::NoCode::kNone},
                    {0, collect::NoCode::kNoCodeAtLine},
                    {0, collect::NoCode::kFileNotLoaded}};  // none for c.cpp:5: not reached
    result.end = collect::ProgramEnd::kCrashed;
    result.exception = 0xC0000094;
    result.exitCode = 7;
    // The two kinds are interleaved, so the checks below show that the notes are sorted out by
    // kind and keep their order within each: helper.dll and plain.dll in one list, fast.dll in the
    // other.
    result.modules = {{"helper.dll", collect::ModuleNote::Kind::kNoDebugInformation},
                      {"fast.dll", collect::ModuleNote::Kind::kOptimised},
                      {"plain.dll", collect::ModuleNote::Kind::kNoDebugInformation}};
    result.unmatchedFiles = {".\\dll\\b.cpp"};
    // Both times are exact in binary, so they can be compared below with plain equality.
    result.programSeconds = 2.5;
    result.symbolSeconds = 0.5;
    result.breakpointStops = 11;

    report::CollectedHits hits = HitsOfCollection(lines, result, "t.exe -x", Upper);
    struct Row {
        const char* name;
        std::string path;
        std::int32_t line;
        std::uint64_t hits;
        std::optional<report::NoCodeReason> noCode;
    } rows[] = {
        {"reached by two threads at once", ".\\a.cpp", 3, 2, std::nullopt},
        {"not reached", ".\\a.cpp", 4, 0, std::nullopt},
        {"no code at the line", ".\\a.cpp", 9, 0, report::NoCodeReason::kNoCodeAtLine},
        {"a file of no loaded module", ".\\dll\\b.cpp", 1, 0, report::NoCodeReason::kFileNotLoaded},
        {"no outcome", ".\\c.cpp", 5, 0, std::nullopt},
    };
    // Together with the lookup of each row this rules out surplus entries: the five rows have
    // distinct keys, so five entries mean exactly these.
    EXPECT_EQ(hits.lines.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto entry = hits.lines.find({row.path, row.line});
        ASSERT_NE(entry, hits.lines.end());
        EXPECT_EQ(entry->second.hits, row.hits);
        // An empty reason differs from each set one, which keeps a line with code that was not
        // reached apart from a line without code, though both have 0 hits.
        EXPECT_EQ(entry->second.noCode, row.noCode);
    }
    const report::ProgramRun& program = hits.program;
    EXPECT_EQ(program.command, "t.exe -x");
    EXPECT_EQ(program.end, report::ProgramRun::End::kCrashed);
    EXPECT_EQ(program.exception, 0xC0000094u);
    EXPECT_EQ(program.programSeconds, 2.5);
    EXPECT_EQ(program.symbolSeconds, 0.5);
    EXPECT_EQ(program.breakpointStops, 11u);
    // Module names come in the ANSI code page and are converted; files are shown as the report shows them.
    EXPECT_EQ(program.noDebugInformation, (std::vector<std::string>{"HELPER.DLL", "PLAIN.DLL"}));
    EXPECT_EQ(program.optimised, (std::vector<std::string>{"FAST.DLL"}));
    EXPECT_EQ(program.unmatchedFiles, (std::vector<std::string>{"dll/b.cpp"}));
}

TEST(HitsOfCollection, NameEveryEnd) {
    struct Row {
        collect::ProgramEnd end;
        report::ProgramRun::End named;
    } rows[] = {
        {collect::ProgramEnd::kExited, report::ProgramRun::End::kExited},
        {collect::ProgramEnd::kCrashed, report::ProgramRun::End::kCrashed},
        {collect::ProgramEnd::kTimedOut, report::ProgramRun::End::kTimedOut},
        {collect::ProgramEnd::kStopped, report::ProgramRun::End::kStopped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.end));
        collect::CollectResult result;
        result.end = row.end;
        // No lines and no outcomes are given: the program's end is worked out without them.
        EXPECT_EQ(HitsOfCollection({}, result, "t", Upper).program.end, row.named);
    }
}

// The console's Ctrl+C reaches the program too: one that exits after the stop was asked for was
// stopped; a crash stays a crash.
TEST(HitsOfCollection, NameAProgramThatExitedAfterAStopStopped) {
    // Only an exit is renamed by a stop request. The second row is the control: the same exit
    // without the request stays an exit.
    struct Row {
        collect::ProgramEnd end;
        bool stopAsked;
        report::ProgramRun::End named;
    } rows[] = {
        {collect::ProgramEnd::kExited, true, report::ProgramRun::End::kStopped},
        {collect::ProgramEnd::kExited, false, report::ProgramRun::End::kExited},
        {collect::ProgramEnd::kCrashed, true, report::ProgramRun::End::kCrashed},
        {collect::ProgramEnd::kStopped, true, report::ProgramRun::End::kStopped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.end)) + (row.stopAsked ? " asked" : ""));
        collect::CollectResult result;
        result.end = row.end;
        EXPECT_EQ(HitsOfCollection({}, result, "t", Upper, row.stopAsked).program.end, row.named);
    }
}

// The program's exit code reaches the report, which tells a success by it.
TEST(HitsOfCollection, GiveTheProgramItsExitCode) {
    // The last code would be negative in a signed 32-bit integer; it has to arrive unchanged and
    // count as a failure.
    struct Row {
        const char* name;
        collect::ProgramEnd end;
        std::uint32_t exitCode;
        bool succeeded;
    } rows[] = {
        {"exited with 0", collect::ProgramEnd::kExited, 0, true},
        {"exited with 3", collect::ProgramEnd::kExited, 3, false},
        {"exited with a code past 31 bits", collect::ProgramEnd::kExited, 0xC0000409, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        collect::CollectResult result;
        result.end = row.end;
        result.exitCode = row.exitCode;
        const report::ProgramRun program = HitsOfCollection({}, result, "t", Upper).program;
        EXPECT_EQ(program.exitCode, row.exitCode);
        EXPECT_EQ(program.Succeeded(), row.succeeded);
    }
}

// A tracepoint record as a trace run writes it, in a file whose name the breakpoint file holds as
// element text.
BreakpointXMLData TracepointRecord(const char* fileName, int line, std::uint32_t number) {
    BreakpointXMLData data;
    data.Version = "15";
    data.TextPosition.FileName = fileName;
    data.TextPosition.startLine = std::to_string(line);
    data.TextPosition.EndLine = std::to_string(line);
    data.DataCount = "4";
    data.IsTracepointActive = "0";
    data.IsBreakWhenHit = "1";
    // The first argument of the message has to equal the last one given to MakeManifest below, and
    // each record passes a number of its own.
    MakeTracepoint(data, TracepointMessage("1f3a9c02", number));
    return data;
}

// From a breakpoint file to the report through the collector: a file whose name holds a character
// the file writes as a reference (R&D as R&amp;D) is asked for by its name and its counts land on
// its lines.
TEST(HitsOfCollection, AFileNameWithAReferenceIsAskedForAndCountedByItsName) {
    const std::vector<BreakpointXMLData> records = {
        TracepointRecord(".\\src\\R&amp;D\\a.cpp", 4, 1),
        TracepointRecord(".\\src\\b.cpp", 1, 2),
        TracepointRecord(".\\src\\R&amp;D\\a.cpp", 6, 3),
    };
    report::Manifest manifest;
    ASSERT_EQ(report::MakeManifest(records, "", manifest, "1f3a9c02"), "");
    const std::vector<collect::MeasuredLine> asked = CollectorLines(report::MeasuredLines(manifest));
    // The collector finds source files by their names: the references resolved, lines 1-based.
    const struct {
        const char* path;
        std::int32_t line;
        std::uint64_t hits;
    } expected[] = {{".\\src\\R&D\\a.cpp", 5, 3}, {".\\src\\R&D\\a.cpp", 7, 0}, {".\\src\\b.cpp", 2, 1}};
    ASSERT_EQ(asked.size(), std::size(expected));
    collect::CollectResult result;
    result.end = collect::ProgramEnd::kExited;
    // The expected rows serve twice, to check the request and to supply the hits, pushed in the
    // request's order because outcomes are matched by position.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(asked[i].path, expected[i].path);
        EXPECT_EQ(asked[i].line, expected[i].line);
        result.lines.push_back({expected[i].hits, collect::NoCode::kNone});
    }
    const report::Report made = report::MakeCollectedReport(manifest, HitsOfCollection(asked, result, "t.exe", Upper));
    ASSERT_EQ(made.files.size(), 2u);
    // One of its two lines was hit, against one of one in b.cpp.
    const report::FileReport& file = made.files[0];  // the worse share first
    EXPECT_EQ(file.displayPath, "src/R&D/a.cpp");
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.lines[0].line, 5);
    EXPECT_EQ(file.lines[0].count, 3u);
    EXPECT_EQ(file.lines[1].line, 7);
    EXPECT_EQ(file.lines[1].count, 0u);
    EXPECT_EQ(made.totals.lines, 3u);
    EXPECT_EQ(made.totals.hit, 2u);
}

// An empty argument would vanish from the line without its quotes. A quote inside a field gets a
// backslash as well as the quotes around the field, so say "hi" becomes "say \"hi\"".
TEST(CommandText, QuotesOnlyTheFieldsThatNeedIt) {
    struct Row {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        const char* text;
    } rows[] = {
        {"plain", "t.exe", {"-a", "b"}, "t.exe -a b"},
        {"spaces", "C:\\Program Files\\t.exe", {"two words"}, "\"C:\\Program Files\\t.exe\" \"two words\""},
        {"an empty argument", "t.exe", {""}, "t.exe \"\""},
        {"a quote", "t.exe", {"say \"hi\""}, "t.exe \"say \\\"hi\\\"\""},
        {"a tab", "t.exe", {"a\tb"}, "t.exe \"a\tb\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CommandText(row.program, row.arguments), row.text);
    }
}

}  // namespace

TEST(SplitArguments, SplitsAsTheStartedProgramsRuntimeDoes) {
    struct Row {
        const char* name;
        std::string line;
        std::vector<std::string> fields;
    } rows[] = {
        {"empty", "", {}},
        {"blanks only", "  \t ", {}},
        {"blanks between", " a  b\tc ", {"a", "b", "c"}},
        {"quotes group", "\"a b\" c", {"a b", "c"}},
        {"quotes inside a field", "x\"y z\"w", {"xy zw"}},
        {"empty quoted field", "\"\" a", {"", "a"}},
        {"backslashes not before a quote stay", "C:\\dir\\ \\\\server", {"C:\\dir\\", "\\\\server"}},
        {"escaped quote", "a\\\"b", {"a\"b"}},
        {"even backslashes before a quote halve", "\"a\\\\\" b", {"a\\", "b"}},
        {"two quotes in a quoted field", "\"a\"\"b\"", {"a\"b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SplitArguments(row.line), row.fields);
    }
}
