/*
 * Feeds logs of Hitmapper messages to a HitCounter and checks the HitCounts it returns: hits by
 * tracepoint number, numbers beyond the highest, messages of other runs, and for each log its
 * encoding, message count and cut end. A counter is built for one run id and one highest number;
 * it then takes BeginLog, the bytes and EndLog, and its counts are read last. Where one log is
 * enough, CountPieces does this with the bytes cut into pieces of a given size, since the result
 * must not depend on where a piece ends. The saved fixtures share one set of expected counts,
 * while rows written by hand cover character boundaries, cut ends and the passage from one log to
 * the next.
 */
#include "report/hit_counter.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_data.h"

namespace report {
namespace {

// What the saved Debug pane of the fixtures holds, read plainly: run 1f3a9c02 hit #1 three times
// (a fourth #1 is on the cut last line), #3 three times and #4 once; #7 and #12 name no tracepoint
// of the fixtures' breakpoint files (highest 8); 0badf00d is another run.
struct Fixture {
    // Serves both as the name to read the test data by and, where several logs are counted
    // together, as the log's name.
    const char* file;
    // What the counter has to find out from the bytes alone; no test passes it in.
    LogEncoding encoding;
};
// One text in five encodings, which is why one set of expected counts fits them all.
// KeepsEachLogApartAndAddsTheirHits has the number five written into its expectations, so another
// fixture here means changing them too.
const Fixture kFixtures[] = {
    {"debug_pane_utf8.txt", LogEncoding::kUtf8},       {"debug_pane_utf8_bom.txt", LogEncoding::kUtf8Bom},
    {"debug_pane_utf16le.txt", LogEncoding::kUtf16Le}, {"debug_pane_utf16be.txt", LogEncoding::kUtf16Be},
    {"debug_pane_cp932.txt", LogEncoding::kCp932},
};
// Indexed by tracepoint number, #0 to #8. #7 is counted although no breakpoint file names it,
// because the counter knows only the highest number. The entries add up to 8, and #12, which has
// no entry, makes the ninth message.
const std::vector<std::uint64_t> kFixtureHits = {0, 3, 0, 3, 1, 0, 0, 1, 0};

// A failed ASSERT in here returns from this helper only, not from the test that called it, so a
// caller that loops has to look at HasFailure itself.
void ExpectFixtureCounts(const HitCounts& counts, LogEncoding encoding) {
    EXPECT_EQ(counts.hits, kFixtureHits);
    // #12 lies above the highest number, 8.
    EXPECT_EQ(counts.beyond, 1u);
    ASSERT_EQ(counts.foreignRuns.size(), 1u);
    EXPECT_EQ(counts.foreignRuns[0].runId, "0badf00d");
    EXPECT_EQ(counts.foreignRuns[0].messages, 2u);
    EXPECT_EQ(counts.moreForeignMessages, 0u);
    ASSERT_EQ(counts.logs.size(), 1u);
    const LogResult& log = counts.logs[0];
    EXPECT_EQ(log.encoding, encoding);
    // The 8 hits and the one message beyond; the 2 foreign messages are counted apart.
    EXPECT_EQ(log.messages, 9u);
    EXPECT_EQ(log.foreign, 2u);
    EXPECT_TRUE(log.cut);
    // This message adds no hit: with the log ending right after the 1, the number might have been
    // #12.
    EXPECT_EQ(log.cutMessage, "Hitmapper 1f3a9c02#1");
}

// Counts a single log with a fresh counter and returns a copy of the counts, which outlives the
// local counter. The last piece is shorter when the size does not divide evenly. A piece of 0
// would never advance through a log that has bytes; an empty log gets BeginLog and EndLog with no
// Feed between them.
HitCounts CountPieces(const std::string& bytes, std::size_t piece, std::uint32_t highest = 8) {
    HitCounter counter("1f3a9c02", highest);
    counter.BeginLog("log");
    for (std::size_t at = 0; at < bytes.size(); at += piece) counter.Feed(std::string_view(bytes).substr(at, piece));
    counter.EndLog();
    return counter.Counts();
}

// Going through every size from one byte to the whole log puts a piece's end at every position, so
// inside byte-order marks, characters, run ids and numbers alike.
TEST(HitCounter, CountsTheFixtureInEveryEncodingAndEveryPieceSize) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(fixture.file);
        const std::string bytes = testing_support::ReadTestData(fixture.file);
        // With no bytes the loop below would run zero times and the test would pass without having
        // checked anything.
        ASSERT_FALSE(bytes.empty());
        for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            ExpectFixtureCounts(CountPieces(bytes, piece), fixture.encoding);
            // Stops at the first bad size; otherwise one mistake would be reported again for
            // nearly every size of every fixture.
            if (HasFailure()) return;
        }
    }
}

