/*
 * Feeds hand-built pair records to the three run observers and checks what they gather: the
 * collector's breakpoints, the tally's counts and the list of renames. Small builders make a plain
 * breakpoint and a pair record, and a reader takes the tracepoint message back out of a record. No
 * comparison is run, so each expected number can be worked out from the values in the test.
 */
#include "run/run_outputs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Starts as a plain breakpoint, tracepoint off and break on, so that a conversion shows in both
// flags. The label has no part in the collecting; it only lets a test recognise the record
// afterwards.
BreakpointXMLData At(std::int32_t start, std::int32_t end, const char* labels) {
    BreakpointXMLData data;
    data.Version = "15";
    data.TextPosition.FileName = ".\\a.cpp";
    data.TextPosition.startLine = std::to_string(start);
    data.TextPosition.EndLine = std::to_string(end);
    data.DataCount = "4";
    data.IsTracepointActive = "0";
    data.IsBreakWhenHit = "1";
    data.Labels = labels;
    return data;
}

// The message of a record's <TracepointText>, read plainly; "" when it has none.
std::string MessageOf(const BreakpointXMLData& record) {
    const std::string open = "<TracepointText>", close = "</TracepointText>";
    for (const KeptElement& kept : record.Kept) {
        std::string text(kept.text.View());
        // The tags are 16 and 17 characters long, so a text under 33 is passed over before the
        // subtraction below could wrap round. Only the opening tag is compared; the closing one is
        // cut off by its length.
        if (text.compare(0, open.size(), open) == 0 && text.size() >= open.size() + close.size()) {
            return text.substr(open.size(), text.size() - open.size() - close.size());
        }
    }
    return "";
}

PairRecord Pair(PairRecord::Outcome outcome, std::vector<BreakpointXMLData> breakpoints,
                std::vector<std::uint8_t> newFlags, std::vector<DiffInfo> afterRanges) {
    PairRecord record;
    record.outcome = outcome;
    record.breakpoints = std::move(breakpoints);
    record.newFlags = std::move(newFlags);
    record.ranges.after = afterRanges;
    // One before range for each after range, each ending before it starts and so holding no line,
    // as if every block were purely added.
    record.ranges.before = std::vector<DiffInfo>(afterRanges.size(), DiffInfo{0, -1});
    return record;
}

TEST(BreakpointCollector, NumbersTheNewBreakpointsByTheirPlaceAndLeavesTheUsersPlain) {
    struct Expected {
        const char* labels;
        const char* message;  // "" for a plain breakpoint
        const char* endOnePerBlock;
        const char* endPerLine;
    };
    const Expected expected[] = {
        {"new", "Hitmapper 1f3a9c02#1", "3", "2"},  // block 2-3
        {"moved", "", "5", "5"},                    // an input breakpoint, moved
        {"new", "Hitmapper 1f3a9c02#3", "9", "7"},  // block 7-9, not the first block
        {"new", "Hitmapper 1f3a9c02#4", "4", "0"},  // the next pair's block 0-4
        {"moved", "", "6", "6"},                    // inside a block, still the user's
        {"unchanged", "", "8", "8"},                // kept as it was at the end
    };
    // The numbering must be the same in both modes; only the end lines of the new breakpoints may
    // differ.
    for (bool onePerBlock : {true, false}) {
        SCOPED_TRACE(onePerBlock ? "one per block" : "one per line");
        BreakpointCollector collector;
        collector.TraceAs("1f3a9c02", onePerBlock);
        collector.OnPairDone(Pair(PairRecord::Outcome::kCompared, {At(2, 2, "new"), At(5, 5, "moved"), At(7, 7, "new")},
                                  {1, 0, 1}, {{2, 3}, {7, 9}}));
        // A pair left out by a pattern gives nothing, and takes no number.
        collector.OnPairDone(Pair(PairRecord::Outcome::kLeftOut, {At(1, 1, "left out")}, {1}, {{0, 4}}));
        collector.OnPairDone(
            Pair(PairRecord::Outcome::kCompared, {At(0, 0, "new"), At(6, 6, "moved")}, {1, 0}, {{0, 4}, {6, 6}}));
        // The kind keeps its default. The last expected row is met only if that default counts as
        // finished or stopped, since the collector ignores the kept breakpoints of other endings.
        RunEnd end;
        end.keptUnchanged = {At(8, 8, "unchanged")};
        collector.OnRunEnded(end);

        const std::vector<BreakpointXMLData>& records = collector.Breakpoints();
        // Stops the test on a wrong count, so that the loop cannot read past the end of the
        // expected table.
        ASSERT_EQ(records.size(), std::size(expected));
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].Labels, expected[i].labels);
            EXPECT_EQ(MessageOf(records[i]), expected[i].message);
            // The first character of the message tells the cases apart: it is the terminating zero
            // for a plain breakpoint.
            EXPECT_EQ(records[i].IsTracepointActive, *expected[i].message ? "1" : "0");
            EXPECT_EQ(records[i].IsBreakWhenHit, *expected[i].message ? "0" : "1");
            EXPECT_EQ(records[i].TextPosition.EndLine,
                      onePerBlock ? expected[i].endOnePerBlock : expected[i].endPerLine);
        }
    }
}

