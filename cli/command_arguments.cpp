/*
 * Turns the words of a command line into a filled-in request for a comparison run, a report or a
 * collect run, and holds the usage text. The three parsers work alike: reset the request, bind
 * options to its fields or to local texts, let CLI11 fill them, then check by hand what was kept
 * as text, such as percentages, counts and words from a fixed list. --help is looked for before
 * the parse, so it works without the required options. A refusal sets the message and may leave
 * the request half filled, so the request is only meant for use after kRun.
 */
#include "cli/command_arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "breakpoints/tracepoint.h"

// The compiler joins these pieces into one string, so each needs its own \n or two lines run
// together. Nothing ties the text to the parsers below: an option, a default or a list of words
// changed there has to be changed here by hand. The exit codes given for collect are those
// CollectExitCode returns.
const char kUsage[] =
    "usage: HitmapperCmd.exe --before DIR --after DIR --output FILE [--sln DIR] [--input FILE] [--label TEXT]\n"
    "  [--whitespace compare|ignore-changes|ignore-all] [--ignore-case] [--ignore-blank-lines] [--ignore-eol]\n"
    "  [--ignore-comments] [--algorithm default|minimal|patience|histogram] [--indent-heuristic]\n"
    "  [--breakpoint-version T] [--text-position-version T] [--checksum-version T] [--address-location-version T]\n"
    "  [--comparer builtin|external] [--jobs N]\n"
    "  [--code-lines-only] [--one-per-block] [--files PATTERNS] [--exclude PATTERNS] [--ignore-code-page]\n"
    "  [--trace] [--follow]\n"
    "       HitmapperCmd.exe report --breakpoints FILE --log FILE [--log FILE ...] [--sln DIR] [--html FILE]\n"
    "  [--json FILE] [--cobertura FILE] [--markdown FILE] [--fail-under PERCENT] [--run ID]\n"
    "  [--files PATTERNS] [--exclude PATTERNS]\n"
    "       HitmapperCmd.exe collect --breakpoints FILE [--sln DIR] [--html FILE] [--json FILE]\n"
    "  [--cobertura FILE] [--markdown FILE] [--fail-under PERCENT] [--count] [--max-hits N]\n"
    "  [--timeout SECONDS] [--each-test [--jobs N]] -- PROGRAM [ARGUMENTS...]\n"
    "       HitmapperCmd.exe --help | --version\n"
    "\n"
    "Writes a breakpoint file with a breakpoint on every changed line of the after tree and the\n"
    "input file's breakpoints moved along with the edits.\n"
    "  --before DIR      the tree before the changes (an empty text: every after file is new)\n"
    "  --after DIR       the tree after the changes\n"
    "  --output FILE     the breakpoint file to write (replaced as a whole)\n"
    "  --sln DIR         the solution folder the file names are relative to (default: --after)\n"
    "  --input FILE      breakpoints exported from the debugger, moved along with the edits\n"
    "  --label TEXT      the label of every new breakpoint\n"
    "  --comparer        builtin (default): in this process, --jobs pairs at once;\n"
    "                    external: DuomatchU_Tool.exe beside this program, one process per pair\n"
    "  --jobs N          pairs compared at once (default: one per hardware thread)\n"
    "  --code-lines-only no new breakpoint on a changed line without code (blank, comment, braces,\n"
    "                    preprocessor lines) in the file types whose comments the comparer knows\n"
    "  --one-per-block   one new breakpoint per changed range, on its first (code) line\n"
    "  --files PATTERNS  only the files whose relative path matches one of these ';'-separated\n"
    "                    wildcard patterns (letter case does not count), e.g. \"*.cpp;*.h\"\n"
    "  --exclude PATTERNS  leave out the files that match one of these\n"
    "  --ignore-code-page  code page 932, UTF-8 and UTF-16 (with a byte-order mark) compare as one text\n"
    "  --trace           the new breakpoints become tracepoints that print \"Hitmapper <run>#<n>\" to the\n"
    "                    debugger's Output window and go on, for the report below; only in files of a\n"
    "                    language known as code, unless a --files pattern names the others (\"*.md\")\n"
    "  --follow          the input breakpoints follow their code: file names in any form (absolute,\n"
    "                    other letter case, / or \\, ..), renamed and moved files, lines that are gone\n"
    "                    kept disabled where they stood; those of files outside the trees kept as they are\n"
    "Exit codes: 0 written; 1 bad arguments or a refused input; 2 the run failed.\n"
    "\n"
    "report: which changed lines a test run reached, from the tracepoints of a --trace file and the\n"
    "Debug pane saved from the debugger (File > Save Output As).\n"
    "  --breakpoints FILE  the breakpoint file a --trace run wrote\n"
    "  --log FILE        a saved Debug pane (UTF-8, UTF-16 or code page 932); may be given again\n"
    "  --sln DIR         the solution folder, where the sources are (default: the working folder);\n"
    "                    no file outside it is read\n"
    "  --html FILE, --json FILE, --cobertura FILE, --markdown FILE   the reports to write\n"
    "  --fail-under PERCENT  exit code 3 when a smaller share of the changed lines was reached\n"
    "  --run ID          the run to measure (default: the run that wrote the file)\n"
    "  --files PATTERNS, --exclude PATTERNS  the files to measure, as in a run: files of a language\n"
    "                    known as code, and others that a --files pattern names\n"
    "Exit codes: 0 written; 1 bad arguments or not a --trace file; 2 a file that cannot be read or\n"
    "written; 3 below --fail-under. The summary goes to standard output.\n"
    "\n"
    "collect: runs PROGRAM under Hitmapper's own debugger with a breakpoint on each changed line of a\n"
    "--trace file, and reports which lines it reached, as report does (the same documents).\n"
    "  --breakpoints FILE  the breakpoint file a --trace run wrote\n"
    "  --sln DIR         the solution folder (default: the working folder); the program's debug\n"
    "                    information is matched by the file names below it\n"
    "  --count           count how often each line was entered (default: reached or not, one stop each)\n"
    "  --max-hits N      count, and stop counting a line at N\n"
    "  --timeout SECONDS end the program and its children after this long\n"
    "  PROGRAM's standard input, output and error are its own; the summary goes to standard error.\n"
    "Exit codes: 0 the program exited with 0; 1 bad arguments or not a --trace file; 2 the program\n"
    "cannot be started or has no debug information for a measured file, a document cannot be\n"
    "written, or Ctrl+C; 3 below --fail-under; 4 the program exited with another code, crashed or\n"
    "ran past --timeout.\n";

