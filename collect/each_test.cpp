/*
 * Reads a listing of tests into full names, builds the arguments that run one of them, and folds
 * the results of such runs into a single CollectResult. The parser walks the output once and
 * carries only the current suite from line to line. The merge goes over the runs in order, and a
 * run's index there is also its index in the merged tests, which the lines refer to. What depends
 * on all runs together (a line's reason for having no code, the unmatched files) is settled only
 * after that loop.
 */
#include "collect/each_test.h"

#include <algorithm>
#include <set>

namespace collect {

namespace {

// Both ends move inward over the view and only the result is copied. A carriage return is dropped
// at the end alone, where CRLF output leaves it: "  Adds\r" gives "Adds". A text of blanks gives
// an empty string.
std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return std::string(text.substr(begin, end - begin));
}

// A line without its "# GetParam() = ..." or "# TypeParam = ..." comment.
std::string_view WithoutComment(std::string_view line) {
    // Two spaces must stand before the '#'. The comment has to go before the caller looks for
    // spaces, since "# GetParam() = 1" holds some and would get the test's line rejected.
    const std::size_t comment = line.find("  #");
    return comment == std::string_view::npos ? line : line.substr(0, comment);
}

// rfind with position 0 can match only at the start, so an argument that merely contains a filter
// further in is kept.
bool IsFilter(const std::string& argument) {
    for (const char* prefix : {"--gtest_filter=", "-gtest_filter=", "/gtest_filter="}) {
        if (argument.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// How bad a test's end is, for the program's end: the worst one is the program's.
int Badness(const CollectResult& result) {
    // A run that never started or was stopped ranks above one that exited with a failure, so its
    // end replaces that of a test that exited with 3.
    switch (result.end) {
        case ProgramEnd::kCrashed:
            return 4;
        case ProgramEnd::kTimedOut:
            return 3;
        case ProgramEnd::kNotStarted:
        case ProgramEnd::kStopped:
            return 2;
        case ProgramEnd::kExited:
            break;
    }
    return result.exitCode != 0 ? 1 : 0;
}

}  // namespace

std::optional<std::vector<std::string>> ParseGoogleTestList(std::string_view output) {
    std::vector<std::string> tests;
    std::string suite;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        const std::string_view raw = output.substr(at, end - at);
        // For a last line without a newline this goes one past the size, which ends the loop.
        at = end + 1;
        const std::string line = Trim(WithoutComment(raw));
        if (line.empty()) continue;
        // Read from the raw line, as the trimmed one has lost its indentation. A line that is not
        // empty after trimming has a first character, so raw[0] exists.
        const bool indented = raw[0] == ' ';
        if (!indented) {
            // A suite: "Suite." with nothing but a comment after it.
            const bool isSuite = line.back() == '.' && line.find(' ') == std::string::npos && line.size() > 1;
            // An unindented line that is no suite clears the current one, so that indented text
            // after a program's own message isn't taken for tests of the suite before it.
            suite = isSuite ? line : std::string();
            continue;
        }
        // The suite keeps its final dot, so joining is enough: "Small/CalcTwice." and "Doubles/0"
        // give "Small/CalcTwice.Doubles/0". An indented line with a space inside is no test name.
        if (suite.empty() || line.find(' ') != std::string::npos) continue;
        tests.push_back(suite + line);
    }
    if (tests.empty()) return std::nullopt;
    return tests;
}

bool IsGoogleTestProgram(std::string_view image) {
    return image.find("gtest_list_tests") != std::string_view::npos;
}

std::vector<std::string> ArgumentsForTest(const std::vector<std::string>& arguments, const std::string& test) {
    std::vector<std::string> out;
    for (const std::string& argument : arguments) {
        if (!IsFilter(argument)) out.push_back(argument);
    }
    out.push_back("--gtest_filter=" + test);
    return out;
}

CollectResult MergeTestRuns(const std::vector<EachTestRun>& runs, std::size_t lineCount, bool stopped) {
    CollectResult merged;
    merged.lines.resize(lineCount);
    merged.end = ProgramEnd::kExited;
    std::set<std::string> unmatched;
    // Below every badness, so the first run sets the program's end even when it passed with 0.
    int worst = -1;
    std::vector<bool> withCode(lineCount, false), atLine(lineCount, false);
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const CollectResult& result = runs[index].result;
        TestRun test;
        test.commandLine = runs[index].commandLine;
        test.name = runs[index].name;
        // A run that never started is shown as exited with code 1, here and in the program's end.
        // Its badness is still taken from the original end: after a run that exited with 3
        // (badness 1), it counts 2, and the program's code becomes 1.
        test.end = result.end == ProgramEnd::kNotStarted ? ProgramEnd::kExited : result.end;
        test.exitCode = result.end == ProgramEnd::kNotStarted ? 1 : result.exitCode;
        test.exception = result.exception;
        test.seconds = result.programSeconds;
        merged.tests.push_back(test);
        const int badness = Badness(result);
        // Strictly greater, so among equally bad runs the first one stays: exits with 3 and then 5
        // leave the program's code at 3.
        if (badness > worst) {
            worst = badness;
            merged.end = result.end == ProgramEnd::kNotStarted ? ProgramEnd::kExited : result.end;
            merged.exitCode = result.end == ProgramEnd::kNotStarted ? 1 : result.exitCode;
            merged.exception = result.exception;
        }
        // A run may hold fewer lines than the request; those it lacks count neither as code nor as
        // a reason.
        for (std::size_t i = 0; i < lineCount && i < result.lines.size(); ++i) {
            const LineOutcome& outcome = result.lines[i];
            if (outcome.noCode == NoCode::kNone) {
                // One run with code at the line is enough to make it measured, even with no hits;
                // the reasons other runs gave are then ignored below.
                withCode[i] = true;
                merged.lines[i].hits += outcome.hits;
                if (outcome.hits > 0) merged.lines[i].tests.push_back(index);
            } else if (outcome.noCode == NoCode::kNoCodeAtLine) {
                atLine[i] = true;
            }
        }
        merged.anyDebugInformation = merged.anyDebugInformation || result.anyDebugInformation;
        unmatched.insert(result.unmatchedFiles.begin(), result.unmatchedFiles.end());
        merged.symbolSeconds += result.symbolSeconds;
        merged.breakpointStops += result.breakpointStops;
        // The largest count of a single run, not a sum, unlike the stops and seconds above.
        merged.systemModulesSkipped = std::max(merged.systemModulesSkipped, result.systemModulesSkipped);
        for (const ModuleNote& note : result.modules) {
            const bool known = std::any_of(merged.modules.begin(), merged.modules.end(), [&](const ModuleNote& other) {
                return other.name == note.name && other.kind == note.kind;
            });
            // Notes are the same when name and kind agree; the first run's note is the one kept.
            if (!known) merged.modules.push_back(note);
        }
        for (const AmbiguousName& ambiguous : result.ambiguousFiles) {
            const bool known =
                std::any_of(merged.ambiguousFiles.begin(), merged.ambiguousFiles.end(),
                            [&](const AmbiguousName& other) { return other.measured == ambiguous.measured; });
            if (!known) merged.ambiguousFiles.push_back(ambiguous);
        }
        merged.endedWithProgram.insert(merged.endedWithProgram.end(), result.endedWithProgram.begin(),
                                       result.endedWithProgram.end());
    }
    // Only lines without code in any run get a reason. One run that found the file but no code at
    // the line outweighs those that did not load the file. With no runs at all, each line ends as
    // kFileNotLoaded.
    for (std::size_t i = 0; i < lineCount; ++i) {
        if (withCode[i]) continue;
        merged.lines[i].noCode = atLine[i] ? NoCode::kNoCodeAtLine : NoCode::kFileNotLoaded;
        merged.lines[i].hits = 0;
    }
    // A file some run's modules listed is no unmatched file of the whole.
    for (const std::string& file : unmatched) {
        // A run lists a file when it had debug information and did not report the file as
        // unmatched. Without the first condition, a run that saw no debug information and so
        // reported nothing would seem to list each file.
        const bool listedElsewhere = std::any_of(runs.begin(), runs.end(), [&](const EachTestRun& run) {
            return run.result.anyDebugInformation &&
                   std::find(run.result.unmatchedFiles.begin(), run.result.unmatchedFiles.end(), file) ==
                       run.result.unmatchedFiles.end();
        });
        if (!listedElsewhere) merged.unmatchedFiles.push_back(file);
    }
    // Replaces only the end; the exit code and exception remain those of the worst run.
    if (stopped) merged.end = ProgramEnd::kStopped;
    return merged;
}

}  // namespace collect
