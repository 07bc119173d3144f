// The collector on real programs under the debugger, in both forms of debug information: the
// expected hits come from what collect_target.cpp does with its arguments, its marked lines found
// in its sources.
#include "collect/collector.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace collect {
namespace {

// Under Wine, drive Z: normally stands for the Unix root, so /src/a.cpp becomes Z:\src\a.cpp. A
// path that does not begin with a slash is returned unchanged, its separators included.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') {
        for (char& c : path) c = c == '/' ? '\\' : c;
        path = "Z:" + path;
    }
    return path;
}

// File names are appended to this directly, so the build must define the folder with a separator
// at its end.
std::string SourceFolder() {
    return WindowsPath(HITMAPPER_COLLECT_SOURCES);
}

// The form is the folder of one build of the same program: dwarf, pdb, plain or optimised.
std::string Program(const std::string& form) {
    return WindowsPath(std::string(HITMAPPER_COLLECT_PROGRAMS) + form + "/collect_target.exe");
}

// The line of file (below test_programs/) that carries the marker comment "// @marker".
int LineOf(const std::string& file, const std::string& marker) {
    // Opened in text mode, which on Windows drops the carriage return; the marker can then be
    // required to end the line.
    std::ifstream in(SourceFolder() + file);
    std::string text;
    // Counts from 1, as the editor's line numbers in a request do.
    for (int number = 1; std::getline(in, text); ++number) {
        std::size_t at = text.find("// @" + marker);
        // The marker must be the last thing on its line. Without the size check, a search for
        // "second" would also accept the line marked "second-never". The 4 is the length of "//
        // @".
        if (at != std::string::npos && text.size() == at + 4 + marker.size()) return number;
    }
    // The failure is recorded but the test runs on, with 0, which is no editor line.
    ADD_FAILURE() << "no marker " << marker << " in " << file;
    return 0;
}

// Names a line by its marker and not by its number, so the target's sources can be edited without
// touching the tests.
struct Marked {
    const char* file;
    const char* marker;
};

// Leaves the request one-shot and without a time-out; a test that wants otherwise sets it
// afterwards. The result's lines come in the order given here, which the tests rely on when they
// index them.
CollectRequest Request(const std::string& form, std::vector<std::string> arguments, const std::vector<Marked>& lines) {
    CollectRequest request;
    request.program = Program(form);
    request.arguments = std::move(arguments);
    request.slnFolder = SourceFolder();
    for (const Marked& marked : lines) {
        request.lines.push_back(MeasuredLine{std::string(".\\") + marked.file, LineOf(marked.file, marked.marker)});
    }
    return request;
}

// Most tests repeat themselves for both forms, since DWARF and PDB lines are read by different
// code. The form goes into the trace to tell which one failed.
const char* const kForms[] = {"dwarf", "pdb"};

// Hits expected of a marked line: exactly, or (one-shot with threads) between two bounds.
struct Expect {
    Marked line;
    std::uint64_t low;
    std::uint64_t high;
    // The default asks for code at the line even where 0 hits are expected, so "not reached"
    // cannot be confused with "no code there".
    NoCode noCode = NoCode::kNone;
};

// One row of the table below. The exit code is compared only when the program is expected to exit,
// so a crash row's value is not read.
struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool count;
    std::uint64_t maxHits;
    std::vector<Expect> lines;
    ProgramEnd end;
    std::uint32_t exitCode;
};

// Runs one row in one form and compares the end, the exit code and each line's hits with the row.
void CheckCase(const std::string& form, const Case& row) {
    std::vector<Marked> marked;
    // Taken in the row's order, so result.lines[i] belongs to row.lines[i].
    for (const Expect& expect : row.lines) marked.push_back(expect.line);
    CollectRequest request = Request(form, row.arguments, marked);
    request.count = row.count;
    request.maxHits = row.maxHits;
    // A program that hangs then fails the row as timed out, and does not block the whole test run.
    request.timeoutSeconds = 120;
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, row.end) << result.startError;
    if (row.end == ProgramEnd::kExited) {
        EXPECT_EQ(result.exitCode, row.exitCode);
    }
    EXPECT_TRUE(result.anyDebugInformation);
    // The loop below indexes by the row's size, so a mismatch must end the check here. It leaves
    // only this function; the next row still runs.
    ASSERT_EQ(result.lines.size(), row.lines.size());
    for (std::size_t i = 0; i < row.lines.size(); ++i) {
        const Expect& expect = row.lines[i];
        SCOPED_TRACE(std::string(expect.line.file) + " @" + expect.line.marker);
        EXPECT_EQ(result.lines[i].noCode, expect.noCode);
        EXPECT_GE(result.lines[i].hits, expect.low);
        EXPECT_LE(result.lines[i].hits, expect.high);
    }
}

