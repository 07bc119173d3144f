// The two comparison modes and the two front ends give the same breakpoint file: the dialog with
// the comparer program, the dialog with the built-in comparison, and HitmapperCmd.exe in both modes.
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "app/run_test_fixture.h"
#include "breakpoints/breakpoint_file.h"
#include "comparer/command_line.h"
#include "run/comparer_command.h"
#include "run/pair_comparers.h"
#include "run/run_engine.h"
#include "run/run_outputs.h"
#include "testing/processes.h"

using namespace run_testing;
using testing_support::PumpUntil;

namespace {

// A pair in which every option changes the blocks: letter case, white space in each form, blank
// lines, CR LF, comments, a moved function (the algorithms) and an indentation slider (the heuristic).
const char kBeforeCode[] =
    "// header comment\n"
    "int Alpha(int x) {\n"
    "    return x + 1;\n"
    "}\n"
    "\n"
    "int beta() {  // note\n"
    "    int y = 2;\n"
    "    return y;\n"
    "}\n"
    "void gamma() {\n"
    "  a();\n"
    "  b();\n"
    "}\n"
    "void delta() {\n"
    "  c();\n"
    "}\n"
    "if (x) {\n"
    "  f();\n"
    "}\n";
const char kAfterCode[] =
    "// header comment, changed\n"
    "int alpha(int x) {\n"
    "    return  x + 1;   \n"
    "}\n"
    "\n"
    "\n"
    "int beta() {  // another note\n"
    "\tint y = 2;\r\n"
    "    returny;\n"
    "}\n"
    "void delta() {\n"
    "  c();\n"
    "}\n"
    "void gamma() {\n"
    "  a();\n"
    "  b();\n"
    "}\n"
    "if (x) {\n"
    "  f();\n"
    "}\n"
    "if (x) {\n"
    "  f();\n"
    "}\n";

struct Combination {
    comparer::DiffOptions options;
    std::string Name() const {
        return "ws" + std::to_string(static_cast<int>(options.whitespace)) + " case" +
               std::to_string(options.ignoreCase) + " blank" + std::to_string(options.ignoreBlankLines) + " eol" +
               std::to_string(options.ignoreEol) + " comments" + std::to_string(options.ignoreComments) + " alg" +
               std::to_string(static_cast<int>(options.algorithm)) + " indent" +
               std::to_string(options.indentHeuristic);
    }
};

std::vector<Combination> EveryCombination() {
    std::vector<Combination> all;
    for (int bits = 0; bits < 3 * 4 * 32; ++bits) {
        Combination c;
        c.options.whitespace = static_cast<comparer::Whitespace>(bits % 3);
        c.options.algorithm = static_cast<comparer::Algorithm>(bits / 3 % 4);
        int flags = bits / 12;
        c.options.ignoreCase = flags & 1;
        c.options.ignoreBlankLines = flags & 2;
        c.options.ignoreEol = flags & 4;
        c.options.ignoreComments = flags & 8;
        c.options.indentHeuristic = flags & 16;
        all.push_back(c);
    }
    return all;
}

// Rows that between them take every value of every option.
std::vector<Combination> CoveringCombinations() {
    using comparer::Algorithm;
    using comparer::Whitespace;
    std::vector<Combination> rows(5);
    rows[0].options = {};
    rows[1].options = {Whitespace::kIgnoreChange, true, false, true, false, Algorithm::kMinimal, false};
    rows[2].options = {Whitespace::kIgnoreAll, false, true, false, true, Algorithm::kPatience, true};
    rows[3].options = {Whitespace::kCompare, true, true, true, true, Algorithm::kHistogram, true};
    rows[4].options = {Whitespace::kIgnoreChange, false, false, false, true, Algorithm::kDefault, true};
    return rows;
}

class ComparisonModesTest : public RunTest {
  protected:
    // Two trees with Japanese folder and file names (second bytes 0x5C), a file on one side only in
    // each direction, a pair of equal files, and an exported file with breakpoints in them.
    void WriteModeTrees() {
        WriteBytes("old\\src\\a.cpp", kBeforeCode);
        WriteBytes("new\\src\\a.cpp", kAfterCode);
        WriteBytes("old\\表示\\ソース.cs", std::string("/* 表示 */\n") + kBeforeCode);
        WriteBytes("new\\表示\\ソース.cs", std::string("/* 表示する */\n") + kAfterCode);
        WriteBytes("old\\same.txt", "same\nsame\n");
        WriteBytes("new\\same.txt", "same\nsame\n");
        WriteBytes("old\\gone.cpp", "gone\n");
        WriteBytes("new\\added.h", "x\n\ny\n");
        WriteBytes("in.xml", kHead + InputBlock(u8".\\new\\表示\\ソース.cs", 9, "1") +
                                 InputBlock(".\\new\\src\\a.cpp", 2, "0") + InputBlock(".\\new\\src\\a.cpp", 12, "1") +
                                 InputBlock(".\\new\\gone.cpp", 0, "1") + kTail);
    }

