/*
 * Drives BreakpointTable against an in-memory process, so that arming, stepping and counting can
 * be checked without a live debuggee. A test plays the debug events by hand: first a breakpoint
 * stop, then the single step, fault or thread exit that ends the step, since the table records a
 * step only at a stop. What the table did is read back from the fake's bytes, instruction
 * pointers, trap flags and list of threads let run, and from the hit counts it shares with the
 * table.
 */
#include "collect/breakpoint_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace collect {
namespace {

// A process reduced to its code bytes, its threads' instruction pointers and trap flags, and which
// threads may run.
class FakeProcess : public Target {
  public:
    // An address without an entry is memory the process lacks, so a map with gaps makes any read
    // or write across a gap fail.
    std::map<std::uint64_t, std::uint8_t> code;
    std::map<std::uint32_t, std::uint64_t> ip;
    std::map<std::uint32_t, bool> trap;
    // The last list given to RunOnly; empty means that no thread is held.
    std::vector<std::uint32_t> runOnly;

    // Counts successful WriteBytes calls whatever their size, which tells one block write from a
    // write per site.
    int writes = 0;
    // Memory the process does not have (between the sites) cannot be read or written.
    bool ReadBytes(std::uint64_t address, std::uint8_t* bytes, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            auto found = code.find(address + i);
            if (found == code.end()) return false;
            bytes[i] = found->second;
        }
        return true;
    }
    bool WriteBytes(std::uint64_t address, const std::uint8_t* bytes, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            // The whole range is checked before a byte changes, so a failed write leaves the code
            // as it was and is not counted.
            if (code.count(address + i) == 0) return false;
        }
        ++writes;
        for (std::size_t i = 0; i < size; ++i) code[address + i] = bytes[i];
        return true;
    }
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trapFlag) override {
        ip[threadId] = address;
        trap[threadId] = trapFlag;
        return true;
    }
    void RunOnly(const std::vector<std::uint32_t>& threadIds) override { runOnly = threadIds; }
    bool Runs(std::uint32_t threadId) const {
        return runOnly.empty() || std::find(runOnly.begin(), runOnly.end(), threadId) != runOnly.end();
    }
};

constexpr std::uint64_t kBase = 0x1000;
constexpr std::uint8_t kInt3 = 0xCC;

struct Fixture {
    FakeProcess process;
    // Must stay declared before the table, which keeps a reference to it. A copied Fixture would
    // have a table still counting into the first one's hits.
    LineHits hits;
    BreakpointTable table;
    Fixture(bool count, std::uint64_t cap) : hits(cap), table(count, hits) {
        // Four lone bytes: the sites span 0x1010 to 0x1040, and the block read fails at 0x1011, so
        // the tests on this fixture take AddModule's byte by byte path.
        process.code = {{0x1010, 0x55}, {0x1020, 0x48}, {0x1030, 0x8B}, {0x1040, 0xCC}};
        // Line 7 has two stretches; line 8 one; line 9 starts with the program's own breakpoint.
        table.AddModule(kBase, {{0x1010, 0, 7}, {0x1030, 0, 7}, {0x1020, 0, 8}, {0x1040, 0, 9}}, process);
    }
    // A thread runs into the breakpoint at address, as the processor does (past the instruction).
    bool Hit(std::uint32_t thread, std::uint64_t address) {
        // Only an armed site can stop a thread anew. Tests of a stop that was already under way
        // when the byte went back call OnBreakpoint directly instead.
        EXPECT_EQ(process.code[address], kInt3);
        process.ip[thread] = address + 1;
        return table.OnBreakpoint(thread, address, process);
    }
};

