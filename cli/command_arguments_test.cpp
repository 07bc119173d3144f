/*
 * Pins the contract of the three argument parsers with GoogleTest: which fields are accepted, what
 * lands in the request struct, and what the message says when a parse is refused. Most tests are
 * tables whose rows go through one loop, with SCOPED_TRACE naming the row in a failure. The tests
 * of the run's arguments start from a shared set of required fields and append what is under test,
 * while the report and collect tests spell out their own. Accepted input is judged by the fields
 * of the filled struct, refused input by kBad together with the message.
 */
#include "cli/command_arguments.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Fields = std::vector<std::string>;

// The smallest set that parses as a run. Cases built on it differ by what they append, so a
// refusal there comes from the appended fields and not from a missing folder or output.
const Fields kRequired = {"--before", "B", "--after", "A", "--output", "O.xml"};

// Copies kRequired before appending, so the shared constant stays as it is between rows.
// With({"--jobs", "3"}) gives eight fields: the six required ones, then the two added.
Fields With(Fields more) {
    Fields fields = kRequired;
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

}  // namespace

// Passes the required fields alone, so whatever else the request holds afterwards is a default. A
// default changed in the parser or in RunRequest has to be changed here too.
TEST(CommandArguments, DefaultsAreTheDialogsAtFirstStart) {
    RunRequest request;
    std::string message;
    ASSERT_EQ(ParseCommandArguments(kRequired, request, message), ArgumentsResult::kRun) << message;
    EXPECT_EQ(request.beforeFolder, "B");
    EXPECT_EQ(request.afterFolder, "A");
    EXPECT_EQ(request.outputFile, "O.xml");
    EXPECT_EQ(request.slnFolder, "");
    EXPECT_EQ(request.inputFile, "");
    EXPECT_EQ(request.texts.label, "");
    EXPECT_EQ(request.texts.breakpointVersion, "15");
    EXPECT_EQ(request.texts.textPositionVersion, "4");
    EXPECT_EQ(request.texts.checksumVersion, "1");
    EXPECT_EQ(request.texts.addressLocationVersion, "0");
    // The expected whitespace mode is taken from a default-constructed DiffOptions, so the test
    // follows that struct if its default changes. The algorithm below is pinned to a fixed value
    // instead.
    const comparer::DiffOptions defaults;
    EXPECT_EQ(request.options.whitespace, defaults.whitespace);
    // The flags are joined with ||, so a single one that is on fails the check; the failure does
    // not say which.
    EXPECT_FALSE(request.options.ignoreCase || request.options.ignoreBlankLines || request.options.ignoreEol ||
                 request.options.ignoreComments || request.options.indentHeuristic);
    EXPECT_EQ(request.options.algorithm, comparer::Algorithm::kDefault);
    EXPECT_EQ(request.mode, ComparisonMode::kBuiltIn);
    // Zero can come only from leaving --jobs out, since an explicit "--jobs 0" is refused in the
    // tests below. That keeps it usable as the mark for an unset count.
    EXPECT_EQ(request.jobs, 0u);
}