    // Sets the dialog's controls for a run of these options.
    void SetOptions(const comparer::DiffOptions& options, bool builtIn) {
        Dialog().SetSelection(IDC_MAIN_WHITESPACE, comparer::WhitespacePosition(options.whitespace));
        Dialog().SetSelection(IDC_MAIN_ALGORITHM, comparer::AlgorithmPosition(options.algorithm));
        Dialog().SetChecked(IDC_MAIN_IGNORE_CASE, options.ignoreCase);
        Dialog().SetChecked(IDC_MAIN_IGNORE_BLANK_LINES, options.ignoreBlankLines);
        Dialog().SetChecked(IDC_MAIN_IGNORE_EOL, options.ignoreEol);
        Dialog().SetChecked(IDC_MAIN_IGNORE_COMMENTS, options.ignoreComments);
        Dialog().SetChecked(IDC_MAIN_INDENT_HEURISTIC, options.indentHeuristic);
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
    }

    testing_support::ProgramResult RunCommand(const std::vector<std::string>& arguments) {
        std::string program = platform::ExecutableFolder() + "HitmapperCmd.exe";
        std::string line = QuoteArgument(program);
        for (const std::string& argument : arguments) line += " " + QuoteArgument(argument);
        return testing_support::RunProgramWhileMoving(program, line);
    }

    static std::vector<std::string> OptionArguments(const comparer::DiffOptions& options) {
        static const char* const kWhitespace[] = {"compare", "ignore-changes", "ignore-all"};
        static const char* const kAlgorithm[] = {"default", "minimal", "patience", "histogram"};
        std::vector<std::string> arguments = {"--whitespace", kWhitespace[static_cast<int>(options.whitespace)],
                                              "--algorithm", kAlgorithm[static_cast<int>(options.algorithm)]};
        if (options.ignoreCase) arguments.push_back("--ignore-case");
        if (options.ignoreBlankLines) arguments.push_back("--ignore-blank-lines");
        if (options.ignoreEol) arguments.push_back("--ignore-eol");
        if (options.ignoreComments) arguments.push_back("--ignore-comments");
        if (options.indentHeuristic) arguments.push_back("--indent-heuristic");
        return arguments;
    }
};

}  // namespace