// The markers used by several tests. In a run with "once", kNever and kSecondNever have code that
// is not reached, which sets them apart from lines without code.
const Marked kOnce{"collect_target.cpp", "once"};
const Marked kNever{"collect_target.cpp", "never"};
const Marked kLoop{"collect_target.cpp", "loop"};
const Marked kRace{"collect_target.cpp", "race"};
const Marked kPrinted{"collect_target.cpp", "printed"};
const Marked kSecond{"second.cpp", "second"};
const Marked kSecondNever{"second.cpp", "second-never"};
const Marked kInline{"inline.h", "inline"};
const Marked kStartDll{"start_dll.cpp", "start-dll"};
const Marked kLateDll{"late_dll.cpp", "late-dll"};

TEST(Collect, ReachesWhatTheProgramRunsInBothForms) {
    // When counting, each of the 8 threads is one entry, so exactly 8 hits are expected. One-shot
    // allows 1 to 8, depending on how many threads arrive before the breakpoint is gone.
    const int kThreads = 8;
    // Rows differ in the target's arguments, the way of counting and the cap. With a cap of 10,
    // 1000 passes give 10 hits while 5 passes give 5.
    const std::vector<Case> cases = {
        {"one-shot: reached, never called, a second file, an inline function of a header",
         {"once"},
         false,
         0,
         {{kOnce, 1, 1}, {kNever, 0, 0}, {kSecond, 1, 1}, {kSecondNever, 0, 0}, {kInline, 1, 1}, {kPrinted, 1, 1}},
         ProgramEnd::kExited,
         0},
        {"one-shot: a hot loop stops once", {"loop", "1000"}, false, 0, {{kLoop, 1, 1}}, ProgramEnd::kExited, 0},
        {"count: every pass of the loop", {"loop", "1000"}, true, 0, {{kLoop, 1000, 1000}}, ProgramEnd::kExited, 0},
        {"count: the cap stops counting", {"loop", "1000"}, true, 10, {{kLoop, 10, 10}}, ProgramEnd::kExited, 0},
        {"count: a cap above the passes", {"loop", "5"}, true, 10, {{kLoop, 5, 5}}, ProgramEnd::kExited, 0},
        {"count: threads at one line at once, each entry",
         {"threads", std::to_string(kThreads)},
         true,
         0,
         {{kRace, kThreads, kThreads}},
         ProgramEnd::kExited,
         0},
        {"one-shot: threads at one line at once",
         {"threads", std::to_string(kThreads)},
         false,
         0,
         {{kRace, 1, kThreads}},
         ProgramEnd::kExited,
         0},
        // late_dll is loaded and unloaded three times: its breakpoint is set again on every load.
        {"count: a DLL linked at start and one loaded and unloaded",
         {"dlls", "3"},
         true,
         0,
         {{kStartDll, 1, 1}, {kLateDll, 3, 3}},
         ProgramEnd::kExited,
         0},
        {"one-shot: a DLL loaded later", {"dlls", "2"}, false, 0, {{kLateDll, 1, 1}}, ProgramEnd::kExited, 0},
        {"count: a child process's lines",
         {"child"},
         true,
         0,
         {{kOnce, 1, 1}, {kSecond, 1, 1}},
         ProgramEnd::kExited,
         0},
        {"a program that exits non-zero", {"exit", "7"}, false, 0, {{kOnce, 1, 1}}, ProgramEnd::kExited, 7},
        {"a crash keeps what was reached", {"crash"}, true, 0, {{kOnce, 1, 1}}, ProgramEnd::kCrashed, 0},
    };
    // Twelve rows in two forms make 24 runs of the program.
    for (const char* form : kForms) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(form) + ": " + row.name);
            CheckCase(form, row);
        }
    }
}