TEST(BreakpointTable, AModulesBreakpointsAreWrittenAtOnceWhereItsCodeCanBeRead) {
    FakeProcess process;
    for (std::uint64_t address = 0x1000; address < 0x1100; ++address) process.code[address] = 0x90;
    process.code[0x1050] = 0xCC;  // the program's own breakpoint
    LineHits hits(0);
    BreakpointTable table(true, hits);
    // The sites are out of address order on purpose: AddModule has to find the span itself, 0x1010
    // to 0x10F0, which is 0xE1 bytes and readable throughout here.
    table.AddModule(kBase, {{0x10F0, 0, 3}, {0x1010, 0, 1}, {0x1050, 0, 2}, {0x1020, 0, 1}}, process);
    EXPECT_EQ(process.writes, 1);
    for (std::uint64_t address = 0x1000; address < 0x1100; ++address) {
        SCOPED_TRACE(address);
        // 0x1050 holds 0xCC as well, but it is the program's own byte; the table keeps no site for
        // it, hence the refusal below.
        const bool site = address == 0x1010 || address == 0x1020 || address == 0x10F0 || address == 0x1050;
        EXPECT_EQ(process.code[address], site ? kInt3 : 0x90);
    }
    process.ip[1] = 0x1051;
    EXPECT_FALSE(table.OnBreakpoint(1, 0x1050, process));
    process.ip[1] = 0x10F1;
    EXPECT_TRUE(table.OnBreakpoint(1, 0x10F0, process));
    EXPECT_EQ(process.code[0x10F0], 0x90);
}

TEST(BreakpointTable, OneShotRestoresTheLineAndStopsNoMore) {
    Fixture f(false, 0);
    EXPECT_EQ(f.process.code[0x1010], kInt3);
    EXPECT_EQ(f.process.code[0x1030], kInt3);
    EXPECT_TRUE(f.Hit(1, 0x1010));
    EXPECT_EQ(f.hits.Hits(0, 7), 1u);
    EXPECT_EQ(f.process.ip[1], 0x1010u);
    // No trap is needed: the byte stays out for good in one-shot mode, so there is nothing to
    // write again after a step.
    EXPECT_FALSE(f.process.trap[1]);
    // Both stretches of the reached line are back to their bytes; the other line still stops.
    EXPECT_EQ(f.process.code[0x1010], 0x55);
    EXPECT_EQ(f.process.code[0x1030], 0x8B);
    EXPECT_EQ(f.process.code[0x1020], kInt3);
}

TEST(BreakpointTable, ThreadsStoppedAtOneBreakpointTogetherEachCount) {
    Fixture f(false, 0);
    f.Hit(1, 0x1020);
    // Thread 2 reached the instruction before its byte went back: its stop comes after.
    f.process.ip[2] = 0x1021;
    // The site stays in the table after its byte is restored. Were it dropped, this late stop
    // would be taken for the program's own and thread 2 would not be moved back to 0x1020.
    EXPECT_TRUE(f.table.OnBreakpoint(2, 0x1020, f.process));
    EXPECT_EQ(f.hits.Hits(0, 8), 2u);
    EXPECT_EQ(f.process.ip[2], 0x1020u);
}

TEST(BreakpointTable, TheProgramsOwnBreakpointsAreNotOurs) {
    Fixture f(true, 0);
    EXPECT_EQ(f.process.code[0x1040], kInt3);
    f.process.ip[1] = 0x1041;
    EXPECT_FALSE(f.table.OnBreakpoint(1, 0x1040, f.process));
    EXPECT_FALSE(f.table.OnBreakpoint(1, 0x2000, f.process));
    // Thread 1 has no step recorded, so its trap belongs to the program.
    EXPECT_FALSE(f.table.OnSingleStep(1, f.process));
    EXPECT_EQ(f.hits.Hits(0, 9), 0u);
}

TEST(BreakpointTable, CountingStepsOneThreadAloneAndArmsAgain) {
    Fixture f(true, 0);
    // Repeated because Hit checks for the breakpoint byte: passes two and three fail unless the
    // step before them armed the site again.
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(f.Hit(1, 0x1020));
        EXPECT_EQ(f.process.code[0x1020], 0x48);
        EXPECT_TRUE(f.process.trap[1]);
        EXPECT_EQ(f.process.ip[1], 0x1020u);
        EXPECT_TRUE(f.process.Runs(1));
        EXPECT_FALSE(f.process.Runs(2));
        EXPECT_TRUE(f.table.OnSingleStep(1, f.process));
        EXPECT_EQ(f.process.code[0x1020], kInt3);
        // With the last step over, the table passes an empty list, which releases everyone.
        EXPECT_TRUE(f.process.Runs(2));
        EXPECT_EQ(f.hits.Hits(0, 8), static_cast<std::uint64_t>(pass));
    }
}