TEST_F(ComparisonModesTest, BothFrontEndsInBothModesWriteTheSameFile) {
    WriteModeTrees();
    Dialog().SetItemText(IDC_MAIN_LABEL, "R&D 表");
    Dialog().SetItemText(IDC_MAIN_BREAKPOINT_VERSION, "65536");
    Dialog().SetItemText(IDC_MAIN_TEXT_POSITION_VERSION, "5");
    Dialog().SetItemText(IDC_MAIN_CHECKSUM_VERSION, "2");
    Dialog().SetItemText(IDC_MAIN_ADDRESS_LOCATION_VERSION, "3");
    const std::vector<std::string> texts = {"--label",         "R&D 表", "--breakpoint-version",
                                            "65536",           "--text-position-version",
                                            "5",               "--checksum-version",
                                            "2",               "--address-location-version",
                                            "3",               "--input",
                                            PathOf("in.xml"),  "--sln",
                                            Folder()};
    std::set<std::string> distinct;
    int row = 0;
    for (const Combination& combination : CoveringCombinations()) {
        SCOPED_TRACE(combination.Name());
        std::string tag = std::to_string(row++);
        Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("in.xml"), PathOf("dialog-external" + tag + ".xml"));
        SetOptions(combination.options, false);
        ASSERT_TRUE(Generate());
        std::string expected = ReadAll("dialog-external" + tag + ".xml");
        distinct.insert(expected);

        Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("in.xml"), PathOf("dialog-builtin" + tag + ".xml"));
        SetOptions(combination.options, true);
        ASSERT_TRUE(Generate());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_EQ(ReadAll("dialog-builtin" + tag + ".xml"), expected);

        for (const char* mode : {"builtin", "external"}) {
            std::string output = PathOf(std::string("command-") + mode + tag + ".xml");
            std::vector<std::string> arguments = {"--before", PathOf("old"), "--after", PathOf("new"), "--output",
                                                  output, "--comparer", mode};
            arguments.insert(arguments.end(), texts.begin(), texts.end());
            std::vector<std::string> options = OptionArguments(combination.options);
            arguments.insert(arguments.end(), options.begin(), options.end());
            if (row == 2) arguments.insert(arguments.end(), {"--jobs", "1"});
            testing_support::ProgramResult result = RunCommand(arguments);
            EXPECT_EQ(result.exitCode, 0u) << result.err;
            EXPECT_EQ(testing_support::ReadAll(output), expected) << mode;
        }
    }
    // The options really change the output, so agreeing is not agreeing on nothing.
    EXPECT_EQ(distinct.size(), CoveringCombinations().size());
}

// Every combination of the seven options, through the run engine: the comparer program (by its
// command line and messages) and the built-in comparison give the same breakpoints.
TEST_F(ComparisonModesTest, TheModesAgreeOnEveryCombinationOfOptions) {
    WriteModeTrees();
    std::vector<BreakpointXMLData> inputs;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("in.xml"), inputs));
    FilePairs pairs;
    // One pair: the Japanese names and the pairs without a partner are the other test's.
    pairs.beforeFiles.push_back(PathOf("old\\src\\a.cpp"));
    pairs.afterFiles.push_back(PathOf("new\\src\\a.cpp"));
    RunPlan plan;
    plan.pairs = pairs;
    plan.afterFolder = PathOf("new\\");
    plan.slnFolder = Folder();
    plan.noneFilePath = platform::ExecutableFolder() + "NoneFile.dat";
    plan.inputBreakpoints = inputs;
    plan.texts = {"15", "1", "4", "0", "L"};
    plan.toUtf8 = [](const std::string& text) { return platform::AnsiToUtf8(text); };
    const std::string program = platform::ExecutableFolder() + kComparerFileName;
    auto breakpointsOf = [&plan](PairComparer& comparer) {
        BreakpointCollector collector;
        RunControl control;
        RunEnd end = CompareAndUpdate(plan, comparer, collector, control);
        if (end.kind != RunEnd::Kind::kFinished) throw std::runtime_error(end.failure);
        return collector.TakeBreakpoints();
    };

    // Four combinations at a time, each with its own comparer windows; checked on this thread.
    const std::vector<Combination> all = EveryCombination();
    std::vector<std::string> ours(all.size()), theirs(all.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::string file = PathOf("t" + std::to_string(t) + ".xml");
            for (std::size_t i; (i = next++) < all.size();) {
                try {
                    BuiltInComparer builtIn(all[i].options);
                    ExternalComparer external(program, {ComparerOptionValues(all[i].options), false});
                    WriteBreakpointXML(file, breakpointsOf(builtIn));
                    ours[i] = testing_support::ReadAll(file);
                    WriteBreakpointXML(file, breakpointsOf(external));
                    theirs[i] = testing_support::ReadAll(file);
                } catch (const std::exception& error) {
                    theirs[i] = std::string("failed: ") + error.what();  // reported by the check below
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(ours[i], theirs[i]) << all[i].Name();
        distinct.insert(ours[i]);
    }
    EXPECT_GT(distinct.size(), 20u);
}

TEST_F(ComparisonModesTest, TheBuiltInRunLogsItsStepsAndShowsItsProgress) {
    WriteTrees(3);
    Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("out.xml"));
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(WrittenBreakpoints("out.xml"), 3u);
    std::vector<std::string> log = LogTexts();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "->StatusDialog WM_APP + 1");
    EXPECT_EQ(log[1], "->StatusDialog WM_APP + 2");
    EXPECT_EQ(log[2].rfind("built-in comparison: 3 pairs on ", 0), 0u) << log[2];
    EXPECT_EQ(log[3], "built-in comparison: done after 3 pairs");
    ASSERT_TRUE(PumpUntil([&] { return !g_StatusTexts.empty(); }));
    EXPECT_EQ(g_StatusTexts.back(), "現在の進捗：3／3");
}