TEST(BreakpointCollector, WithoutATraceRunEveryBreakpointStaysABreakpoint) {
    BreakpointCollector collector;
    collector.OnPairDone(Pair(PairRecord::Outcome::kCompared, {At(2, 2, "new"), At(5, 5, "moved")}, {1, 0}, {{2, 3}}));
    collector.OnRunEnded(RunEnd());
    ASSERT_EQ(collector.Breakpoints().size(), 2u);
    for (const BreakpointXMLData& record : collector.Breakpoints()) {
        EXPECT_EQ(MessageOf(record), "");
        EXPECT_EQ(record.TextPosition.EndLine, record.TextPosition.startLine);
    }
}

// The counts of the summary and the result line: of the applied pairs only; an input breakpoint
// kept where its deleted lines stood (follow mode) is no moved one.
TEST(RunTally, CountsAppliedPairsAndBreakpointsKeptOnDeletedLinesAsNotMoved) {
    // The gone breakpoints are a part of the moved ones, not an addition to them. The rows that
    // must not count carry large numbers, so that a single one slipping in would upset the totals.
    struct Row {
        const char* name;
        PairRecord::Outcome outcome;
        bool differs;
        std::int32_t newBreakpoints, moved, gone;
    } rows[] = {
        {"compared, two new, three moved of which one kept on deleted lines", PairRecord::Outcome::kCompared, true, 2,
         3, 1},
        {"the same bytes, one moved", PairRecord::Outcome::kSameBytes, false, 0, 1, 0},
        {"compared, no difference the options see", PairRecord::Outcome::kCompared, false, 0, 0, 0},
        {"compared, every moved one kept on deleted lines", PairRecord::Outcome::kCompared, true, 1, 2, 2},
        {"left out: not counted", PairRecord::Outcome::kLeftOut, true, 5, 5, 1},
        {"failed: not counted", PairRecord::Outcome::kFailed, true, 5, 5, 1},
        {"given up: not counted", PairRecord::Outcome::kGivenUp, true, 5, 5, 1},
    };
    RunTally tally;
    for (const Row& row : rows) {
        // A pair differs when it has a block, so one range of a single line is enough.
        PairRecord record =
            Pair(row.outcome, {}, {}, row.differs ? std::vector<DiffInfo>{{0, 0}} : std::vector<DiffInfo>{});
        record.newBreakpoints = row.newBreakpoints;
        record.movedBreakpoints = row.moved;
        record.goneBreakpoints = row.gone;
        tally.OnPairDone(record);
    }
    // The three compared rows and the one with the same bytes.
    EXPECT_EQ(tally.pairsApplied, 4);
    EXPECT_EQ(tally.differingPairs, 2);
    EXPECT_EQ(tally.newBreakpoints, 3);
    // The first row gives 3 - 1 = 2 and the second 1; the fourth gives 2 - 2 = 0, as all its moved
    // breakpoints stayed on deleted lines.
    EXPECT_EQ(tally.movedBreakpoints, (3 - 1) + 1);
}

// Only a file of the before tree paired with a file of another name or folder is a rename: a file
// added, one deleted, one left where it was are not.
TEST(RenameList, ListsOnlyFilesPairedWithAnotherNameOrFolder) {
    // An empty path stands for the side on which the file does not exist. Paths that differ only
    // in letter case count as a rename, although Windows would take them for the same file.
    struct Row {
        const char* name;
        const char* beforePath;
        const char* afterPath;
        bool renamed;
    } rows[] = {
        {"renamed", "a.cpp", "b.cpp", true},
        {"added", "", "c.cpp", false},
        {"deleted", "d.cpp", "", false},
        {"in place", "e.cpp", "e.cpp", false},
        {"moved to another folder", "src\\f.cpp", "lib\\f.cpp", true},
        {"another letter case", "g.cpp", "G.cpp", true},
    };
    RenameList renames;
    std::vector<std::pair<std::string, std::string>> told, expected;
    renames.onRename = [&told](const std::string& before, const std::string& after) {
        told.emplace_back(before, after);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PairRecord record;
        record.beforePath = row.beforePath;
        record.afterPath = row.afterPath;
        // Checks the record's own answer first, so that a failure shows whether the record or the
        // list is at fault.
        EXPECT_EQ(record.Renamed(), row.renamed);
        renames.OnPairDone(record);
        if (row.renamed) expected.emplace_back(row.beforePath, row.afterPath);
    }
    EXPECT_EQ(renames.renames, expected);
    // The callback must be told of the same three pairs, in the same order, as the list holds.
    EXPECT_EQ(told, expected);
}

}  // namespace