// Covers the other way in: the caller writes straight into the buffer that Space returns, and
// Commit says how many bytes arrived. The outcome has to equal that of Feed.
TEST(HitCounter, ReadsSpaceAndCommitLikeFeed) {
    const std::string bytes = testing_support::ReadTestData("debug_pane_utf16le.txt");
    HitCounter counter("1f3a9c02", 8);
    counter.BeginLog("log");
    // Seven is odd, so commits keep ending in the middle of a two-byte UTF-16 unit.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        std::size_t size = std::min<std::size_t>(7, bytes.size() - at);
        // Room for more than is put there, as a file read that comes back short.
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + size), counter.Space(64));
        // Just the committed bytes belong to the log; the rest of the 64 asked for was never
        // written.
        counter.Commit(size);
    }
    counter.EndLog();
    ExpectFixtureCounts(counter.Counts(), LogEncoding::kUtf16Le);
}

// One counter reads all five fixtures. Hits, numbers beyond and foreign runs add up over the logs,
// while name, encoding, message count and cut end stay with each log.
TEST(HitCounter, KeepsEachLogApartAndAddsTheirHits) {
    HitCounter counter("1f3a9c02", 8);
    for (const Fixture& fixture : kFixtures) {
        counter.BeginLog(fixture.file);  // ends the log before
        counter.Feed(testing_support::ReadTestData(fixture.file));
    }
    counter.EndLog();
    const HitCounts& counts = counter.Counts();
    // Each fixture holds the same messages, so 3 hits of #1 become 15.
    std::vector<std::uint64_t> fiveTimes;
    for (std::uint64_t hits : kFixtureHits) fiveTimes.push_back(hits * 5);
    EXPECT_EQ(counts.hits, fiveTimes);
    EXPECT_EQ(counts.beyond, 5u);
    // The same foreign run in five logs stays one entry, with 5 times 2 messages.
    ASSERT_EQ(counts.foreignRuns.size(), 1u);
    EXPECT_EQ(counts.foreignRuns[0].messages, 10u);
    ASSERT_EQ(counts.logs.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(kFixtures[i].file);
        EXPECT_EQ(counts.logs[i].name, kFixtures[i].file);
        EXPECT_EQ(counts.logs[i].encoding, kFixtures[i].encoding);
        EXPECT_EQ(counts.logs[i].messages, 9u);
        EXPECT_TRUE(counts.logs[i].cut);
    }
}