TEST_F(ComparisonModesTest, AbortingABuiltInRunWritesThePairsDoneInOrder) {
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.cpp", i);
        WriteBytes(std::string("old\\") + name, "a\n");
        WriteBytes(std::string("new\\") + name, "b\n");
    }
    Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("out.xml"));
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    PressGenerate();
    // Once the trees are read and the comparing is under way (a stop before that ends the run
    // without an output).
    ASSERT_TRUE(WhileRunMoves([&] { return !g_StatusTexts.empty() && g_StatusTexts.back() != "現在の進捗：0／0"; }));
    PressStatusButton();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Messages().empty());
    std::vector<BreakpointXMLData> written;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("out.xml"), written));
    ASSERT_LT(written.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < written.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, ".\\new\\f%05d.cpp", static_cast<int>(i));
        ASSERT_EQ(written[i].TextPosition.FileName, name);
    }
    EXPECT_EQ(LogTexts().back(), "built-in comparison: stopped after " + std::to_string(written.size()) + " pairs");
}

TEST_F(ComparisonModesTest, AFileThatCannotBeReadEndsTheBuiltInRunWithAMessage) {
    WriteTrees(4);
    WriteBytes("out.xml", "previous");
    HANDLE locked = CreateFileA(PathOf("new\\f2.cpp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("out.xml"));
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    ASSERT_TRUE(Generate());
    CloseHandle(locked);
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages()[0].rfind("ファイルを読み取れませんでした。\n修正前：" + PathOf("old\\f2.cpp"), 0), 0u)
        << Messages()[0];
    EXPECT_EQ(ReadAll("out.xml"), "previous");
    EXPECT_TRUE(IsWindowEnabled(Dialog().Item(IDC_MAIN_GENERATE)));
}

TEST_F(ComparisonModesTest, ClosingDuringABuiltInRunWritesNothingAndKeepsTheMode) {
    WriteTrees(2000);
    Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("out.xml"));
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    PressGenerate();
    // Once the comparing is under way (a close while the trees are read is another test's).
    ASSERT_TRUE(WhileRunMoves([&] { return Dialog().m_Run != nullptr && Dialog().m_Run->Comparing(); }));
    SendMessageA(Dialog().Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Dialog().m_Run, nullptr);
    EXPECT_FALSE(testing_support::FileExists(PathOf("out.xml")));
    // The settings were saved with the mode, and a new start shows it again.
    EXPECT_EQ(testing_support::ReadAll(m_Ini),
              std::string("0\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n1\n0\n0\n0\n") + kDefaultFilePatterns + "\n\n");
    OpenDialog();
    EXPECT_TRUE(Dialog().IsChecked(IDC_MAIN_BUILTIN_COMPARISON));
}

