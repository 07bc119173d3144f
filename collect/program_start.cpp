#include "collect/program_start.h"

#include <cctype>

#include "text/command_line.h"

namespace collect {

namespace {

// The longest path the system's start call takes.
constexpr std::size_t kMostPath = 260;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string part = list.substr(at, end - at);
        // A PATH entry may be quoted.
        if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
        if (!part.empty()) parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

// Whether the file name (after its last separator) has an extension.
bool HasExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

bool IsRelative(const std::string& path) {
    return !(path.size() > 1 && path[1] == ':') && !(!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The file a name stands for, trying the extensions when it has none.
std::string Find(const std::string& path, const std::vector<std::string>& extensions, const ProgramEnvironment& env) {
    if (HasExtension(path) && env.isFile(path)) return path;
    if (!HasExtension(path)) {
        for (const std::string& extension : extensions) {
            if (env.isFile(path + extension)) return path + extension;
        }
    }
    return {};
}

// A path the system's start call cannot take in full, in its short form where there is one.
std::string Shorter(const std::string& path, const ProgramEnvironment& env) {
    if (path.size() < kMostPath || !env.shortPath) return path;
    const std::string shorter = env.shortPath(path);
    return !shorter.empty() && shorter.size() < kMostPath ? shorter : path;
}

// A field of a batch file's command line: quoted where the interpreter would split or read it.
std::string QuoteForInterpreter(const std::string& field) {
    if (!field.empty() && field.find_first_of(" \t&|<>^(),;=") == std::string::npos) return field;
    return "\"" + field + "\"";
}

}  // namespace

ProgramStart PlanProgramStart(const std::string& program, const std::vector<std::string>& arguments,
                              const ProgramEnvironment& environment) {
    std::vector<std::string> extensions = Split(environment.pathExtensions);
    if (extensions.empty()) extensions = {".COM", ".EXE", ".BAT", ".CMD"};
    std::string found;
    if (environment.isFile) {
        const bool bare = program.find_first_of("\\/:") == std::string::npos;
        found =
            Find(IsRelative(program) ? InFolder(environment.currentFolder, program) : program, extensions, environment);
        if (found.empty() && bare) {
            for (const std::string& folder : Split(environment.path)) {
                found = Find(InFolder(folder, program), extensions, environment);
                if (!found.empty()) break;
            }
        }
    }
    ProgramStart start;
    start.application = found.empty() ? program : found;
    const std::string extension = HasExtension(found) ? Lower(found.substr(found.rfind('.'))) : std::string();
    if (extension == ".cmd" || extension == ".bat") {
        // A batch file runs in the system's interpreter: /d leaves out the user's autorun commands,
        // /s /c runs the line between the outer quotes as it stands. The interpreter expands % and
        // ends a line at a line break even inside quotes, and a quote would end the field: such an
        // argument cannot be passed on unchanged.
        for (const std::string& argument : arguments) {
            if (argument.find_first_of("\"%\r\n") != std::string::npos) {
                start.refusal =
                    "a batch file's argument cannot hold a quote, a percent sign or a line break: " + argument;
                return start;
            }
        }
        std::string line = QuoteForInterpreter(Shorter(found, environment));
        for (const std::string& argument : arguments) line += " " + QuoteForInterpreter(argument);
        start.application = InFolder(environment.systemFolder, "cmd.exe");
        start.commandLine = "cmd.exe /d /s /c \"" + line + "\"";
        return start;
    }
    start.application = Shorter(start.application, environment);
    start.commandLine = text::CommandLine(program, arguments);
    return start;
}

}  // namespace collect