// Gives the text as UTF-16 bytes with a byte-order mark in front. H, unit 0048, becomes 48 00 in
// little-endian order and 00 48 in big-endian order.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        // Split by value, not by memory layout, so the bytes come out the same on any machine.
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A message counts only if its H is a character of its own. In two-byte encodings the byte 48 can
// also be half of another character, and a plain search through the bytes would find messages that
// the text does not contain.
TEST(HitCounter, NeverMatchesAcrossACharacter) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<std::uint64_t> hits;  // #0 to #2
        LogEncoding encoding;
    };
    // The UTF-8 rows differ only in their end. Whole, あ is one character and the H after it starts
    // a message; with E3 81 left at the end the log is no longer UTF-8, so E3 81 pairs up, 82
    // takes the H and the hit is gone. Even the last bytes can thus change how earlier ones count.
    // The literal after \x82 is split because the escape would otherwise swallow the 2 as a hex
    // digit.
    const Row rows[] = {
        // ォ is 83 48: its second byte is the H.
        {"code page 932: an H that is a second byte",
         "x\x83Hitmapper 1f3a9c02#1\r\n\x82\xA0\r\n",
         {0, 0, 0},
         LogEncoding::kCp932},
        // Three lead bytes before the H: 83 83 pair up, the third takes the H.
        {"code page 932: an odd run of lead bytes",
         "\x83\x83\x83Hitmapper 1f3a9c02#1\r\n",
         {0, 0, 0},
         LogEncoding::kCp932},
        {"code page 932: an even run of lead bytes",
         "\x83\x83\x83\x83Hitmapper 1f3a9c02#1\r\n",
         {0, 1, 0},
         LogEncoding::kCp932},
        {"code page 932: a lead byte ends the number",
         "Hitmapper 1f3a9c02#1\x82"
         "2\r\n",
         {0, 1, 0},
         LogEncoding::kCp932},
        // The same H read as UTF-8 (あ is E3 81 82): a whole character stands before it.
        {"UTF-8 that read as code page 932 would hide the H",
         " \xE3\x81\x82Hitmapper 1f3a9c02#2\r\n",
         {0, 0, 1},
         LogEncoding::kUtf8},
        {"UTF-8 cut inside a character is code page 932",
         " \xE3\x81\x82Hitmapper 1f3a9c02#2\r\n\xE3\x81",
         {0, 0, 0},
         LogEncoding::kCp932},
        // Units 48xx 6900 7400 ... hold the message's bytes one byte off their pairs.
        {"UTF-16: bytes of a message across units",
         Utf16(u"\x4878\x6900\x7400\x6D00\x6100\x7000\x7000\x6500\x7200\x2000\x3100\x6600\x3300\x6100\x3900\x6300"
               u"\x3000\x3200\x2300\x3100\x0D00\x0A00",
               false),
         {0, 0, 0},
         LogEncoding::kUtf16Le},
        {"UTF-16: a character past ASCII ends the number",
         Utf16(u"Hitmapper 1f3a9c02#2\x8868\r\n", true),
         {0, 0, 1},
         LogEncoding::kUtf16Be},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One byte at a time parts every two-byte character, 2 and 3 move the cuts around, and the
        // full size gives the log in one go.
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, row.bytes.size()}) {
            SCOPED_TRACE(piece);
            HitCounts counts = CountPieces(row.bytes, piece, 2);
            EXPECT_EQ(counts.hits, row.hits);
            EXPECT_EQ(counts.logs[0].encoding, row.encoding);
        }
    }
}