// Each measured line costs one stop at most one-shot, and a counted line one per entry: no
// breakpoint stands on a line that is not measured.
TEST(Collect, StopsOnlyAtTheMeasuredLines) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool count;
        std::vector<Marked> lines;
        std::uint64_t stops;
    };
    // The stops are worked out from the arguments: three marked lines reached once give 3, a
    // one-shot line in 100 passes gives 1, and the same line counted gives 100.
    const std::vector<Row> rows = {
        {"one-shot", {"once"}, false, {kOnce, kSecond, kInline}, 3},
        {"one-shot in a loop", {"loop", "100"}, false, {kLoop}, 1},
        {"counting", {"loop", "100"}, true, {kLoop}, 100},
    };
    for (const char* form : kForms) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(form) + ": " + row.name);
            CollectRequest request = Request(form, row.arguments, row.lines);
            request.count = row.count;
            CollectControl control;
            CollectResult result = Collect(request, control);
            // The equality is exact, so a single breakpoint left standing or set elsewhere on a
            // line that runs would show.
            EXPECT_EQ(result.breakpointStops, row.stops);
        }
    }
}

TEST(Collect, ACrashNamesItsException) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        CollectControl control;
        CollectResult result = Collect(Request(form, {"crash"}, {kOnce}), control);
        EXPECT_EQ(result.end, ProgramEnd::kCrashed);
        // The code Windows gives an access violation.
        EXPECT_EQ(result.exception, 0xC0000005u);
    }
}

TEST(Collect, LinesWithoutCodeAreToldApartFromFilesNotLoaded) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        // Four lines with three different answers: reached, file never loaded, file known but no
        // code at the line, and file unknown.
        CollectRequest request = Request(form, {"once"}, {kOnce, kLateDll});
        // The comment at the top of the file: the file is in the table, the line has no code.
        request.lines.push_back(MeasuredLine{".\\collect_target.cpp", 1});
        request.lines.push_back(MeasuredLine{".\\missing.cpp", 3});
        CollectControl control;
        CollectResult result = Collect(request, control);
        ASSERT_EQ(result.lines.size(), 4u);
        // A line that was reached keeps its hit although its neighbours in the request have no
        // code.
        EXPECT_EQ(result.lines[0].hits, 1u);
        // late_dll never loads in this run.
        EXPECT_EQ(result.lines[1].noCode, NoCode::kFileNotLoaded);
        EXPECT_EQ(result.lines[2].noCode, NoCode::kNoCodeAtLine);
        EXPECT_EQ(result.lines[3].noCode, NoCode::kFileNotLoaded);
        // Files are listed in the request's order. collect_target.cpp is absent although its first
        // line has no code, because the file itself was found.
        EXPECT_EQ(result.unmatchedFiles, (std::vector<std::string>{".\\late_dll.cpp", ".\\missing.cpp"}));
    }
}

TEST(Collect, TheMeasuredFileIsMatchedByItsPathBelowTheSolutionFolder) {
    struct Row {
        const char* name;
        std::string path;
    };
    // Each path must find the same file as ".\collect_target.cpp" does, whether relative or
    // absolute.
    const Row rows[] = {
        {"other letter case and separators", "./COLLECT_target.CPP"},
        {"the full path below the solution folder", SourceFolder() + "collect_target.cpp"},
        {"the full path in other letter case", SourceFolder() + "COLLECT_TARGET.cpp"},
    };
    for (const char* form : kForms) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(form) + ": " + row.name);
            CollectRequest request = Request(form, {"once"}, {kOnce});
            // Only the path is replaced; the line number found by the marker stays, so a hit shows
            // that the path matched.
            request.lines.front().path = row.path;
            CollectControl control;
            CollectResult result = Collect(request, control);
            ASSERT_EQ(result.lines.size(), 1u);
            EXPECT_EQ(result.lines[0].hits, 1u);
            // The file must also not be reported as missing under the spelling it was asked with.
            EXPECT_TRUE(result.unmatchedFiles.empty());
        }
    }
}