namespace {

// Texts of the dialog's fields are taken as they are, spaces and all.
CLI::Option* AddText(CLI::App& app, const std::string& name, std::string& value) {
    // CLI11 keeps a reference to value and writes to it during the parse, so the variable has to
    // stay in place until then. One value is taken each time, and a further word is not swallowed
    // by the option. Giving such an option twice is a parse error, CLI11's default for a single
    // value.
    return app.add_option(name, value)->expected(1)->allow_extra_args(false);
}

// An argument that takes one of a few words. Checked after the parse, so that a wrong word is
// named with the words it could have been.
template <typename Value>
struct Choice {
    // The option's name as typed, dashes included, for the message.
    std::string name;
    // Word and value pairs, in the order the message lists them. The comparison is exact, so
    // letter case counts.
    std::vector<std::pair<std::string, Value>> words;
    // Where the chosen value goes. Not owned: it points into the request, which has to outlive
    // this object.
    Value* target;
    // The word as typed. CLI11 writes here through a reference, so the object must not be moved or
    // copied between registering the option and the parse.
    std::string given;
    // Set by the caller after AddText, and needed by Apply to tell an option that was not given
    // from one given with an empty text.
    CLI::Option* option = nullptr;

    // False, with the message, when a word was given that is none of the choices.
    bool Apply(std::string& message) const {
        // Not given: the target keeps the default it had before the parse.
        if (option->count() == 0) return true;
        for (const auto& [word, value] : words) {
            if (word == given) {
                *target = value;
                return true;
            }
        }
        // Builds the list of allowed words for the message. The last word is joined with " or ",
        // those between with a comma: three words give "compare, ignore-changes or ignore-all",
        // two give "builtin or external".
        std::string list;
        for (std::size_t i = 0; i < words.size(); ++i) {
            list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i].first;
        }
        message = name + " takes " + list + ", not \"" + given + "\"";
        return false;
    }
};

// Lets the caller name only the value type and pass the target by reference. The option is still
// null in the result: it can be registered only once the Choice stands in its final variable,
// because CLI11 then holds on to the address of given.
template <typename Value>
Choice<Value> MakeChoice(std::string name, std::vector<std::pair<std::string, Value>> words, Value& target) {
    return Choice<Value>{std::move(name), std::move(words), &target, std::string(), nullptr};
}