TEST_F(ComparisonModesTest, TheSwitchesGiveTheSameFileInBothModesAndTheResultLineCountsIt) {
    WriteModeTrees();
    struct Row {
        bool codeLinesOnly, onePerBlock, filter;
        const char* files;
        const char* exclude;
    } rows[] = {
        {true, false, false, "", ""},
        {false, true, true, "*.CPP;*.h", ""},
        {true, true, true, "*.cpp;*.cs;*.h", "*\\gone.*"},
    };
    std::string allOff;
    {
        Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("in.xml"), PathOf("off.xml"));
        ASSERT_TRUE(Generate());
        allOff = ReadAll("off.xml");
    }
    int row = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(row);
        std::string tag = std::to_string(row++);
        std::vector<std::string> written;
        for (bool builtIn : {false, true}) {
            std::string output = std::string(builtIn ? "builtin" : "external") + tag + ".xml";
            Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("in.xml"), PathOf(output));
            Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
            Dialog().SetChecked(IDC_MAIN_CODE_LINES_ONLY, r.codeLinesOnly);
            Dialog().SetChecked(IDC_MAIN_ONE_PER_BLOCK, r.onePerBlock);
            Dialog().SetChecked(IDC_MAIN_FILTER_FILES, r.filter);
            Dialog().SetItemText(IDC_MAIN_FILES, r.files);
            Dialog().SetItemText(IDC_MAIN_EXCLUDE, r.exclude);
            ASSERT_TRUE(Generate());
            EXPECT_TRUE(Messages().empty()) << Messages().front();
            written.push_back(ReadAll(output));
            std::vector<BreakpointXMLData> records;
            ASSERT_TRUE(ReadBreakpointXML(PathOf(output), records));
            std::size_t moved = 0;
            for (const BreakpointXMLData& record : records) moved += record.Labels.empty() ? 0 : 1;
            // New breakpoints carry no label here; the exported ones carry theirs.
            // Of the four input breakpoints, those not written were dropped.
            EXPECT_EQ(Dialog().ItemText(IDC_MAIN_RESULT),
                      "新規 " + std::to_string(records.size() - moved) + " 件・移動 " + std::to_string(moved) +
                          " 件のブレークポイントを書き込みました（入力：移動 " + std::to_string(moved) +
                          "・そのまま 0・削除行 0・破棄 " + std::to_string(4 - moved) + "）：" + PathOf(output));
        }
        EXPECT_EQ(written[0], written[1]);
        EXPECT_LT(written[0].size(), allOff.size());
        // The command line with the same switches writes the same file.
        std::vector<std::string> arguments = {"--before", PathOf("old"), "--after", PathOf("new"), "--output",
                                              PathOf("command" + tag + ".xml"), "--input", PathOf("in.xml"),
                                              "--sln", Folder(), "--whitespace", "ignore-all"};
        if (r.codeLinesOnly) arguments.push_back("--code-lines-only");
        if (r.onePerBlock) arguments.push_back("--one-per-block");
        if (r.filter) arguments.insert(arguments.end(), {"--files", r.files});
        if (*r.exclude) arguments.insert(arguments.end(), {"--exclude", r.exclude});
        testing_support::ProgramResult result = RunCommand(arguments);
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(ReadAll("command" + tag + ".xml"), written[0]);
    }
}