TEST(Collect, AProgramThatCannotStartSaysWhy) {
    CollectRequest request = Request("dwarf", {"once"}, {kOnce});
    // The folder exists and the file does not, so the failure is that of the program itself.
    request.program = SourceFolder() + "no_such_program.exe";
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kNotStarted);
    // The system's code for a file that is not there.
    EXPECT_NE(result.startError.find("(2)"), std::string::npos) << result.startError;
    // A result that did not start still holds one outcome for the requested line.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].hits, 0u);
}

// Supplies a temporary folder for the files that take the program's output.
class CollectOutputTest : public testing_support::TempFolderTest {};

// Waits until the file holds text (the program has come that far); false after a minute.
bool WaitForText(const std::string& path, const std::string& text) {
    // 6000 tries with 10 milliseconds between them make the minute. The file is opened anew each
    // time to see what was added, and one that does not exist yet simply reads as empty.
    for (int i = 0; i < 6000; ++i) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        if (content.str().find(text) != std::string::npos) return true;
        Sleep(10);
    }
    return false;
}

TEST_F(CollectOutputTest, AStopFromAnotherThreadEndsTheProgramAndKeepsWhatWasReached) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        CollectRequest request = Request(form, {"sleep"}, {kOnce, kNever});
        request.outputFile = PathOf(std::string(form) + ".txt");
        CollectControl control;
        // Collect blocks this thread until the program ends, so the stop has to come from another.
        // It waits for the program's own word, by which time the measured line has run.
        std::thread stopper([&] {
            if (WaitForText(request.outputFile, "sleeping")) control.Stop();
        });
        CollectResult result = Collect(request, control);
        // Joined before the first ASSERT, which may return from the test: destroying a thread that
        // is still joinable ends the whole process.
        stopper.join();
        EXPECT_EQ(result.end, ProgramEnd::kStopped);
        ASSERT_EQ(result.lines.size(), 2u);
        EXPECT_EQ(result.lines[0].hits, 1u);
        // The line has code and is not reached, so ending the program early must not invent a hit.
        EXPECT_EQ(result.lines[1].hits, 0u);
    }
}

TEST_F(CollectOutputTest, ATimeOutEndsTheProgramAndKeepsWhatWasReached) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        const std::string output = std::string(form) + ".txt";
        CollectRequest request = Request(form, {"sleep"}, {kOnce, kNever});
        request.outputFile = PathOf(output);
        // The target sleeps longer than this, so the time-out and not the program's own exit must
        // end the run.
        request.timeoutSeconds = 4;
        CollectControl control;
        CollectResult result = Collect(request, control);
        EXPECT_EQ(result.end, ProgramEnd::kTimedOut);
        // The measured time may exceed the 4 seconds, since the time-out is noticed between waits,
        // but it may not fall short of them.
        EXPECT_GE(result.programSeconds, 4.0);
        ASSERT_EQ(result.lines.size(), 2u);
        // The line runs before the program says it sleeps; a loaded machine may end it sooner.
        const bool sleeping = ReadAll(output).find("sleeping") != std::string::npos;
        // Without the word in the output the value is compared with itself and passes, so a slow
        // start is no failure. The next check still limits it to one hit.
        EXPECT_EQ(result.lines[0].hits, sleeping ? 1u : result.lines[0].hits);
        EXPECT_LE(result.lines[0].hits, 1u);
        EXPECT_EQ(result.lines[1].hits, 0u);
    }
}

TEST_F(CollectOutputTest, TheProgramsOutputGoesToTheFile) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        CollectRequest request = Request(form, {"once"}, {kOnce});
        request.outputFile = PathOf(std::string(form) + ".txt");
        CollectControl control;
        CollectResult result = Collect(request, control);
        EXPECT_EQ(result.end, ProgramEnd::kExited);
        // The whole content is compared, so nothing of the collector's own may land in the file.
        // The line end is the one that text output has on Windows.
        EXPECT_EQ(ReadAll(std::string(form) + ".txt"), "once done\r\n");
    }
}

