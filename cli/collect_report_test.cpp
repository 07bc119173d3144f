/*
 * Runs a table of outcomes through CollectExitCode to fix which condition wins when more than one
 * holds. Each row fills in a CollectResult and the three flags, and the code that comes back is
 * compared with the one the row expects.
 */
#include "cli/collect_report.h"

#include <gtest/gtest.h>

TEST(CollectExitCode, AStopWinsThenTheProgramThenNoDebugInformationThenTheGate) {
    struct Row {
        const char* name;
        collect::ProgramEnd end;
        std::uint32_t exitCode;
        bool debugInformation;
        bool anyLine;
        bool below;
        // A bare number and not a kCollect constant, so that giving a constant another value makes
        // rows fail here.
        int code;
        // Has a default so that only the last row needs to give it. Without the flag that row
        // would come out as 4, because its exit code is not 0.
        bool stopAsked = false;
    } rows[] = {
        {"exited with 0", collect::ProgramEnd::kExited, 0, true, true, false, 0},
        {"below the gate", collect::ProgramEnd::kExited, 0, true, true, true, 3},
        {"exited with 1", collect::ProgramEnd::kExited, 1, true, true, false, 4},
        {"a program failure wins over the gate", collect::ProgramEnd::kExited, 1, true, true, true, 4},
        {"crashed", collect::ProgramEnd::kCrashed, 0, true, true, true, 4},
        {"timed out", collect::ProgramEnd::kTimedOut, 0, true, true, false, 4},
        {"stopped", collect::ProgramEnd::kStopped, 0, true, true, false, 2},
        {"stopped after a failure", collect::ProgramEnd::kStopped, 1, true, true, true, 2},
        {"not started", collect::ProgramEnd::kNotStarted, 0, false, true, false, 2},
        {"no debug information", collect::ProgramEnd::kExited, 0, false, true, false, 2},
        // How the program ended wins: it may have ended before the module of the measured files loaded.
        {"no debug information, failed too", collect::ProgramEnd::kExited, 3, false, true, false, 4},
        {"no debug information, crashed", collect::ProgramEnd::kCrashed, 0, false, true, false, 4},
        {"no debug information, timed out", collect::ProgramEnd::kTimedOut, 0, false, true, false, 4},
        // Nothing to measure: no file to look for.
        {"no line measured", collect::ProgramEnd::kExited, 0, false, false, false, 0},
        // Ctrl+C reached the program too, and it ended by itself before the collector ended it.
        {"a stop asked for, the program gone first", collect::ProgramEnd::kExited, 0xC000013A, true, true, false, 2,
         true},
    };
    for (const Row& row : rows) {
        // Names the row in a failure's output. EXPECT_EQ does not end the test, so the rows after
        // a failed one still run.
        SCOPED_TRACE(row.name);
        collect::CollectResult result;
        result.end = row.end;
        result.exitCode = row.exitCode;
        result.anyDebugInformation = row.debugInformation;
        EXPECT_EQ(CollectExitCode(result, row.anyLine, row.below, row.stopAsked), row.code);
    }
}