TEST(BreakpointTable, TwoThreadsSteppingOverOneSiteArmItOnlyAfterTheLast) {
    Fixture f(true, 0);
    f.Hit(1, 0x1020);
    // Thread 2's stop at the same breakpoint was already on its way.
    f.process.ip[2] = 0x1021;
    EXPECT_TRUE(f.table.OnBreakpoint(2, 0x1020, f.process));
    EXPECT_TRUE(f.process.Runs(1));
    EXPECT_TRUE(f.process.Runs(2));
    EXPECT_FALSE(f.process.Runs(3));
    // Ending thread 1's step finds thread 2 still stepping over 0x1020 and leaves the byte alone;
    // arming now would stop thread 2 a second time for the same entry.
    EXPECT_TRUE(f.table.OnSingleStep(1, f.process));
    // Thread 2 has yet to run the real instruction.
    EXPECT_EQ(f.process.code[0x1020], 0x48);
    // Thread 1 is held although its step is done, since it could run through the unarmed site
    // uncounted.
    EXPECT_FALSE(f.process.Runs(1));
    EXPECT_TRUE(f.table.OnSingleStep(2, f.process));
    EXPECT_EQ(f.process.code[0x1020], kInt3);
    EXPECT_TRUE(f.process.Runs(1));
    EXPECT_EQ(f.hits.Hits(0, 8), 2u);
}

TEST(BreakpointTable, TheCapEndsCountingOfALineAcrossItsStretches) {
    Fixture f(true, 3);
    struct Row {
        const char* name;
        std::uint64_t address;
    };
    const Row rows[] = {{"first stretch", 0x1010}, {"second stretch", 0x1030}, {"first again", 0x1010}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.Hit(1, row.address);
        // On the third row this does nothing: the stop reached the cap, so no step was begun.
        f.table.OnSingleStep(1, f.process);
    }
    EXPECT_EQ(f.hits.Hits(0, 7), 3u);
    // At the cap the byte stays restored: the line costs no more stops.
    EXPECT_EQ(f.process.code[0x1010], 0x55);
    // Counting mode restores only the site that was hit, so the other stretch costs one more stop,
    // which restores its byte without counting.
    EXPECT_EQ(f.process.code[0x1030], kInt3);
    f.Hit(1, 0x1030);
    EXPECT_EQ(f.hits.Hits(0, 7), 3u);
    EXPECT_FALSE(f.process.trap[1]);
    EXPECT_EQ(f.process.code[0x1030], 0x8B);
}

TEST(BreakpointTable, AFaultingStepEndsTheStepAndArmsAgain) {
    Fixture f(true, 0);
    f.Hit(1, 0x1020);
    // The address differs from the stepped site 0x1020, as when the thread is already elsewhere,
    // so no retry is noted and the step just ends.
    f.table.OnOtherException(1, 0x5000, f.process);
    EXPECT_FALSE(f.process.trap[1]);
    EXPECT_EQ(f.process.ip[1], 0x5000u);
    EXPECT_EQ(f.process.code[0x1020], kInt3);
    EXPECT_TRUE(f.process.Runs(2));
    EXPECT_FALSE(f.table.OnSingleStep(1, f.process));
}

TEST(BreakpointTable, AThreadEndedWhileSteppingLetsTheOthersGo) {
    Fixture f(true, 0);
    f.Hit(1, 0x1020);
    EXPECT_FALSE(f.process.Runs(2));
    // Without ending the step here, the run list would go on naming only a thread that no longer
    // exists, and the others would stay held.
    f.table.OnThreadExit(1, f.process);
    EXPECT_TRUE(f.process.Runs(2));
    EXPECT_EQ(f.process.code[0x1020], kInt3);
}

TEST(BreakpointTable, AnUnloadedModulesSitesAreForgottenAndSetAgainOnReload) {
    Fixture f(true, 0);
    // Writes nothing to the process: 0x1020 still holds 0xCC afterwards, but a stop there is no
    // longer claimed.
    f.table.RemoveModule(kBase);
    f.process.ip[1] = 0x1021;
    EXPECT_FALSE(f.table.OnBreakpoint(1, 0x1020, f.process));
    // Loaded again (the code fresh from the file).
    f.process.code = {{0x1020, 0x48}};
    f.table.AddModule(kBase, {{0x1020, 0, 8}}, f.process);
    EXPECT_EQ(f.process.code[0x1020], kInt3);
    EXPECT_TRUE(f.Hit(1, 0x1020));
}

}  // namespace
}  // namespace collect