TEST(Collect, AModuleWithoutDebugInformationIsNamed) {
    CollectRequest request = Request("plain", {"once"}, {kOnce});
    CollectControl control;
    CollectResult result = Collect(request, control);
    // Missing debug information does not spoil the run: the program still starts and exits as
    // usual.
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    EXPECT_FALSE(result.anyDebugInformation);
    bool named = false;
    for (const ModuleNote& note : result.modules) {
        // Gathers over all notes, so notes on other modules may stand beside the expected one.
        named |= note.name == "collect_target.exe" && note.kind == ModuleNote::Kind::kNoDebugInformation;
    }
    EXPECT_TRUE(named);
}

// The optimiser may move or merge the code of a line, so the hits of kOnce are left unchecked.
// What must hold is that lines which did not run show none.
TEST(Collect, AnOptimisedModuleIsNamedAndNoLineIsReachedThatDidNotRun) {
    CollectRequest request = Request("optimised", {"once"}, {kOnce, kNever, kSecondNever});
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    bool named = false;
    for (const ModuleNote& note : result.modules) {
        named |= note.name == "collect_target.exe" && note.kind == ModuleNote::Kind::kOptimised;
    }
    EXPECT_TRUE(named);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[1].hits, 0u);
    EXPECT_EQ(result.lines[2].hits, 0u);
}

TEST(Collect, AnUnoptimisedModuleIsNotCalledOptimised) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        CollectControl control;
        CollectResult result = Collect(Request(form, {"once"}, {kOnce}), control);
        // The list must be empty: any note at all fails, whatever its kind, and is printed to show
        // which module it named.
        for (const ModuleNote& note : result.modules) {
            ADD_FAILURE() << note.name << " named, kind " << static_cast<int>(note.kind);
        }
    }
}

// The line fixtures, a solution folder of their own (test_programs/lines).
std::string LineFixtures() {
    return SourceFolder() + "lines\\";
}

// Here a form is the name of a program and not of a folder: "pdb" gives lines/pdb.exe. The lines
// are plain numbers, so an edit that shifts the fixtures' lines must be followed in the tests.
CollectRequest LineRequest(const std::string& form, std::vector<MeasuredLine> lines) {
    CollectRequest request;
    request.program = WindowsPath(std::string(HITMAPPER_COLLECT_PROGRAMS) + "lines/" + form + ".exe");
    request.arguments = {"all"};
    request.slnFolder = LineFixtures();
    request.lines = std::move(lines);
    return request;
}

TEST(Collect, AFileAtTheTopOfTheSolutionIsNoFileOfAnotherFolder) {
    // The program is built from tests\main.cpp, not from the main.cpp at the top.
    for (const char* form : {"dwarf4", "pdb"}) {
        SCOPED_TRACE(form);
        CollectControl control;
        // Both paths end in main.cpp, so a match by file name alone would credit the program's
        // lines to the file at the top. The line in tests\main.cpp shows that the right file is
        // still found.
        CollectResult result =
            Collect(LineRequest(form, {{".\\main.cpp", 3}, {".\\main.cpp", 4}, {".\\tests\\main.cpp", 11}}), control);
        ASSERT_EQ(result.lines.size(), 3u);
        EXPECT_EQ(result.lines[0].noCode, NoCode::kFileNotLoaded);
        EXPECT_EQ(result.lines[1].noCode, NoCode::kFileNotLoaded);
        EXPECT_EQ(result.lines[2].hits, 1u);
        // Two lines of the file were asked for, yet it is named once.
        EXPECT_EQ(result.unmatchedFiles, (std::vector<std::string>{".\\main.cpp"}));
    }
}

TEST(Collect, AModuleBuiltOptimisedIsNamedWhateverFilesChanged) {
    // Only a header's lines are measured: the header is no unit of its own.
    for (const char* form : {"optimised-dwarf4", "optimised-pdb"}) {
        SCOPED_TRACE(form);
        CollectControl control;
        CollectResult result = Collect(LineRequest(form, {{".\\src\\common.h", 6}}), control);
        EXPECT_EQ(result.end, ProgramEnd::kExited);
        bool named = false;
        for (const ModuleNote& note : result.modules) {
            // The note carries the file name without its folder, for example "optimised-pdb.exe".
            named |= note.name == std::string(form) + ".exe" && note.kind == ModuleNote::Kind::kOptimised;
        }
        EXPECT_TRUE(named);
    }
    // The counterpart: programs built without optimisation, by several forms of debug information,
    // must raise no note of any kind for the same measured line.
    for (const char* form : {"dwarf4", "dwarf5", "clang-dwarf4", "pdb"}) {
        SCOPED_TRACE(form);
        CollectControl control;
        CollectResult result = Collect(LineRequest(form, {{".\\src\\common.h", 6}}), control);
        for (const ModuleNote& note : result.modules) {
            ADD_FAILURE() << note.name << " named, kind " << static_cast<int>(note.kind);
        }
    }
}

