#include "cli/command_arguments.h"

#include <CLI/CLI.hpp>

#include <map>
#include <utility>

const char kUsage[] =
    "usage: HitmapperCmd.exe --before DIR --after DIR --output FILE [--sln DIR] [--input FILE] [--label TEXT]\n"
    "  [--whitespace compare|ignore-changes|ignore-all] [--ignore-case] [--ignore-blank-lines] [--ignore-eol]\n"
    "  [--ignore-comments] [--algorithm default|minimal|patience|histogram] [--indent-heuristic]\n"
    "  [--breakpoint-version T] [--text-position-version T] [--checksum-version T] [--address-location-version T]\n"
    "  [--comparer builtin|external] [--jobs N]\n"
    "  [--code-lines-only] [--one-per-block] [--files PATTERNS] [--exclude PATTERNS] [--ignore-code-page]\n"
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
    "Exit codes: 0 written; 1 bad arguments or a refused input; 2 the run failed.\n";

namespace {

// Texts of the dialog's fields are taken as they are, spaces and all.
CLI::Option* AddText(CLI::App& app, const std::string& name, std::string& value) {
    return app.add_option(name, value)->expected(1)->allow_extra_args(false);
}

// An argument that takes one of a few words. Checked after the parse, so that a wrong word is
// named with the words it could have been.
template <typename Value>
struct Choice {
    std::string name;
    std::vector<std::pair<std::string, Value>> words;
    Value* target;
    std::string given;
    CLI::Option* option = nullptr;

    // False, with the message, when a word was given that is none of the choices.
    bool Apply(std::string& message) const {
        if (option->count() == 0) return true;
        for (const auto& [word, value] : words) {
            if (word == given) {
                *target = value;
                return true;
            }
        }
        std::string list;
        for (std::size_t i = 0; i < words.size(); ++i) {
            list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i].first;
        }
        message = name + " takes " + list + ", not \"" + given + "\"";
        return false;
    }
};

template <typename Value>
Choice<Value> MakeChoice(std::string name, std::vector<std::pair<std::string, Value>> words, Value& target) {
    return Choice<Value>{std::move(name), std::move(words), &target, std::string(), nullptr};
}

}  // namespace

ArgumentsResult ParseCommandArguments(const std::vector<std::string>& arguments, RunRequest& request,
                                      std::string& message) {
    CLI::App app("HitmapperCmd", "HitmapperCmd.exe");
    app.set_help_flag();
    bool help = false;
    app.add_flag("--help", help);
    bool version = false;
    app.add_flag("--version", version);

    request = RunRequest();
    request.texts.breakpointVersion = "15";
    request.texts.textPositionVersion = "4";
    request.texts.checksumVersion = "1";
    request.texts.addressLocationVersion = "0";
    request.mode = ComparisonMode::kBuiltIn;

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
    app.add_flag("--code-lines-only", request.switches.codeLinesOnly);
    app.add_flag("--one-per-block", request.switches.onePerBlock);
    AddText(app, "--files", request.files);
    AddText(app, "--exclude", request.exclude);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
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
    if (!whitespace.Apply(message) || !algorithm.Apply(message) || !mode.Apply(message)) return ArgumentsResult::kBad;
    if (jobsOption->count() != 0) {
        // A whole number, without sign or anything after it.
        unsigned long value = 0;
        bool digits = !jobs.empty() && jobs.size() <= 4 && jobs.find_first_not_of("0123456789") == std::string::npos;
        if (digits) value = std::stoul(jobs);
        if (!digits || value < 1 || value > 1024) {
            message = "--jobs takes a number from 1 to 1024, not \"" + jobs + "\"";
            return ArgumentsResult::kBad;
        }
        request.jobs = static_cast<unsigned>(value);
    }
    return help ? ArgumentsResult::kHelp : version ? ArgumentsResult::kVersion : ArgumentsResult::kRun;
}