// Pairs the fields to append with a predicate on the resulting request. A new option needs one row
// here; where it takes words, one row per word shows that each maps to its own enum value.
TEST(CommandArguments, EveryArgumentReachesTheRequest) {
    struct Row {
        Fields more;
        std::function<bool(const RunRequest&)> holds;
    } rows[] = {
        {{"--sln", "S\\"}, [](const RunRequest& r) { return r.slnFolder == "S\\"; }},
        {{"--input", "in put.xml"}, [](const RunRequest& r) { return r.inputFile == "in put.xml"; }},
        {{"--label", "R&D x"}, [](const RunRequest& r) { return r.texts.label == "R&D x"; }},
        {{"--label", ""}, [](const RunRequest& r) { return r.texts.label.empty(); }},
        {{"--ignore-case=false"}, [](const RunRequest& r) { return !r.options.ignoreCase; }},
        {{"--breakpoint-version", "65536"}, [](const RunRequest& r) { return r.texts.breakpointVersion == "65536"; }},
        {{"--text-position-version", "5"}, [](const RunRequest& r) { return r.texts.textPositionVersion == "5"; }},
        {{"--checksum-version", "2"}, [](const RunRequest& r) { return r.texts.checksumVersion == "2"; }},
        {{"--address-location-version", "3"},
         [](const RunRequest& r) { return r.texts.addressLocationVersion == "3"; }},
        {{"--whitespace", "compare"},
         [](const RunRequest& r) { return r.options.whitespace == comparer::Whitespace::kCompare; }},
        {{"--whitespace", "ignore-changes"},
         [](const RunRequest& r) { return r.options.whitespace == comparer::Whitespace::kIgnoreChange; }},
        {{"--whitespace=ignore-all"},
         [](const RunRequest& r) { return r.options.whitespace == comparer::Whitespace::kIgnoreAll; }},
        {{"--ignore-case"}, [](const RunRequest& r) { return r.options.ignoreCase; }},
        {{"--ignore-blank-lines"}, [](const RunRequest& r) { return r.options.ignoreBlankLines; }},
        {{"--ignore-eol"}, [](const RunRequest& r) { return r.options.ignoreEol; }},
        {{"--ignore-comments"}, [](const RunRequest& r) { return r.options.ignoreComments; }},
        {{"--indent-heuristic"}, [](const RunRequest& r) { return r.options.indentHeuristic; }},
        {{"--ignore-code-page"}, [](const RunRequest& r) { return r.options.ignoreCodePage; }},
        {{"--algorithm", "minimal"},
         [](const RunRequest& r) { return r.options.algorithm == comparer::Algorithm::kMinimal; }},
        {{"--algorithm", "patience"},
         [](const RunRequest& r) { return r.options.algorithm == comparer::Algorithm::kPatience; }},
        {{"--algorithm", "histogram"},
         [](const RunRequest& r) { return r.options.algorithm == comparer::Algorithm::kHistogram; }},
        {{"--algorithm", "default"},
         [](const RunRequest& r) { return r.options.algorithm == comparer::Algorithm::kDefault; }},
        {{"--comparer", "external"}, [](const RunRequest& r) { return r.mode == ComparisonMode::kExternal; }},
        {{"--comparer", "builtin"}, [](const RunRequest& r) { return r.mode == ComparisonMode::kBuiltIn; }},
        {{"--jobs", "3"}, [](const RunRequest& r) { return r.jobs == 3u; }},
        {{"--code-lines-only"},
         [](const RunRequest& r) { return r.switches.codeLinesOnly && !r.switches.onePerBlock; }},
        {{"--one-per-block"}, [](const RunRequest& r) { return r.switches.onePerBlock && !r.switches.codeLinesOnly; }},
        {{"--files", "*.cpp;*.h"}, [](const RunRequest& r) { return r.files == "*.cpp;*.h" && r.exclude.empty(); }},
        {{"--exclude", "gen\\*"}, [](const RunRequest& r) { return r.exclude == "gen\\*" && r.files.empty(); }},
        // The order of the arguments does not matter, and one flag leaves the others off.
        {{"--ignore-eol", "--label", "L"},
         [](const RunRequest& r) { return r.options.ignoreEol && !r.options.ignoreCase && r.texts.label == "L"; }},
    };
    for (const Row& row : rows) {
        // front() needs at least one field, so a row with an empty list must not be added. Rows
        // for the same option share this label, so the trace tells the option but not the value.
        SCOPED_TRACE(row.more.front());
        // A fresh request for each row: with a shared one, a flag set by an earlier row could make
        // a later predicate hold although its own argument was ignored.
        RunRequest request;
        std::string message;
        // ASSERT leaves the whole test at the first refused row, because the predicate would
        // otherwise judge a request that was not filled as asked.
        ASSERT_EQ(ParseCommandArguments(With(row.more), request, message), ArgumentsResult::kRun) << message;
        EXPECT_TRUE(row.holds(request));
    }
    // Required ones given last work as well.
    RunRequest request;
    std::string message;
    // Besides the order, this shows that a required option counts as given when its value is
    // empty: --before "" still yields kRun. The parser checks for presence here, not for content.
    EXPECT_EQ(
        ParseCommandArguments({"--ignore-case", "--output", "o", "--after", "a", "--before", ""}, request, message),
        ArgumentsResult::kRun)
        << message;
    EXPECT_EQ(request.beforeFolder, "");
}

