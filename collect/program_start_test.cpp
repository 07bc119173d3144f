/*
 * Checks PlanProgramStart against an invented file system, so no test touches the disk or starts a
 * process. Environment turns a set of paths into the isFile and shortPath callbacks and supplies
 * fixed folders, PATH and PATHEXT. Each test then compares parts of the returned plan: the file to
 * start, its command line and the refusal.
 */
#include "collect/program_start.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace collect {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

ProgramEnvironment Environment(std::set<std::string> files) {
    ProgramEnvironment environment;
    environment.currentFolder = "C:\\work";
    // Holds a quoted folder, an empty entry and a folder ending in a separator, so the search must
    // strip the quotes, skip the empty one and add no second backslash.
    environment.path = "C:\\tools;\"C:\\quoted dir\";;C:\\more\\";
    environment.pathExtensions = ".COM;.EXE;.BAT;.CMD";
    environment.systemFolder = "C:\\windows\\system32";
    // Names are compared as the file system compares them: in any letter case.
    std::set<std::string> lower;
    for (const std::string& file : files) lower.insert(Lower(file));
    // The set is captured by value because the callback outlives this function.
    environment.isFile = [lower](const std::string& path) { return lower.count(Lower(path)) != 0; };
    // Only paths of 260 characters or more have a short form here, and it is the same for each of
    // them.
    environment.shortPath = [](const std::string& path) {
        return path.size() >= 260 ? std::string("C:\\LONG~1\\T.EXE") : std::string();
    };
    return environment;
}

TEST(PlanProgramStart, FindsTheProgramAsAShellDoes) {
    struct Row {
        const char* name;
        std::string program;
        std::set<std::string> files;
        std::string application;
    };
    // In the PATHEXT row both files exist, and .EXE wins because it comes before .CMD in the list.
    // The expected "t.EXE" has PATHEXT's letter case, since the extension is appended as written
    // there and matched in any case.
    const std::vector<Row> rows = {
        {"in the current folder first", "t.exe", {"C:\\work\\t.exe", "C:\\tools\\t.exe"}, "C:\\work\\t.exe"},
        {"then along PATH", "t.exe", {"C:\\tools\\t.exe", "C:\\more\\t.exe"}, "C:\\tools\\t.exe"},
        {"a quoted PATH entry", "t.exe", {"C:\\quoted dir\\t.exe"}, "C:\\quoted dir\\t.exe"},
        {"an entry ending in a separator", "t.exe", {"C:\\more\\t.exe"}, "C:\\more\\t.exe"},
        {"without its extension: PATHEXT's in order",
         "t",
         {"C:\\tools\\t.cmd", "C:\\tools\\t.exe"},
         "C:\\tools\\t.EXE"},
        {"a name with a folder is not looked for along PATH", "sub\\t.exe", {"C:\\tools\\sub\\t.exe"}, "sub\\t.exe"},
        {"a relative path from the current folder", "sub\\t.exe", {"C:\\work\\sub\\t.exe"}, "C:\\work\\sub\\t.exe"},
        {"a full path as it is", "D:\\x\\t.exe", {"D:\\x\\t.exe"}, "D:\\x\\t.exe"},
        // The system's own error then names the fault.
        {"not found anywhere: started by the name given", "missing.exe", {}, "missing.exe"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramStart start = PlanProgramStart(row.program, {"a b"}, Environment(row.files));
        EXPECT_EQ(start.application, row.application);
        // The command line keeps the program's name as given, even where the application is the
        // full path found.
        EXPECT_EQ(start.commandLine, "\"" + row.program + "\" \"a b\"");
        EXPECT_TRUE(start.refusal.empty());
    }
}

TEST(PlanProgramStart, ABatchFileRunsThroughTheSystemsInterpreter) {
    const ProgramStart start = PlanProgramStart("run tests", {"--gtest_filter=A.*", "two words", "", "a&b"},
                                                Environment({"C:\\work\\run tests.cmd"}));
    EXPECT_EQ(start.application, "C:\\windows\\system32\\cmd.exe");
    // The name had no extension, so .CMD comes from PATHEXT. The first argument is quoted for its
    // "=", the second for its space, the empty one so that it remains an argument, and the last
    // for its "&". The outermost pair of quotes encloses the whole line.
    EXPECT_EQ(start.commandLine,
              "cmd.exe /d /s /c \"\"C:\\work\\run tests.CMD\" \"--gtest_filter=A.*\" \"two words\" \"\" \"a&b\"\"");
    EXPECT_TRUE(start.refusal.empty());
    const ProgramStart plain = PlanProgramStart("t.bat", {"x"}, Environment({"C:\\tools\\t.bat"}));
    // Neither field has a character that needs quoting, so only the outer pair remains.
    EXPECT_EQ(plain.commandLine, "cmd.exe /d /s /c \"C:\\tools\\t.bat x\"");
}

TEST(PlanProgramStart, AnArgumentTheInterpreterWouldChangeIsRefused) {
    // One argument for each refused character: percent sign, quote, line feed and carriage return.
    for (const char* argument : {"100%", "say \"hi\"", "two\nlines", "cr\r"}) {
        SCOPED_TRACE(argument);
        const ProgramStart start = PlanProgramStart("t.cmd", {argument}, Environment({"C:\\work\\t.cmd"}));
        EXPECT_FALSE(start.refusal.empty());
    }
    // The same arguments reach a program unchanged.
    const ProgramStart program = PlanProgramStart("t.exe", {"100%", "say \"hi\""}, Environment({"C:\\work\\t.exe"}));
    EXPECT_TRUE(program.refusal.empty());
    // Only batch files have this limit; for an .exe the inner quotes are escaped with backslashes
    // instead.
    EXPECT_EQ(program.commandLine, "\"t.exe\" \"100%\" \"say \\\"hi\\\"\"");
}

TEST(PlanProgramStart, APathTooLongForTheStartCallIsStartedByItsShortForm) {
    // The folder has 3 + 260 = 263 characters and the whole path 269, past the limit of 260.
    const std::string folder = "C:\\" + std::string(260, 'a');
    const ProgramStart start = PlanProgramStart(folder + "\\t.exe", {}, Environment({folder + "\\t.exe"}));
    EXPECT_EQ(start.application, "C:\\LONG~1\\T.EXE");
    // Only the application is shortened; the command line still names the program by its long
    // path.
    EXPECT_EQ(start.commandLine, "\"" + folder + "\\t.exe\"");
}

}  // namespace
}  // namespace collect