// The last line has no line end when the log is cut. Its message still counts if something follows
// the number; if the number touches the end, it is reported as cutMessage and not counted.
TEST(HitCounter, ACutLastLineLosesOnlyANumberThatRunsIntoTheCut) {
    struct Row {
        const char* name;
        std::string bytes;
        std::uint64_t hits;  // of #1
        bool cut;
        // Empty unless the log stops directly after a number.
        const char* cutMessage;
    };
    // In the last row a single byte is left after a complete line. Half a UTF-16 unit is no
    // character, so it starts no new line and the log is not cut.
    const Row rows[] = {
        {"a whole last line", "Hitmapper 1f3a9c02#1\r\n", 1, false, ""},
        {"a last line ended by a lone CR", "Hitmapper 1f3a9c02#1\r", 1, false, ""},
        {"a number that may have lost digits", "Hitmapper 1f3a9c02#1\r\nHitmapper 1f3a9c02#1", 1, true,
         "Hitmapper 1f3a9c02#1"},
        // Another byte after the number: it has ended, however the line goes on.
        {"a message ended before the cut", "Hitmapper 1f3a9c02#1 and", 1, true, ""},
        {"cut inside the run", "Hitmapper 1f3a9c02#1\nHitmapper 1f3a", 1, true, ""},
        {"cut inside a noise line", "Hitmapper 1f3a9c02#1\nThe thread 0x3080 has", 1, true, ""},
        {"an empty log", "", 0, false, ""},
        {"only a byte-order mark", "\xEF\xBB\xBF", 0, false, ""},
        {"a UTF-16 log cut inside a unit", Utf16(u"Hitmapper 1f3a9c02#1\r\n", false) + "H", 1, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One more than the size always takes the log in one Feed and keeps the piece above zero
        // for the empty log.
        for (std::size_t piece : {std::size_t{1}, std::size_t{5}, row.bytes.size() + 1}) {
            HitCounts counts = CountPieces(row.bytes, piece, 1);
            EXPECT_EQ(counts.hits[1], row.hits);
            EXPECT_EQ(counts.logs[0].cut, row.cut);
            EXPECT_EQ(counts.logs[0].cutMessage, row.cutMessage);
        }
    }
}

// The other ids differ from the run's own in the first, the last and a middle digit, so a
// comparison that skips either end or stops early would show.
TEST(HitCounter, ARunThatDiffersInAnyDigitIsAnother) {
    std::string log;
    // The run's own id stands last, so that the first three line up by index with foreignRuns,
    // which keeps the order of first appearance.
    const char* runs[] = {"0f3a9c02", "1f3a9c03", "1f3a9d02", "1f3a9c02"};
    for (const char* run : runs) log += "Hitmapper " + std::string(run) + "#1\r\n";
    HitCounts counts = CountPieces(log, log.size(), 1);
    EXPECT_EQ(counts.hits[1], 1u);
    ASSERT_EQ(counts.foreignRuns.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(counts.foreignRuns[i].runId, runs[i]);
        EXPECT_EQ(counts.foreignRuns[i].messages, 1u);
    }
}

// The first kMostForeignRuns ids met keep an entry each; messages of ids that come later go into
// one common sum.
TEST(HitCounter, NamesManyOtherRunsUpToALimitAndCountsTheRestTogether) {
    std::string log;
    const std::size_t runs = HitCounter::kMostForeignRuns + 6;
    for (std::size_t run = 0; run < runs; ++run) {
        // Eight hex digits and the terminating null; run 10 becomes 0000000a.
        char id[9];
        std::snprintf(id, sizeof id, "%08zx", run);
        // Gives the runs 1, 2, 3, 1, 2, 3 and so on messages, so a count credited to the wrong run
        // is noticed.
        for (std::size_t time = 0; time <= run % 3; ++time) log += "Hitmapper " + std::string(id) + "#1\r\n";
    }
    // A message line is 22 bytes long and 13 shares no factor with it, so the cuts move through
    // the positions in the line.
    HitCounts counts = CountPieces(log, 13, 1);
    ASSERT_EQ(counts.foreignRuns.size(), HitCounter::kMostForeignRuns);
    std::uint64_t named = 0;
    for (std::size_t run = 0; run < HitCounter::kMostForeignRuns; ++run) {
        char id[9];
        std::snprintf(id, sizeof id, "%08zx", run);
        EXPECT_EQ(counts.foreignRuns[run].runId, id);
        EXPECT_EQ(counts.foreignRuns[run].messages, run % 3 + 1);
        named += run % 3 + 1;
    }
    std::uint64_t rest = 0;
    // Six runs in a row hold each remainder of 3 twice, so this comes to 12 whatever the limit is.
    for (std::size_t run = HitCounter::kMostForeignRuns; run < runs; ++run) rest += run % 3 + 1;
    EXPECT_EQ(counts.moreForeignMessages, rest);
    // The log's own foreign count makes no difference between named runs and the rest.
    EXPECT_EQ(counts.logs[0].foreign, named + rest);
    EXPECT_EQ(counts.hits[1], 0u);
}

}  // namespace
}  // namespace report