// Looks for a fragment of the message, so the rest of the wording may change as long as the
// offending option or word is still quoted. The empty field list must name --before, the first of
// the required ones.
TEST(CommandArguments, BadArgumentsAreNamed) {
    struct Row {
        Fields fields;
        const char* named;  // a part of the message
    } rows[] = {
        {{}, "--before"},
        // Each required argument left out is named, whichever it is.
        {{"--after", "A", "--output", "O"}, "--before is required"},
        {{"--before", "B", "--output", "O"}, "--after is required"},
        {{"--before", "B", "--after", "A"}, "--output is required"},
        {With({"--whitespace", "some"}), "some"},
        {With({"--algorithm", "fast"}), "fast"},
        {With({"--comparer", "other"}), "other"},
        {With({"--jobs", "0"}), "0"},
        {With({"--jobs", "many"}), "many"},
        {With({"--frobnicate"}), "--frobnicate"},
        {With({"extra"}), "extra"},
        {With({"--label"}), "--label"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.named);
        RunRequest request;
        std::string message;
        // EXPECT rather than ASSERT, so a row that fails does not keep the later ones from being
        // tried.
        EXPECT_EQ(ParseCommandArguments(row.fields, request, message), ArgumentsResult::kBad);
        EXPECT_NE(message.find(row.named), std::string::npos) << message;
    }
}

// Help has to be recognised before required options and values are judged: the first call lacks
// the required ones, and the second also carries "--jobs 0", which is refused on its own.
TEST(CommandArguments, HelpWinsOverEverythingElse) {
    RunRequest request;
    std::string message;
    EXPECT_EQ(ParseCommandArguments({"--help"}, request, message), ArgumentsResult::kHelp);
    EXPECT_EQ(ParseCommandArguments({"--jobs", "0", "--help"}, request, message), ArgumentsResult::kHelp);
    // rfind with position 0 can match only at the very start, so the result is 0 if the usage
    // begins with this text and npos otherwise. Changing the first usage line means changing this
    // string.
    EXPECT_EQ(std::string(kUsage).rfind("usage: HitmapperCmd.exe --before DIR --after DIR --output FILE", 0), 0u);
}