TEST_F(ComparisonModesTest, TheCodePageOptionLeavesOnlyRealChangesInEveryFrontEndAndMode) {
    // 表示 / x / ソース in code page 932, then in UTF-16 with a mark with the middle line changed.
    WriteBytes("old\\enc.cpp", "\x95\x5C\x8E\xA6\r\nx\r\n\x83\x5C\x81\x5B\x83\x58\r\n");
    WriteBytes("new\\enc.cpp", std::string("\xFF\xFE\x68\x88\x3A\x79\r\0\n\0y\0\r\0\n\0\xBD\x30\xFC\x30\xB9\x30\r\0\n\0", 26));
    std::vector<std::string> written;
    for (bool builtIn : {false, true}) {
        std::string output = builtIn ? "builtin.xml" : "external.xml";
        Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf(output));
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
        Dialog().SetChecked(IDC_MAIN_IGNORE_CODE_PAGE, true);
        ASSERT_TRUE(Generate());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        written.push_back(ReadAll(output));
    }
    EXPECT_EQ(written[0], written[1]);
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("builtin.xml"), records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].TextPosition.startLine, "1");
    for (const char* mode : {"builtin", "external"}) {
        std::string output = PathOf(std::string("command-") + mode + ".xml");
        testing_support::ProgramResult result =
            RunCommand({"--before", PathOf("old"), "--after", PathOf("new"), "--output", output, "--sln", Folder(),
                        "--whitespace", "ignore-all", "--ignore-code-page", "--comparer", mode});
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        EXPECT_EQ(testing_support::ReadAll(output), written[0]) << mode;
    }
    // Without the option the bytes count: every line of the UTF-16 file differs (its line ends
    // split it into more lines, too).
    Dialog().SetChecked(IDC_MAIN_IGNORE_CODE_PAGE, false);
    Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("off.xml"));
    ASSERT_TRUE(Generate());
    EXPECT_GE(WrittenBreakpoints("off.xml"), 3u);
}

// The code lines of a UTF-16 after file are found in the text the comparison saw, line for line:
// a byte 0x0A inside a character (上 is U+4E0A) starts no line, and a comment is a comment.
TEST_F(ComparisonModesTest, TheCodeLinesOfAUtf16FileAreItsOwnLinesInEveryFrontEndAndMode) {
    auto utf16 = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    // Code page 932: int a = 1; / // 上の行 / int b = 2;
    WriteBytes("old\\enc.cpp", "int a = 1;\r\n// \x8F\xE3\x82\xCC\x8D\x73\r\nint b = 2;\r\n");
    // Every line changed: code, a comment holding 上, code, a brace.
    WriteBytes("new\\enc.cpp", utf16(u"int a = 10;\r\n// \u4E0A\u3092\u898B\u308B\r\nint b = 20;\r\n{\r\n"));
    std::vector<std::string> written;
    for (bool builtIn : {false, true}) {
        std::string output = builtIn ? "builtin.xml" : "external.xml";
        Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf(output));
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
        Dialog().SetChecked(IDC_MAIN_IGNORE_CODE_PAGE, true);
        Dialog().SetChecked(IDC_MAIN_CODE_LINES_ONLY, true);
        ASSERT_TRUE(Generate());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        written.push_back(ReadAll(output));
    }
    for (const char* mode : {"builtin", "external"}) {
        std::string output = PathOf(std::string("command-") + mode + ".xml");
        testing_support::ProgramResult result =
            RunCommand({"--before", PathOf("old"), "--after", PathOf("new"), "--output", output, "--sln", Folder(),
                        "--whitespace", "ignore-all", "--ignore-code-page", "--code-lines-only", "--comparer", mode});
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        written.push_back(testing_support::ReadAll(output));
    }
    for (const std::string& file : written) {
        std::vector<BreakpointXMLData> records;
        ASSERT_TRUE(ParseBreakpointXML(file, records));
        std::vector<std::string> lines;
        for (const BreakpointXMLData& record : records) lines.push_back(record.TextPosition.startLine);
        EXPECT_EQ(lines, (std::vector<std::string>{"0", "2"}));
    }
}