namespace report {
namespace {

TEST(HitCounter, ACharacterPastAsciiRightAfterAMessageIsNeitherDigitNorMessage) {
    // Each character's low byte is an ASCII digit or H: only a whole unit below 0x80 is ASCII.
    struct Row {
        const char* name;
        std::u16string text;
        // The expected numbers go up to 12 for a reason: if the low byte of \x3032, a 2, were
        // taken as a digit, #1 would turn into #12 and show up in the last entry.
        std::vector<std::uint64_t> hits;  // #0 to #12
    };
    const Row rows[] = {
        {"a character whose low byte is a digit ends the number",
         u"Hitmapper 1f3a9c02#1\x3032\r\n",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a character whose high byte is a digit ends the number",
         u"Hitmapper 1f3a9c02#1\x3230\r\n",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a character whose low byte is H starts no message",
         u"\x0148itmapper 1f3a9c02#2\r\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a character whose high byte is H starts no message",
         u"\x4800itmapper 1f3a9c02#2\r\n",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The byte order decides whether the misleading byte comes first or second, so each row is
        // tried both ways.
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
            const std::string bytes = Utf16(row.text, bigEndian);
            for (std::size_t piece : {std::size_t{1}, std::size_t{3}, bytes.size()}) {
                SCOPED_TRACE(piece);
                HitCounts counts = CountPieces(bytes, piece, 12);
                EXPECT_EQ(counts.hits, row.hits);
                EXPECT_EQ(counts.beyond, 0u);
            }
        }
    }
}

// What the counter learned about one log's encoding must not leak into the next, in either
// direction, nor may a foreign run that turned out to be hidden leave a count behind.
TEST(HitCounter, EachLogIsReadAfreshWhateverTheLogBeforeIt) {
    // あ is E3 81 82: read as code page 932, E3 81 is a character and 82 takes the H.
    const std::string utf8HiddenFromCp932 = " \xE3\x81\x82Hitmapper 1f3a9c02#2\r\n";
    const std::string cp932 = "\x83\x5C\r\n";  // ソ: not UTF-8
    // 0badf00d only where code page 932 hides it, then 00c0ffee in plain sight.
    const std::string otherRunInCp932 = "x\x83Hitmapper 0badf00d#1\r\nHitmapper 00c0ffee#1\r\n\x82\xA0\r\n";
    const std::string otherRunInUtf8 = "Hitmapper 0badf00d#1\r\nHitmapper 0badf00d#1\r\n";
    struct Row {
        const char* name;
        std::vector<std::string> logs;
        std::uint64_t hitsOfTwo;
        std::vector<LogEncoding> encodings;
        std::vector<ForeignRun> foreignRuns;
    };
    // Where code page 932 follows UTF-8, substr(4) drops the blank and the three bytes of あ, and
    // the 83 put in front takes the H, so only the first log's #2 counts. In the foreign rows a
    // run enters the list when one of its messages really counts: 00c0ffee comes first in the one
    // row because the earlier 0badf00d was hidden there.
    const Row rows[] = {
        {"UTF-8 after code page 932", {cp932, utf8HiddenFromCp932}, 1, {LogEncoding::kCp932, LogEncoding::kUtf8}, {}},
        {"UTF-8 after a log cut inside a character",
         {"\xE3\x81", utf8HiddenFromCp932},
         1,
         {LogEncoding::kCp932, LogEncoding::kUtf8},
         {}},
        {"UTF-8 after UTF-16",
         {Utf16(u"a\r\n", false), utf8HiddenFromCp932},
         1,
         {LogEncoding::kUtf16Le, LogEncoding::kUtf8},
         {}},
        {"code page 932 after UTF-8",
         {utf8HiddenFromCp932, "\x83" + utf8HiddenFromCp932.substr(4)},
         1,
         {LogEncoding::kUtf8, LogEncoding::kCp932},
         {}},
        {"another run hidden in code page 932, then seen",
         {otherRunInCp932, otherRunInUtf8},
         0,
         {LogEncoding::kCp932, LogEncoding::kUtf8},
         {{"00c0ffee", 1}, {"0badf00d", 2}}},
        {"another run seen, then hidden in code page 932",
         {otherRunInUtf8, otherRunInCp932, otherRunInUtf8},
         0,
         {LogEncoding::kUtf8, LogEncoding::kCp932, LogEncoding::kUtf8},
         {{"0badf00d", 4}, {"00c0ffee", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 64 is more than the longest log here has, so it hands over each log whole.
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
            SCOPED_TRACE(piece);
            HitCounter counter("1f3a9c02", 2);
            for (const std::string& log : row.logs) {
                counter.BeginLog("log");
                // The piece is a temporary string, gone once Feed returns, so the counter can rely
                // on the bytes only during the call.
                for (std::size_t at = 0; at < log.size(); at += piece) counter.Feed(log.substr(at, piece));
            }
            counter.EndLog();
            const HitCounts& counts = counter.Counts();
            EXPECT_EQ(counts.hits[2], row.hitsOfTwo);
            ASSERT_EQ(counts.logs.size(), row.encodings.size());
            for (std::size_t i = 0; i < row.encodings.size(); ++i) EXPECT_EQ(counts.logs[i].encoding, row.encodings[i]);
            ASSERT_EQ(counts.foreignRuns.size(), row.foreignRuns.size());
            for (std::size_t i = 0; i < row.foreignRuns.size(); ++i) {
                EXPECT_EQ(counts.foreignRuns[i].runId, row.foreignRuns[i].runId);
                EXPECT_EQ(counts.foreignRuns[i].messages, row.foreignRuns[i].messages);
            }
            EXPECT_EQ(counts.moreForeignMessages, 0u);
        }
    }
}

// The counterpart to the rows with the run's own messages: a foreign message that one reading
// hides and the other shows must be credited once the log proves to be UTF-8.
TEST(HitCounter, InUtf8AnotherRunsMessageAfterAMultiByteCharacterIsThatRuns) {
    // The H after あ would be a second byte in code page 932, so the log's encoding decides it.
    struct Row {
        const char* name;
        std::string log;
        std::uint64_t hitsOfOne;
        // Messages of the run itself; foreign ones are not included.
        std::uint64_t messages;
        std::vector<ForeignRun> foreignRuns;
    };
    const Row rows[] = {
        {"the only run", " \xE3\x81\x82Hitmapper 0badf00d#1\r\n", 0, 0, {{"0badf00d", 1}}},
        {"after the run's own",
         "Hitmapper 1f3a9c02#1\r\n\xE3\x81\x82Hitmapper 0badf00d#1\r\n",
         1,
         1,
         {{"0badf00d", 1}}},
        {"the second of two other runs",
         "Hitmapper 0badf00d#1\r\n\xE3\x81\x82Hitmapper 00c0ffee#1\r\n\xE3\x81\x82Hitmapper 1f3a9c02#1\r\n",
         1,
         1,
         {{"0badf00d", 1}, {"00c0ffee", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // In the first row a piece of 5 ends right after the H: the blank, three bytes of あ and
        // the H.
        HitCounts counts = CountPieces(row.log, 5, 1);
        EXPECT_EQ(counts.hits[1], row.hitsOfOne);
        EXPECT_EQ(counts.logs[0].messages, row.messages);
        EXPECT_EQ(counts.logs[0].encoding, LogEncoding::kUtf8);
        ASSERT_EQ(counts.foreignRuns.size(), row.foreignRuns.size());
        for (std::size_t i = 0; i < row.foreignRuns.size(); ++i) {
            EXPECT_EQ(counts.foreignRuns[i].runId, row.foreignRuns[i].runId);
            EXPECT_EQ(counts.foreignRuns[i].messages, row.foreignRuns[i].messages);
        }
    }
}

}  // namespace
}  // namespace report