// These programs share one folder and differ by file name, so the name is passed with its
// extension.
std::string Behaviour(const std::string& name) {
    return WindowsPath(std::string(HITMAPPER_COLLECT_PROGRAMS) + "behaviour/" + name);
}

// The markers all lie in behaviour.cpp, and result lines follow their order. The time-out of 600
// seconds is only a backstop, which a test may lower.
CollectRequest BehaviourRequest(const std::string& program, std::vector<std::string> arguments,
                                const std::vector<const char*>& markers) {
    CollectRequest request;
    request.program = Behaviour(program);
    request.arguments = std::move(arguments);
    request.slnFolder = SourceFolder();
    for (const char* marker : markers) request.lines.push_back({".\\behaviour.cpp", LineOf("behaviour.cpp", marker)});
    request.timeoutSeconds = 600;
    return request;
}

TEST(CollectEnd, AProgramThatDiesWhileItsExceptionIsDispatchedEndedByThatException) {
    // Built with frame pointers, the program dies in this Wine's unwinder under a debugger, and
    // its exit says 0: it ended by the exception it threw.
    CollectControl control;
    CollectResult result = Collect(BehaviourRequest("behaviour.exe", {"throw"}, {"throw", "caught"}), control);
    EXPECT_EQ(result.end, ProgramEnd::kCrashed);
    EXPECT_EQ(result.exception, 0x20474343u);  // a C++ exception of gcc's runtime
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0].hits, 1u);
    // Without frame pointers the same program catches it.
    CollectResult caught = Collect(BehaviourRequest("behaviour-nofp.exe", {"throw"}, {"throw", "caught"}), control);
    EXPECT_EQ(caught.end, ProgramEnd::kExited);
    EXPECT_EQ(caught.exitCode, 0u);
    ASSERT_EQ(caught.lines.size(), 2u);
    // The line marked "caught" is the second marker, so this hit shows that the handler ran.
    EXPECT_EQ(caught.lines[1].hits, 1u);
}

TEST(CollectEnd, AProgramThatBreaksOnlyUnderADebuggerRunsAsItDoesPlainly) {
    CollectControl control;
    CollectResult result = Collect(BehaviourRequest("behaviour.exe", {"debugger"}, {"plain"}), control);
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.lines.size(), 1u);
    // The marked line must run and the exit code be 0 although a debugger is attached.
    EXPECT_EQ(result.lines[0].hits, 1u);
}

TEST(CollectEnd, AChildLeftRunningEndsWithTheProgram) {
    // The child sleeps ten minutes: the run must end with the program, not wait for the child
    // until it times out.
    CollectRequest request = BehaviourRequest("behaviour.exe", {"child"}, {"left"});
    // Far shorter than the child's sleep. A collector that waited for the child would end with a
    // time-out, which the check of the end would catch.
    request.timeoutSeconds = 120;
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    // The code is the program's own; ending the child must not replace it.
    EXPECT_EQ(result.exitCode, 7u);
    // The child's image has the same file name as the program, so this entry is the child and not
    // the program itself.
    EXPECT_EQ(result.endedWithProgram, (std::vector<std::string>{"behaviour.exe"}));
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].hits, 1u);
}

TEST(CollectCount, AFaultingInstructionRunAgainByTheProgramIsOneEntry) {
    // Five pages, each touched twice: the first touch faults and is run again after the program's
    // handler commits the page.
    CollectRequest request = BehaviourRequest("behaviour.exe", {"retry", "5"}, {"touch"});
    // One-shot would stop at the first touch; the repeated instruction can only be seen while
    // counting.
    request.count = true;
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.lines.size(), 1u);
    // Five pages times two touches make 10 entries. If the five instructions run again were
    // counted as well, there would be 15.
    EXPECT_EQ(result.lines[0].hits, 10u);
}