// The built-in comparison reads the options once: none of them can be changed while it runs.
TEST_F(ComparisonModesTest, ABuiltInRunDisablesEveryOptionUntilItEnds) {
    WriteTrees(3);
    const int options[] = {IDC_MAIN_WHITESPACE,         IDC_MAIN_ALGORITHM,       IDC_MAIN_IGNORE_BLANK_LINES,
                           IDC_MAIN_IGNORE_CASE,        IDC_MAIN_IGNORE_EOL,      IDC_MAIN_IGNORE_CODE_PAGE,
                           IDC_MAIN_INDENT_HEURISTIC,   IDC_MAIN_IGNORE_COMMENTS, IDC_MAIN_BUILTIN_COMPARISON,
                           IDC_MAIN_CODE_LINES_ONLY,    IDC_MAIN_ONE_PER_BLOCK,   IDC_MAIN_FILTER_FILES};
    for (bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn ? "built-in" : "comparer program");
        Fill(PathOf("old"), PathOf("new"), Folder(), "", PathOf("out.xml"));
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
        PressGenerate();
        ASSERT_NE(Dialog().m_Run, nullptr);
        for (int id : options) {
            bool list = id == IDC_MAIN_WHITESPACE || id == IDC_MAIN_ALGORITHM;
            // The comparer program reads the lists as each pair is handed out, so they stay.
            EXPECT_EQ(IsWindowEnabled(Dialog().Item(id)) != FALSE, list && !builtIn) << id;
        }
        ASSERT_TRUE(WaitForIdle());
        for (int id : options) EXPECT_TRUE(IsWindowEnabled(Dialog().Item(id))) << id;
    }
}

// The follow mode gives the same file through the dialog in both modes and through the command line
// in both modes; without it, the file is the one it always was.
TEST_F(ComparisonModesTest, TheFollowModeGivesTheSameFileInEveryFrontEndAndMode) {
    WriteModeTrees();
    WriteBytes("old\\moved\\util.cpp", kBeforeCode);
    WriteBytes("new\\elsewhere\\util2.cpp", kAfterCode);
    // The exported breakpoints again, named by absolute paths under the before folder, and one of a
    // file outside the trees.
    WriteBytes("abs.xml", kHead + InputBlock(platform::AnsiToUtf8(PathOf("old\\src\\a.cpp")), 12, "1") +
                              InputBlock(platform::AnsiToUtf8(PathOf("old\\moved\\util.cpp")), 7, "1") +
                              InputBlock(platform::AnsiToUtf8(PathOf("OLD/表示/ソース.cs")), 9, "1") +
                              InputBlock("C:\\library\\lib.cpp", 3, "1") + kTail);
    std::vector<std::string> written;
    for (bool builtIn : {false, true}) {
        std::string output = builtIn ? "builtin.xml" : "external.xml";
        Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("abs.xml"), PathOf(output));
        Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, builtIn);
        Dialog().SetChecked(IDC_MAIN_FOLLOW, true);
        ASSERT_TRUE(Generate());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        written.push_back(ReadAll(output));
    }
    for (const char* mode : {"builtin", "external"}) {
        std::string output = PathOf(std::string("command-") + mode + ".xml");
        testing_support::ProgramResult result =
            RunCommand({"--before", PathOf("old"), "--after", PathOf("new"), "--output", output, "--sln", Folder(),
                        "--input", PathOf("abs.xml"), "--whitespace", "ignore-all", "--follow", "--comparer", mode});
        EXPECT_EQ(result.exitCode, 0u) << result.err;
        written.push_back(testing_support::ReadAll(output));
    }
    for (const std::string& file : written) EXPECT_EQ(file, written[0]);
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ParseBreakpointXML(written[0], records));
    std::vector<std::string> names;
    for (const BreakpointXMLData& record : records) {
        if (!record.Labels.empty()) names.push_back(record.TextPosition.FileName);
    }
    // Each of the four kept: three followed to their files, the library's as it was, at the end.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "C:\\library\\lib.cpp");
    EXPECT_NE(std::find(names.begin(), names.end(), ".\\new\\elsewhere\\util2.cpp"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), ".\\new\\src\\a.cpp"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u8".\\new\\表示\\ソース.cs"), names.end());
    // The log lists the rename.
    std::vector<std::string> log = LogTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "renamed: moved\\util.cpp -> elsewhere\\util2.cpp"), log.end());
}

