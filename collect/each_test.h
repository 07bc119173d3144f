// Running a GoogleTest program one test per process under the collector: its list of tests, each
// test's arguments, and the runs put together into one result whose tests are the program's tests.
// Window-free; collector.cpp's Collect runs each test.
#ifndef HITMAPPER_COLLECT_EACH_TEST_H_
#define HITMAPPER_COLLECT_EACH_TEST_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/collector.h"

namespace collect {

// The tests a GoogleTest program lists with --gtest_list_tests ("Suite.Name", parameterised and
// typed ones with their instance names, comments dropped), in its order; none when the output is
// no such list (no suite with a test in it). Lines before the first suite (what the program prints
// of its own) are passed over.
std::optional<std::vector<std::string>> ParseGoogleTestList(std::string_view output);

// Whether an image is a GoogleTest program: it holds the framework's own name for the listing flag.
bool IsGoogleTestProgram(std::string_view image);

// The program's arguments for one of its tests: a filter of the user's is taken out (the listing
// already honoured it) and the test's own name is the filter.
std::vector<std::string> ArgumentsForTest(const std::vector<std::string>& arguments, const std::string& test);

// One test's run.
struct EachTestRun {
    std::string name;         // "Suite.Name"
    std::string commandLine;  // UTF-8
    CollectResult result;
};

// The runs of the tests as one result: a line's hits added up, its code as any run saw it, its
// tests the runs that reached it; one test per run, named; the program's end the worst of the
// tests' (a crash, then a time-out, then a failure); the times, stops and notes of all runs.
// lineCount: the request's lines. A run of a test that never started counts as a failure.
CollectResult MergeTestRuns(const std::vector<EachTestRun>& runs, std::size_t lineCount, bool stopped);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_EACH_TEST_H_