// --fail-under: a plain decimal number from 0 to 100.
bool ParsePercent(const std::string& text, std::optional<double>& percent, std::string& message) {
    // Stays null when strtod is not called, which the check below takes as a refusal.
    char* end = nullptr;
    // The character filter runs before strtod because strtod alone would also take signs, leading
    // spaces, exponents, hexadecimal, "inf" and "nan". With it, "1e2" and "-5" become -1 and are
    // refused.
    double value = text.empty() || text.find_first_not_of("0123456789.") != std::string::npos
                       ? -1
                       : std::strtod(text.c_str(), &end);
    // The filter lets any number of dots through, so the end pointer has to be checked too:
    // "1.2.3" stops at the second dot and "." converts nothing, and both leave *end on a character
    // that is not the terminator. 0 and 100 themselves are accepted.
    if (value < 0 || value > 100 || end == nullptr || *end != '\0') {
        message = "--fail-under takes a percentage from 0 to 100, not \"" + text + "\"";
        return false;
    }
    // Written only on success. An empty optional means no limit was asked for, which is not the
    // same as a limit of 0.
    percent = value;
    return true;
}

// A whole number from 1 to most, digits only.
bool ParseCount(const std::string& name, const std::string& text, std::uint64_t most, std::uint64_t& value,
                std::string& message) {
    // The limit's text serves twice: in the message, and as the greatest length allowed.
    const std::string limit = std::to_string(most);
    // The length check keeps stoull from overflowing and throwing. With a most of 86400, five
    // digits at most get through: "99999" is converted and then refused by the range check, while
    // "000060" is refused for its length although its value would fit.
    bool digits =
        !text.empty() && text.size() <= limit.size() && text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) value = std::stoull(text);
    // When digits is false the value was not written, and the test stops before reading it. When
    // the number is out of range, value has already been overwritten, so the caller must not use
    // it after false.
    if (!digits || value < 1 || value > most) {
        message = name + " takes a number from 1 to " + limit + ", not \"" + text + "\"";
        return false;
    }
    return true;
}

}  // namespace