// The dialog's result line and the command line's summary count one follow run alike: breakpoints
// written as they were (a library's) or kept where their deleted line stood are neither new nor
// moved in either.
TEST_F(ComparisonModesTest, BothFrontEndsCountAFollowRunInTheSameWords) {
    WriteModeTrees();
    WriteBytes("abs.xml", kHead + InputBlock(platform::AnsiToUtf8(PathOf("old\\src\\a.cpp")), 12, "1") +
                              InputBlock(platform::AnsiToUtf8(PathOf("old\\src\\a.cpp")), 2, "1") +
                              InputBlock(platform::AnsiToUtf8(PathOf("old\\src\\a.cpp")), 0, "1") +
                              InputBlock("C:\\library\\lib.cpp", 3, "1") +
                              InputBlock("C:\\library\\lib.cpp", 4, "1") + kTail);
    Fill(PathOf("old"), PathOf("new"), Folder(), PathOf("abs.xml"), PathOf("dialog.xml"));
    Dialog().SetChecked(IDC_MAIN_BUILTIN_COMPARISON, true);
    Dialog().SetChecked(IDC_MAIN_FOLLOW, true);
    ASSERT_TRUE(Generate());
    ASSERT_TRUE(Messages().empty()) << Messages().front();
    // The six counts in the order the line gives them; the line is checked against its format by the
    // switch test above.
    const std::string line = Dialog().ItemText(IDC_MAIN_RESULT);
    ASSERT_EQ(line.rfind("新規 ", 0), 0u) << line;
    int dialog[6] = {};
    std::size_t at = 0;
    for (int& count : dialog) {
        at = line.find_first_of("0123456789", at);
        ASSERT_NE(at, std::string::npos) << line;
        std::size_t end = line.find_first_not_of("0123456789", at);
        count = std::stoi(line.substr(at, end - at));
        at = end;
    }

    testing_support::ProgramResult result =
        RunCommand({"--before", PathOf("old"), "--after", PathOf("new"), "--output", PathOf("command.xml"), "--sln",
                    Folder(), "--input", PathOf("abs.xml"), "--whitespace", "ignore-all", "--follow"});
    ASSERT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(ReadAll("command.xml"), ReadAll("dialog.xml"));
    int command[6] = {};
    std::size_t inputsAt = result.err.find("HitmapperCmd: input breakpoints: ");
    std::size_t summaryAt = result.err.find(" breakpoints (", inputsAt);
    ASSERT_NE(inputsAt, std::string::npos) << result.err;
    ASSERT_NE(summaryAt, std::string::npos) << result.err;
    ASSERT_EQ(std::sscanf(result.err.c_str() + inputsAt,
                          "HitmapperCmd: input breakpoints: %d moved, %d kept unchanged, %d on deleted lines, %d dropped",
                          &command[2], &command[3], &command[4], &command[5]),
              4);
    ASSERT_EQ(std::sscanf(result.err.c_str() + summaryAt, " breakpoints (%d new, %d moved)", &command[0], &command[1]),
              2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog[i], command[i]) << "count " << i;
    // The library's two are kept as they were, the changed comment's one where it stood, and the
    // written file holds every breakpoint counted.
    EXPECT_EQ(dialog[3], 2);
    EXPECT_EQ(dialog[4], 1);
    EXPECT_EQ(dialog[1], dialog[2]);
    std::vector<BreakpointXMLData> records;
    ASSERT_TRUE(ReadBreakpointXML(PathOf("dialog.xml"), records));
    EXPECT_EQ(static_cast<int>(records.size()), dialog[0] + dialog[1] + dialog[3] + dialog[4]);
}