// A word an argument does not take is named with the words it does, in plain words.
TEST(CommandArguments, AWrongWordIsNamedWithTheWordsTheArgumentTakes) {
    // Holds the complete message, unlike the table above that looks for a part. Adding a word to
    // an option or moving the limit of --jobs changes the text expected here.
    struct Row {
        Fields fields;
        const char* message;
    } rows[] = {
        {With({"--algorithm", "fast"}), "--algorithm takes default, minimal, patience or histogram, not \"fast\""},
        {With({"--whitespace", "some"}), "--whitespace takes compare, ignore-changes or ignore-all, not \"some\""},
        {With({"--comparer", "other"}), "--comparer takes builtin or external, not \"other\""},
        {With({"--jobs", "0"}), "--jobs takes a number from 1 to 1024, not \"0\""},
        {With({"--jobs", "2x"}), "--jobs takes a number from 1 to 1024, not \"2x\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        RunRequest request;
        std::string message;
        EXPECT_EQ(ParseCommandArguments(row.fields, request, message), ArgumentsResult::kBad);
        // Compares a std::string with a C string, so the content is compared, not the pointers.
        // The refused value must come back in quotes exactly as typed, as with "2x", which is not
        // cut down to 2.
        EXPECT_EQ(message, row.message);
    }
}

// The three logs are spread among other options and one uses the --log=value form, so the parser
// has to collect them across the whole list and not just from neighbouring fields.
TEST(ReportArguments, EveryArgumentReachesTheRequestEveryLogKept) {
    ReportRequest request;
    std::string message;
    ASSERT_EQ(ParseReportArguments({"--breakpoints", "b.xml", "--log", "one.txt", "--html", "r.html", "--log",
                                    "two words.txt", "--json", "r.json", "--cobertura", "c.xml", "--markdown", "r.md",
                                    "--sln", "S\\", "--log=three.txt", "--fail-under", "75.5"},
                                   request, message),
              ArgumentsResult::kRun)
        << message;
    EXPECT_EQ(request.breakpointFile, "b.xml");
    // Vector equality checks number and order together: a parser that kept the last --log alone,
    // or grouped the two spellings, would fail.
    EXPECT_EQ(request.logs, (std::vector<std::string>{"one.txt", "two words.txt", "three.txt"}));
    EXPECT_EQ(request.slnFolder, "S\\");
    EXPECT_EQ(request.html, "r.html");
    EXPECT_EQ(request.json, "r.json");
    EXPECT_EQ(request.cobertura, "c.xml");
    EXPECT_EQ(request.markdown, "r.md");
    // ASSERT because the next line dereferences the optional, which is undefined behaviour when it
    // is empty.
    ASSERT_TRUE(request.failUnder.has_value());
    EXPECT_EQ(*request.failUnder, 75.5);

    // Parses into the request already filled above. The checks that follow hold only if the parser
    // starts afresh: the three earlier logs must be gone, and 75.5 must not linger in failUnder.
    ASSERT_EQ(ParseReportArguments({"--log", "a.txt", "--breakpoints", "b.xml"}, request, message),
              ArgumentsResult::kRun)
        << message;
    EXPECT_EQ(request.logs, (std::vector<std::string>{"a.txt"}));
    EXPECT_FALSE(request.failUnder.has_value());
    // The joined string is empty only when all five parts are, so one comparison covers them.
    EXPECT_EQ(request.html + request.json + request.cobertura + request.markdown + request.slnFolder, "");
}

// Both ends of the range belong to it: 0 and 100 pass, 100.1 and -1 do not. Notation counts as
// well as value: "1e2" equals 100 but is refused, so a general number reader alone would accept
// too much. An empty value is refused here, although --label takes one.
TEST(ReportArguments, FailUnderTakesAPercentageFromZeroToAHundred) {
    struct Row {
        const char* name;
        const char* given;
        bool accepted;
        double value;
    } rows[] = {
        {"a hundred", "100", true, 100},
        {"a hundred with a decimal", "100.0", true, 100},
        {"zero", "0", true, 0},
        {"a fraction", "99.9", true, 99.9},
        {"past a hundred", "100.1", false, 0},
        {"negative", "-1", false, 0},
        {"a word", "most", false, 0},
        {"a percent sign", "50%", false, 0},
        {"an exponent", "1e2", false, 0},
        {"empty", "", false, 0},
        {"two points", "1.2.3", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReportRequest request;
        std::string message;
        ArgumentsResult result = ParseReportArguments(
            {"--breakpoints", "b.xml", "--log", "a.txt", "--fail-under", row.given}, request, message);
        if (row.accepted) {
            ASSERT_EQ(result, ArgumentsResult::kRun) << message;
            ASSERT_TRUE(request.failUnder.has_value());
            // Exact equality is meant: 99.9 has no exact binary form, so the parser must arrive at
            // the same double as the compiler does for the literal.
            EXPECT_EQ(*request.failUnder, row.value);
        } else {
            EXPECT_EQ(result, ArgumentsResult::kBad);
            EXPECT_NE(message.find("--fail-under"), std::string::npos) << message;
        }
    }
}

// The last row ends with a bare --log. An option whose value is missing must be refused by name,
// not stored as an empty log.
TEST(ReportArguments, TheBreakpointFileAndALogAreRequired) {
    struct Row {
        const char* name;
        Fields fields;
        const char* named;  // in the message
    } rows[] = {
        {"no log", {"--breakpoints", "b.xml"}, "--log"},
        {"no breakpoint file", {"--log", "a.txt"}, "--breakpoints"},
        {"a log without its file", {"--breakpoints", "b.xml", "--log"}, "--log"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ReportRequest request;
        std::string message;
        EXPECT_EQ(ParseReportArguments(row.fields, request, message), ArgumentsResult::kBad);
        EXPECT_NE(message.find(row.named), std::string::npos) << message;
    }
}

// Everything after the first "--" is left unread by the option parser. The list is split there
// once, so later fields that resemble options or a second separator pass through unchanged.
TEST(CollectArguments, EveryArgumentReachesTheCommandAndTheProgramKeepsItsOwn) {
    CollectCommand command;
    std::string message;
    // The program's arguments look like ours and like the separator: they are its own all the same.
    ASSERT_EQ(ParseCollectArguments({"--breakpoints",
                                     "b.xml",
                                     "--sln",
                                     "S\\",
                                     "--html",
                                     "r.html",
                                     "--json",
                                     "r.json",
                                     "--cobertura",
                                     "c.xml",
                                     "--markdown",
                                     "r.md",
                                     "--fail-under",
                                     "80",
                                     "--timeout",
                                     "30",
                                     "--",
                                     "tests.exe",
                                     "--json",
                                     "x",
                                     "--",
                                     "two words",
                                     ""},
                                    command, message),
              ArgumentsResult::kRun)
        << message;
    EXPECT_EQ(command.breakpointFile, "b.xml");
    EXPECT_EQ(command.slnFolder, "S\\");
    EXPECT_EQ(command.html, "r.html");
    // Still r.json, although "--json x" comes later in the list: that pair stands behind the
    // separator and must not overwrite collect's own option.
    EXPECT_EQ(command.json, "r.json");
    EXPECT_EQ(command.cobertura, "c.xml");
    EXPECT_EQ(command.markdown, "r.md");
    ASSERT_TRUE(command.failUnder.has_value());
    EXPECT_EQ(*command.failUnder, 80);
    EXPECT_EQ(command.timeoutSeconds, 30u);
    EXPECT_FALSE(command.count);
    EXPECT_EQ(command.maxHits, 0u);
    EXPECT_EQ(command.program, "tests.exe");
    // The five fields after tests.exe, in order. The second "--" is kept, "two words" is not
    // split, and the trailing empty argument is not dropped.
    EXPECT_EQ(command.arguments, (Fields{"--json", "x", "--", "two words", ""}));

    // The same command object is used again, so the checks below also show that program arguments,
    // document paths, the limit and the time-out of the first parse do not carry over.
    ASSERT_EQ(ParseCollectArguments({"--breakpoints", "b.xml", "--", "t.exe"}, command, message), ArgumentsResult::kRun)
        << message;
    EXPECT_EQ(command.program, "t.exe");
    EXPECT_TRUE(command.arguments.empty());
    EXPECT_EQ(command.html + command.json + command.cobertura + command.markdown + command.slnFolder, "");
    EXPECT_FALSE(command.failUnder.has_value());
    EXPECT_EQ(command.timeoutSeconds, 0u);
}

// A cap makes sense only when hits are counted, so --max-hits turns count on by itself. The
// reverse does not hold: --count alone leaves maxHits at 0, which means no cap.
TEST(CollectArguments, MaxHitsCountsUpToItsNumber) {
    struct Row {
        const char* name;
        Fields fields;
        bool count;
        std::uint64_t maxHits;
    } rows[] = {
        {"one-shot", {}, false, 0},
        {"counting", {"--count"}, true, 0},
        {"a cap alone counts", {"--max-hits", "1000"}, true, 1000},
        {"both", {"--count", "--max-hits", "1"}, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fields fields = {"--breakpoints", "b.xml"};
        fields.insert(fields.end(), row.fields.begin(), row.fields.end());
        // The separator and program go in last. Were the row's options added after them, they
        // would become arguments of t.exe and count would stay false.
        fields.insert(fields.end(), {"--", "t.exe"});
        CollectCommand command;
        std::string message;
        ASSERT_EQ(ParseCollectArguments(fields, command, message), ArgumentsResult::kRun) << message;
        EXPECT_EQ(command.count, row.count);
        EXPECT_EQ(command.maxHits, row.maxHits);
    }
}

// Zero stands for "no cap" and "no time-out" in the struct, yet typing it is refused; leaving the
// option out is the way to get it. The time-out limit is a day, 24 * 60 * 60 = 86400 seconds, so
// 86401 is one too many. An empty program is refused, though empty arguments to a program are
// kept. --log belongs to report, so collect treats it as unknown.
TEST(CollectArguments, WhatCannotBeRunIsRefusedWithItsReason) {
    struct Row {
        const char* name;
        Fields fields;
        const char* named;  // in the message
    } rows[] = {
        {"no program", {"--breakpoints", "b.xml"}, "--"},
        {"nothing after the separator", {"--breakpoints", "b.xml", "--"}, "PROGRAM"},
        {"an empty program", {"--breakpoints", "b.xml", "--", ""}, "PROGRAM"},
        {"no breakpoint file", {"--", "t.exe"}, "--breakpoints"},
        {"an unknown argument", {"--breakpoints", "b.xml", "--log", "x.txt", "--", "t.exe"}, "--log"},
        {"a zero cap", {"--breakpoints", "b.xml", "--max-hits", "0", "--", "t.exe"}, "--max-hits"},
        {"a negative cap", {"--breakpoints", "b.xml", "--max-hits", "-5", "--", "t.exe"}, "--max-hits"},
        {"a cap past the largest",
         {"--breakpoints", "b.xml", "--max-hits", "1000000000001", "--", "t.exe"},
         "--max-hits"},
        {"a time-out of zero", {"--breakpoints", "b.xml", "--timeout", "0", "--", "t.exe"}, "--timeout"},
        {"a time-out in words", {"--breakpoints", "b.xml", "--timeout", "1m", "--", "t.exe"}, "--timeout"},
        {"a time-out past a day", {"--breakpoints", "b.xml", "--timeout", "86401", "--", "t.exe"}, "--timeout"},
        {"a bad percentage", {"--breakpoints", "b.xml", "--fail-under", "101", "--", "t.exe"}, "--fail-under"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CollectCommand command;
        std::string message;
        EXPECT_EQ(ParseCollectArguments(row.fields, command, message), ArgumentsResult::kBad);
        // find returns npos when the fragment is absent; the message is streamed so that a failure
        // shows what was said instead.
        EXPECT_NE(message.find(row.named), std::string::npos) << message;
    }
}
