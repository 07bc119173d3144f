/*
 * Translates between the collector's types and the report's, and between a command line and its
 * arguments. The measured lines go out through CollectorLines and come back through
 * HitsOfCollection, which pairs them with the outcomes by position, so both must see the same list
 * in the same order. The two text functions at the end share no state with that path: one joins a
 * program and its arguments into a single line, the other cuts a line into arguments.
 */
#include "collect/collect_hits.h"

#include <algorithm>

namespace {

// As the report shows a file: '/' separated, without a leading "./".
std::string DisplayPath(std::string path) {
    // Backslashes go first so that .\src\a.cpp becomes ./src/a.cpp and then loses its prefix; the
    // loop also strips a repeated one, as in ././a.cpp.
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.rfind("./", 0) == 0) path.erase(0, 2);
    return path;
}

// A program that was never started comes out as kExited too, so the report's end value alone does
// not tell the two apart.
report::ProgramRun::End EndOf(collect::ProgramEnd end) {
    switch (end) {
        case collect::ProgramEnd::kCrashed:
            return report::ProgramRun::End::kCrashed;
        case collect::ProgramEnd::kTimedOut:
            return report::ProgramRun::End::kTimedOut;
        case collect::ProgramEnd::kStopped:
            return report::ProgramRun::End::kStopped;
        case collect::ProgramEnd::kExited:
        case collect::ProgramEnd::kNotStarted:
            break;
    }
    return report::ProgramRun::End::kExited;
}

}  // namespace

// Gives exactly one entry per input line and keeps the order, duplicates included, because
// outcomes are matched by index later.
std::vector<collect::MeasuredLine> CollectorLines(const std::vector<report::MeasuredLine>& lines) {
    std::vector<collect::MeasuredLine> out;
    out.reserve(lines.size());
    for (const report::MeasuredLine& line : lines) out.push_back({line.path, line.line});
    return out;
}

// Outcome i of the result belongs to lines[i]. The ansiToUtf8 function must be callable whenever
// the result names modules, ended programs or tests without a command line; an empty std::function
// would throw there.
report::CollectedHits HitsOfCollection(const std::vector<collect::MeasuredLine>& lines,
                                       const collect::CollectResult& result, const std::string& command,
                                       const std::function<std::string(const std::string&)>& ansiToUtf8,
                                       bool stopAsked) {
    report::CollectedHits hits;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line the collector gave no outcome for was not reached.
        const collect::LineOutcome outcome = i < result.lines.size() ? result.lines[i] : collect::LineOutcome();
        // Looked up by path and line, so a pair listed twice shares one entry, and the later
        // outcome replaces the values it sets instead of adding to them.
        report::LineHits& entry = hits.lines[{lines[i].path, lines[i].line}];
        switch (outcome.noCode) {
            case collect::NoCode::kNone:
                // Counts are taken over only for a line with code; otherwise the entry carries the
                // reason and its counts keep their defaults.
                entry.hits = outcome.hits;
                entry.tests = outcome.tests;
                break;
            case collect::NoCode::kNoCodeAtLine:
                entry.noCode = report::NoCodeReason::kNoCodeAtLine;
                break;
            case collect::NoCode::kFileNotLoaded:
                entry.noCode = report::NoCodeReason::kFileNotLoaded;
                break;
        }
    }
    report::ProgramRun& program = hits.program;
    program.command = command;
    // A requested stop changes only a plain exit into kStopped. A crash or timeout keeps its own
    // end even when a stop was asked for.
    program.end =
        stopAsked && result.end == collect::ProgramEnd::kExited ? report::ProgramRun::End::kStopped : EndOf(result.end);
    program.exitCode = result.exitCode;
    program.exception = result.exception;
    program.programSeconds = result.programSeconds;
    program.symbolSeconds = result.symbolSeconds;
    program.breakpointStops = result.breakpointStops;
    for (const collect::ModuleNote& module : result.modules) {
        switch (module.kind) {
            case collect::ModuleNote::Kind::kOptimised:
                program.optimised.push_back(ansiToUtf8(module.name));
                break;
            case collect::ModuleNote::Kind::kNoDebugInformation:
                program.noDebugInformation.push_back(ansiToUtf8(module.name));
                break;
            case collect::ModuleNote::Kind::kNot64Bit:
                program.notSixtyFourBit.push_back(ansiToUtf8(module.name));
                break;
        }
    }
    // Measured paths get the report's spelling but no text conversion; the candidate files of an
    // ambiguous name are passed on unchanged.
    for (const std::string& file : result.unmatchedFiles) program.unmatchedFiles.push_back(DisplayPath(file));
    for (const collect::AmbiguousName& ambiguous : result.ambiguousFiles)
        program.ambiguousFiles.emplace_back(DisplayPath(ambiguous.measured), ambiguous.moduleFiles);
    for (const std::string& name : result.endedWithProgram) program.endedWithProgram.push_back(ansiToUtf8(name));
    program.systemModulesSkipped = result.systemModulesSkipped;
    for (const collect::TestRun& run : result.tests) {
        report::TestRun test;
        // The command line is used as it stands; only the image name that replaces an empty one is
        // converted.
        test.command = run.commandLine.empty() ? ansiToUtf8(run.image) : run.commandLine;
        test.name = run.name;
        // The requested stop is not applied here: a test keeps the end the collector gave it.
        test.end = EndOf(run.end);
        test.exitCode = run.exitCode;
        test.exception = run.exception;
        test.endedWithProgram = run.endedWithProgram;
        test.seconds = run.seconds;
        hits.tests.push_back(test);
    }
    return hits;
}