// The only measured line lies in a DLL this run does not load. The program has debug information
// of its own, but the flag speaks of measured files, so it stays false.
TEST(CollectEnd, ACrashBeforeTheMeasuredModuleLoadsIsACrash) {
    for (const char* form : kForms) {
        SCOPED_TRACE(form);
        CollectControl control;
        CollectResult result = Collect(Request(form, {"crash"}, {kLateDll}), control);
        EXPECT_EQ(result.end, ProgramEnd::kCrashed);
        EXPECT_FALSE(result.anyDebugInformation);
    }
}

TEST(CollectStart, AThirtyTwoBitProgramIsRefusedBeforeItStarts) {
    CollectControl control;
    CollectResult result = Collect(BehaviourRequest("behaviour32.exe", {"debugger"}, {"plain"}), control);
    EXPECT_EQ(result.end, ProgramEnd::kNotStarted);
    // Only the telling part of the message is looked for, so the rest of its wording may change.
    EXPECT_NE(result.startError.find("32-bit"), std::string::npos) << result.startError;
}

// Adds a way to place the test program in other folders and under other names, to try how a
// program is found and started.
class CollectStartTest : public testing_support::TempFolderTest {
  protected:
    // The DWARF form of the test program and the DLL it needs, copied into a folder as name.
    std::string CopyProgram(const std::string& folder, const std::string& name) {
        // The DWARF form carries its line information inside the image, so a copy keeps it
        // wherever it goes. The folder must end with a separator, as names are appended to it.
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        const std::string from = WindowsPath(std::string(HITMAPPER_COLLECT_PROGRAMS) + "dwarf/");
        testing_support::MakeFolder(folder);
        EXPECT_TRUE(CopyFileA((from + "collect_target.exe").c_str(), (folder + name).c_str(), FALSE));
        EXPECT_TRUE(CopyFileA((from + "start_dll.dll").c_str(), (folder + "start_dll.dll").c_str(), FALSE));
        return folder + name;
    }
};

TEST_F(CollectStartTest, AProgramNamedLikeASystemToolIsMeasuredWhereverItLies) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    // The process id in the name keeps test runs that happen at the same time out of each other's
    // folder.
    const std::string underWindows =
        std::string(windows) + "\\hitmapper-test-" + std::to_string(GetCurrentProcessId()) + "\\";
    // Windows has a find.exe of its own. Neither that name nor a place below the Windows folder
    // may make the collector take the program for a part of the system and skip its lines.
    for (const std::string& folder : {Folder() + "tools\\", underWindows}) {
        SCOPED_TRACE(folder);
        CollectRequest request = Request("dwarf", {"once"}, {kOnce, kSecond});
        request.program = CopyProgram(folder, "find.exe");
        CollectControl control;
        CollectResult result = Collect(request, control);
        EXPECT_EQ(result.end, ProgramEnd::kExited);
        ASSERT_EQ(result.lines.size(), 2u);
        EXPECT_EQ(result.lines[0].hits, 1u);
        EXPECT_EQ(result.lines[1].hits, 1u);
        // The system's own DLLs are still left out, and counted.
        EXPECT_GT(result.systemModulesSkipped, 0u);
    }
    // This folder lies outside the temporary one, so it is removed by hand.
    testing_support::RemoveTree(underWindows);
}

TEST_F(CollectStartTest, ABareNameIsFoundAlongPath) {
    // The space in the name also tries the quoting of the path that is found.
    const std::string folder = Folder() + "on path\\";
    CopyProgram(folder, "collect_target.exe");
    char saved[32768];
    const DWORD length = GetEnvironmentVariableA("PATH", saved, sizeof saved);
    // The folder goes to the front, so it is searched before the rest of PATH. Collect reads the
    // variable of this process on each call, so the change takes effect at once.
    SetEnvironmentVariableA("PATH", (folder + ";" + std::string(saved, length)).c_str());
    CollectRequest request = Request("dwarf", {"once"}, {kOnce});
    // Neither a folder nor an extension is given: the one has to come from PATH and the other from
    // PATHEXT.
    request.program = "collect_target";
    CollectControl control;
    CollectResult result = Collect(request, control);
    // Restored before any check, so that an ASSERT which returns early cannot leave the changed
    // PATH to later tests.
    SetEnvironmentVariableA("PATH", std::string(saved, length).c_str());
    EXPECT_EQ(result.end, ProgramEnd::kExited) << result.startError;
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].hits, 1u);
}