// Reads the options of a comparison run. Words and numbers with a fixed range are bound to local
// texts first, because their messages are to name the allowed values, and reach the request only
// after the parse.
ArgumentsResult ParseCommandArguments(const std::vector<std::string>& arguments, RunRequest& request,
                                      std::string& message) {
    CLI::App app("HitmapperCmd", "HitmapperCmd.exe");
    // Without arguments this removes CLI11's built-in help option, which would otherwise clash
    // with the --help flag added next and throw from within the parse.
    app.set_help_flag();
    bool help = false;
    app.add_flag("--help", help);
    bool version = false;
    app.add_flag("--version", version);

    // Defaults have to be in place before the parse: CLI11 writes a bound field only when its
    // option is given, so whatever is not given keeps the value set here.
    request = RunRequest();
    request.texts.breakpointVersion = "15";
    request.texts.textPositionVersion = "4";
    request.texts.checksumVersion = "1";
    request.texts.addressLocationVersion = "0";
    request.mode = ComparisonMode::kBuiltIn;

    // required() asks only that the option is there, not that its text says something. An empty
    // --before is a meaningful value, as the usage text explains.
    AddText(app, "--before", request.beforeFolder)->required();
    AddText(app, "--after", request.afterFolder)->required();
    AddText(app, "--output", request.outputFile)->required();
    AddText(app, "--sln", request.slnFolder);
    AddText(app, "--input", request.inputFile);
    AddText(app, "--label", request.texts.label);
    AddText(app, "--breakpoint-version", request.texts.breakpointVersion);
    AddText(app, "--text-position-version", request.texts.textPositionVersion);
    AddText(app, "--checksum-version", request.texts.checksumVersion);
    AddText(app, "--address-location-version", request.texts.addressLocationVersion);

    comparer::DiffOptions& options = request.options;
    // A local that lives to the end of the function: CLI11 holds a reference to its given text,
    // and Apply reads it after the parse.
    auto whitespace = MakeChoice<comparer::Whitespace>("--whitespace",
                                                       {{"compare", comparer::Whitespace::kCompare},
                                                        {"ignore-changes", comparer::Whitespace::kIgnoreChange},
                                                        {"ignore-all", comparer::Whitespace::kIgnoreAll}},
                                                       options.whitespace);
    whitespace.option = AddText(app, "--whitespace", whitespace.given);
    app.add_flag("--ignore-case", options.ignoreCase);
    app.add_flag("--ignore-blank-lines", options.ignoreBlankLines);
    app.add_flag("--ignore-eol", options.ignoreEol);
    app.add_flag("--ignore-comments", options.ignoreComments);
    app.add_flag("--ignore-code-page", options.ignoreCodePage);
    auto algorithm = MakeChoice<comparer::Algorithm>("--algorithm",
                                                     {{"default", comparer::Algorithm::kDefault},
                                                      {"minimal", comparer::Algorithm::kMinimal},
                                                      {"patience", comparer::Algorithm::kPatience},
                                                      {"histogram", comparer::Algorithm::kHistogram}},
                                                     options.algorithm);
    algorithm.option = AddText(app, "--algorithm", algorithm.given);
    app.add_flag("--indent-heuristic", options.indentHeuristic);
    auto mode = MakeChoice<ComparisonMode>(
        "--comparer", {{"builtin", ComparisonMode::kBuiltIn}, {"external", ComparisonMode::kExternal}}, request.mode);
    mode.option = AddText(app, "--comparer", mode.given);
    std::string jobs;
    CLI::Option* jobsOption = AddText(app, "--jobs", jobs);
    app.add_flag("--trace", request.trace);
    app.add_flag("--follow", request.follow);
    app.add_flag("--code-lines-only", request.switches.codeLinesOnly);
    app.add_flag("--one-per-block", request.switches.onePerBlock);
    AddText(app, "--files", request.files);
    AddText(app, "--exclude", request.exclude);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // Looked for before the parse, which would fail on the missing required options when --help or
    // --version stands alone. Whichever of the two comes first in the arguments wins.
    for (const std::string& argument : arguments) {
        if (argument == "--help") return ArgumentsResult::kHelp;
        if (argument == "--version") return ArgumentsResult::kVersion;
    }
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        message = error.what();
        return ArgumentsResult::kBad;
    }
    // The first wrong word ends the chain, so the message is about that one and later choices are
    // not applied.
    if (!whitespace.Apply(message) || !algorithm.Apply(message) || !mode.Apply(message)) return ArgumentsResult::kBad;
    if (jobsOption->count() != 0) {
        // A whole number, without sign or anything after it.
        unsigned long value = 0;
        // At most four digits, enough for 1024 and too few for stoul to overflow. "2048" passes
        // this test and is refused by the range check, as is "0"; "00008" is refused for its
        // length.
        bool digits = !jobs.empty() && jobs.size() <= 4 && jobs.find_first_not_of("0123456789") == std::string::npos;
        if (digits) value = std::stoul(jobs);
        if (!digits || value < 1 || value > 1024) {
            message = "--jobs takes a number from 1 to 1024, not \"" + jobs + "\"";
            return ArgumentsResult::kBad;
        }
        // Reached only when --jobs was given; otherwise the field keeps the value from
        // RunRequest's own default.
        request.jobs = static_cast<unsigned>(value);
    }
    return help ? ArgumentsResult::kHelp : version ? ArgumentsResult::kVersion : ArgumentsResult::kRun;
}

// Reads what follows the word report. Here --help is not registered with CLI11 at all: the loop
// before the parse is what answers it.
ArgumentsResult ParseReportArguments(const std::vector<std::string>& arguments, ReportRequest& request,
                                     std::string& message) {
    CLI::App app("HitmapperCmd report", "HitmapperCmd.exe report");
    app.set_help_flag();
    request = ReportRequest();
    for (const std::string& argument : arguments) {
        if (argument == "--help") return ArgumentsResult::kHelp;
    }
    AddText(app, "--breakpoints", request.breakpointFile)->required();
    // Bound to a list, so TakeAll is needed for --log to be repeated with every file kept. One
    // value for each --log stops the list from taking in the words after it: "--log a.txt b.txt"
    // is an error, "--log a.txt --log b.txt" gives two files in that order.
    app.add_option("--log", request.logs)
        ->required()
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    AddText(app, "--sln", request.slnFolder);
    AddText(app, "--html", request.html);
    AddText(app, "--json", request.json);
    AddText(app, "--cobertura", request.cobertura);
    AddText(app, "--markdown", request.markdown);
    AddText(app, "--run", request.runId);
    AddText(app, "--files", request.files);
    AddText(app, "--exclude", request.exclude);
    std::string failUnder;
    CLI::Option* failUnderOption = AddText(app, "--fail-under", failUnder);
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        message = error.what();
        return ArgumentsResult::kBad;
    }
    // Asks the option's count and not whether the text is empty, so that --fail-under "" is
    // refused and not taken as no limit.
    if (failUnderOption->count() != 0 && !ParsePercent(failUnder, request.failUnder, message)) {
        return ArgumentsResult::kBad;
    }
    // An empty identifier passes and counts as not given. Anything else is checked here, so that a
    // mistyped one is refused as a bad argument.
    if (!request.runId.empty() && !IsRunId(request.runId)) {
        message = "--run takes a run identifier of 8 lower-case hexadecimal digits, not \"" + request.runId + "\"";
        return ArgumentsResult::kBad;
    }
    return ArgumentsResult::kRun;
}