std::string CommandText(const std::string& program, const std::vector<std::string>& arguments) {
    std::string text;
    auto add = [&text](const std::string& field) {
        if (!text.empty()) text += ' ';
        // An empty field must be quoted or it would vanish from the line. It adds two quote
        // characters, so the separator check above works even after an empty program name.
        if (!field.empty() && field.find_first_of(" \t\"") == std::string::npos) {
            text += field;
            return;
        }
        text += '"';
        for (char c : field) {
            // Only quotes are escaped, other characters are copied: the field say "hi" is written
            // as "say \"hi\"".
            if (c == '"') text += '\\';
            text += c;
        }
        text += '"';
    };
    add(program);
    for (const std::string& argument : arguments) add(argument);
    return text;
}

// Blanks outside quotes separate the arguments; an empty or blank line gives an empty list.
std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Checked after the blanks are skipped, so trailing blanks add no empty argument.
        if (i >= line.size()) break;
        std::string field;
        bool quoted = false;
        // Quotes may open and close within a field: a"b c"d is the one argument ab cd. An unclosed
        // quote takes the rest of the line.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                // The whole run is counted first, since its meaning depends on the character after
                // it.
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') ++slashes, ++i;
                if (i < line.size() && line[i] == '"') {
                    // 2n backslashes before a quote are n and the quote opens or closes; 2n+1 are n
                    // and a quote of the text.
                    field.append(slashes / 2, '\\');
                    // Three backslashes and a quote give one backslash and a literal quote,
                    // consumed here. With two, the quote is left for the next pass, which toggles
                    // the quoting.
                    if (slashes % 2 == 1) {
                        field += '"';
                        ++i;
                    }
                } else {
                    // With no quote after them backslashes are plain text, so C:\dir keeps its
                    // single one.
                    field.append(slashes, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Two quotes inside a quoted field are one quote of the text.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // Quoting stays on: "a""b c" is the one argument a"b c.
                    field += '"';
                    i += 2;
                    continue;
                }
                // The quote itself is not added, so a lone pair of quotes yields an empty
                // argument, not none.
                quoted = !quoted;
                ++i;
                continue;
            }
            field += line[i++];
        }
        out.push_back(field);
    }
    return out;
}