TEST_F(CollectStartTest, ABatchFileRunsItsProgramsUnderTheCollector) {
    const std::string program = CopyProgram(Folder() + "bin\\", "collect_target.exe");
    // The first command reaches only the line marked once; the second receives the batch file's
    // arguments, so %1 %2 become "loop 3" and the loop runs three times.
    WriteBytes("run all.cmd", "@echo off\r\n\"" + program + "\" once\r\n\"" + program + "\" %1 %2\r\n");
    CollectRequest request = Request("dwarf", {"loop", "3"}, {kOnce, kLoop, kNever});
    request.program = PathOf("run all.cmd");
    // Without counting, the loop would show 1 hit and not its 3 passes.
    request.count = true;
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kExited) << result.startError;
    EXPECT_EQ(result.exitCode, 0u);
    ASSERT_EQ(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0].hits, 1u);
    EXPECT_EQ(result.lines[1].hits, 3u);
    EXPECT_EQ(result.lines[2].hits, 0u);
    // Its two programs are the tests; the interpreter, whose code is not measured, is none.
    ASSERT_EQ(result.tests.size(), 2u);
    // The command lines are those the interpreter used, with the arguments already put in place of
    // %1 and %2.
    EXPECT_EQ(result.tests[0].commandLine, "\"" + program + "\" once");
    EXPECT_EQ(result.tests[1].commandLine, "\"" + program + "\" loop 3");
    EXPECT_EQ(result.tests[0].image, "collect_target.exe");
    // The indexes point into result.tests, which is in starting order: 0 is the run with "once", 1
    // the run with "loop 3".
    EXPECT_EQ(result.lines[0].tests, (std::vector<std::size_t>{0}));
    EXPECT_EQ(result.lines[1].tests, (std::vector<std::size_t>{1}));
}

TEST_F(CollectStartTest, AProgramWhosePathIsLongerThanTheSystemsLimitStarts) {
    // Folders made by the wide calls, which take long paths.
    std::wstring wide = L"\\\\?\\";
    // The cast widens a character at a time, which is right for ASCII only, so the temporary
    // folder's path must be plain ASCII.
    for (char c : Folder()) wide += static_cast<wchar_t>(c);
    std::string ansi = Folder();
    // Each folder is 50 equal letters, a to f, and a separator: 6 times 51 adds 306 characters,
    // past the limit whatever the temporary folder is. Each level is made before the next because
    // CreateDirectoryW makes only the last one.
    for (int i = 0; i < 6; ++i) {
        const std::string part = std::string(50, static_cast<char>('a' + i)) + "\\";
        ansi += part;
        wide += std::wstring(part.begin(), part.end());
        CreateDirectoryW(wide.c_str(), nullptr);
    }
    const std::string from = WindowsPath(std::string(HITMAPPER_COLLECT_PROGRAMS) + "dwarf/");
    for (const char* name : {"collect_target.exe", "start_dll.dll"}) {
        const std::wstring source(from.begin(), from.end());
        const std::wstring file(name, name + std::strlen(name));
        ASSERT_TRUE(CopyFileW((source + file).c_str(), (wide + file).c_str(), FALSE));
    }
    CollectRequest request = Request("dwarf", {"once"}, {kOnce});
    // The path is handed over in its plain long form, without the prefix, so making it fit for the
    // start is left to Collect.
    request.program = ansi + "collect_target.exe";
    // Guards the test itself: a shorter path would pass without trying anything.
    ASSERT_GT(request.program.size(), 260u);
    CollectControl control;
    CollectResult result = Collect(request, control);
    EXPECT_EQ(result.end, ProgramEnd::kExited) << result.startError;
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].hits, 1u);
}

}  // namespace
}  // namespace collect