ArgumentsResult ParseCollectArguments(const std::vector<std::string>& arguments, CollectCommand& command,
                                      std::string& message) {
    command = CollectCommand();
    // Everything after the first "--" is the program's, whatever it looks like.
    auto separator = std::find(arguments.begin(), arguments.end(), std::string("--"));
    // Only this part goes to CLI11 and the --help loop. Without a separator it holds all the
    // arguments, so --help is still found when no program was named.
    std::vector<std::string> own(arguments.begin(), separator);
    for (const std::string& argument : own) {
        if (argument == "--help") return ArgumentsResult::kHelp;
    }
    // The tests go in this order because separator[1] may be read only when something follows the
    // separator. An empty program name is refused as well.
    if (separator == arguments.end() || separator + 1 == arguments.end() || separator[1].empty()) {
        message = "the program to run follows \"--\" (collect ... -- PROGRAM [ARGUMENTS...])";
        return ArgumentsResult::kBad;
    }
    command.program = separator[1];
    // separator + 2 is at most end() after the check above, so a program without arguments gets an
    // empty list. The words are copied unchanged, a further "--" included.
    command.arguments.assign(separator + 2, arguments.end());

    CLI::App app("HitmapperCmd collect", "HitmapperCmd.exe collect");
    app.set_help_flag();
    AddText(app, "--breakpoints", command.breakpointFile)->required();
    AddText(app, "--sln", command.slnFolder);
    AddText(app, "--html", command.html);
    AddText(app, "--json", command.json);
    AddText(app, "--cobertura", command.cobertura);
    AddText(app, "--markdown", command.markdown);
    app.add_flag("--count", command.count);
    app.add_flag("--each-test", command.eachTest);
    // Kept as text so that the checks after the parse can quote what was typed and refuse signs,
    // spaces and trailing characters.
    std::string failUnder, maxHits, timeout, jobs;
    CLI::Option* jobsOption = AddText(app, "--jobs", jobs);
    CLI::Option* failUnderOption = AddText(app, "--fail-under", failUnder);
    CLI::Option* maxHitsOption = AddText(app, "--max-hits", maxHits);
    CLI::Option* timeoutOption = AddText(app, "--timeout", timeout);
    // Reversed for CLI11, as in ParseCommandArguments, but from the part before the separator
    // only.
    std::vector<std::string> reversed(own.rbegin(), own.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        message = error.what();
        return ArgumentsResult::kBad;
    }
    if (failUnderOption->count() != 0 && !ParsePercent(failUnder, command.failUnder, message)) {
        return ArgumentsResult::kBad;
    }
    if (maxHitsOption->count() != 0) {
        if (!ParseCount("--max-hits", maxHits, 1000000000000ull, command.maxHits, message))
            return ArgumentsResult::kBad;
        // A limit on hits makes sense only when hits are counted, so --max-hits alone turns
        // counting on, as if --count had been given.
        command.count = true;
    }
    if (timeoutOption->count() != 0) {
        std::uint64_t seconds = 0;
        // A day at most: a test run that long is one that hangs.
        if (!ParseCount("--timeout", timeout, 86400, seconds, message)) return ArgumentsResult::kBad;
        // The cast loses nothing, as ParseCount let through 86400 at most.
        command.timeoutSeconds = static_cast<std::uint32_t>(seconds);
    }
    if (jobsOption->count() != 0) {
        // Checked before the number, so "--jobs x" without --each-test is told about the missing
        // switch first. The order of the two on the command line does not matter, since the parse
        // is over by now.
        if (!command.eachTest) {
            message = "--jobs runs tests at once: it goes with --each-test";
            return ArgumentsResult::kBad;
        }
        std::uint64_t count = 0;
        if (!ParseCount("--jobs", jobs, 64, count, message)) return ArgumentsResult::kBad;
        command.jobs = static_cast<std::uint32_t>(count);
    }
    return ArgumentsResult::kRun;
}
