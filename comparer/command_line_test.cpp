/*
 * Checks the parser and the position mappings with literal command lines. Fields supplies the two
 * file names, so the tests list just the values that follow them: eight make a line of ten fields,
 * and a ninth is the code-page option.
 */
#include "comparer/command_line.h"

#include <gtest/gtest.h>

#include "comparer/ui_texts.h"

namespace comparer {
namespace {

std::vector<std::string> Fields(std::vector<std::string> numbers) {
    // The space inside the first path must survive, since the fields arrive already split.
    std::vector<std::string> fields = {"C:\\a b\\x.cpp", "C:\\NoneFile.dat"};
    fields.insert(fields.end(), numbers.begin(), numbers.end());
    return fields;
}

TEST(ParseCommandLine, ReadsTheTenFields) {
    // In order: window, white space, case, blank lines, line ends, comments, algorithm, indent
    // heuristic. The same "1" is read as a flag for case and as a list position for the algorithm.
    std::optional<CommandLine> line = ParseCommandLine(Fields({"-1234", "2", "1", "0", "0", "0", "1", "0"}));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->beforeFile, "C:\\a b\\x.cpp");
    EXPECT_EQ(line->afterFile, "C:\\NoneFile.dat");
    EXPECT_EQ(line->window, -1234);
    EXPECT_EQ(line->whitespacePosition, 2);
    EXPECT_TRUE(line->options.ignoreCase);
    EXPECT_FALSE(line->options.ignoreBlankLines);
    EXPECT_FALSE(line->options.ignoreEol);
    EXPECT_FALSE(line->options.ignoreComments);
    EXPECT_EQ(line->options.algorithm, Algorithm::kHistogram);
    EXPECT_FALSE(line->options.indentHeuristic);
}

TEST(ParseCommandLine, AlgorithmPositionsOfTheSortedList) {
    struct Row {
        const char* position;
        Algorithm algorithm;
    } rows[] = {{"0", Algorithm::kDefault},
                {"1", Algorithm::kHistogram},
                {"2", Algorithm::kMinimal},
                {"3", Algorithm::kPatience},
                {"-1", Algorithm::kDefault}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        // The position is the seventh value, which is fields[8] once the two file names stand in
        // front.
        EXPECT_EQ(ParseCommandLine(Fields({"1", "0", "0", "0", "0", "0", row.position, "0"}))->options.algorithm,
                  row.algorithm);
    }
}

TEST(ParseCommandLine, RefusesWhatIsNotTenFieldsOfNumbers) {
    // Seven values make nine fields, one too few.
    EXPECT_FALSE(ParseCommandLine(Fields({"1", "0", "0", "0", "0", "0", "0"})));
    // Eleven fields is a valid count; it is the last value, 9, that is refused.
    EXPECT_FALSE(ParseCommandLine(Fields({"1", "0", "0", "0", "0", "0", "0", "0", "9"})));
    EXPECT_FALSE(ParseCommandLine(Fields({"1x", "0", "0", "0", "0", "0", "0", "0"})));
    // An empty field must not read as 0.
    EXPECT_FALSE(ParseCommandLine(Fields({"1", "", "0", "0", "0", "0", "0", "0"})));
}

TEST(ParseCommandLine, AnEleventhFieldOfZeroOrOneIsTheCodePageOption) {
    std::vector<std::string> ten = Fields({"1", "0", "0", "0", "0", "0", "0", "0"});
    EXPECT_FALSE(ParseCommandLine(ten)->options.ignoreCodePage);
    // 2 and -1 are numbers, which the other flags would take as off; this field is compared as
    // text and refuses them.
    for (const char* value : {"0", "1", "2", "-1", "x", ""}) {
        SCOPED_TRACE(value);
        std::vector<std::string> eleven = ten;
        eleven.push_back(value);
        std::optional<CommandLine> line = ParseCommandLine(eleven);
        ASSERT_EQ(line.has_value(), std::string(value) == "0" || std::string(value) == "1");
        if (line) EXPECT_EQ(line->options.ignoreCodePage, std::string(value) == "1");
    }
}

TEST(WhitespaceFor, ByTheItemTextElseByTheJapaneseOrder) {
    // By its order, position 1 would mean compare; the text wins.
    EXPECT_EQ(WhitespaceFor(1, std::string(kWhitespaceIgnoreAllText)), Whitespace::kIgnoreAll);
    EXPECT_EQ(WhitespaceFor(0, std::string(kWhitespaceCompareText)), Whitespace::kCompare);
    EXPECT_EQ(WhitespaceFor(0, std::string(kWhitespaceIgnoreChangeText)), Whitespace::kIgnoreChange);
    EXPECT_EQ(WhitespaceFor(0, std::nullopt), Whitespace::kIgnoreAll);
    EXPECT_EQ(WhitespaceFor(1, std::nullopt), Whitespace::kCompare);
    EXPECT_EQ(WhitespaceFor(2, std::nullopt), Whitespace::kIgnoreChange);
    // A negative position wins over the text.
    EXPECT_EQ(WhitespaceFor(-1, std::string(kWhitespaceIgnoreAllText)), Whitespace::kCompare);
}

}  // namespace
}  // namespace comparer
