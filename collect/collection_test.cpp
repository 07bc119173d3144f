// The collector's decisions driven by scripted debug events: processes and modules coming and
// going, breakpoints hit, exceptions first and second chance, exits in any order.
#include "collect/collection.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collect/pe_image.h"

namespace collect {
namespace {

using Event = platform::DebugEvent;
using Kind = platform::DebugEvent::Kind;

// The byte at a site tells whether it is armed. 0xCC is the one-byte x86 breakpoint instruction;
// kCode is what Map writes everywhere, so finding it at a site means the breakpoint was taken out
// again or never set.
constexpr std::uint8_t kInt3 = 0xCC;
constexpr std::uint8_t kCode = 0x90;

// The debugged processes as memory, registers and a record of what was asked of them.
class FakeTarget : public DebugTarget {
  public:
    // Kept apart by process, so the same base in two processes is two independent copies of a
    // module. An address without an entry is unmapped: Read and WriteCode fail there.
    std::map<std::uint32_t, std::map<std::uint64_t, std::uint8_t>> memory;  // process → address → byte
    std::map<std::uint32_t, platform::ThreadRegisters> registers;
    // The flag of the last SetInstructionPointer for each thread: whether it was asked to stop
    // again after one instruction. A thread never moved reads as false.
    std::map<std::uint32_t, bool> trap;
    // The last list given for each process. An empty one, which a process never mentioned gives
    // too, stands for no thread being singled out.
    std::map<std::uint32_t, std::vector<std::uint32_t>> runOnly;
    std::vector<std::uint32_t> hidden;
    std::map<std::uint32_t, std::string> commandLines;
    // Ending is only counted: no exit event follows by itself, so a test sends the exits it wants
    // to come and can leave one out.
    int endAll = 0;

    // Code bytes of a module loaded at base in a process.
    void Map(std::uint32_t process, std::uint64_t base, std::uint64_t size) {
        // Mapping a range again puts kCode back over whatever was armed there, as a fresh load
        // does. Each byte is its own map entry, so sizes are kept small.
        for (std::uint64_t at = base; at < base + size; ++at) memory[process][at] = kCode;
    }
    // The lookup creates a zero byte when the address is unmapped, after which it counts as
    // mapped. Ask only about addresses that Map has covered since the memory was last cleared.
    std::uint8_t At(std::uint32_t process, std::uint64_t address) { return memory[process][address]; }

    bool Read(std::uint32_t process, std::uint64_t address, std::uint8_t* bytes, std::size_t size) override {
        // Stops at the first unmapped byte and fails, by which time the bytes before it are
        // already in the caller's buffer.
        for (std::size_t i = 0; i < size; ++i) {
            auto found = memory[process].find(address + i);
            if (found == memory[process].end()) return false;
            bytes[i] = found->second;
        }
        return true;
    }
    bool WriteCode(std::uint32_t process, std::uint64_t address, const std::uint8_t* bytes, std::size_t size) override {
        // Every address is checked before any is written, so a write that runs into unmapped
        // memory changes nothing at all.
        for (std::size_t i = 0; i < size; ++i) {
            if (memory[process].count(address + i) == 0) return false;
        }
        for (std::size_t i = 0; i < size; ++i) memory[process][address + i] = bytes[i];
        return true;
    }
    bool Registers(std::uint32_t thread, platform::ThreadRegisters& out) override {
        // Succeeds for any thread: one not seen before gets default registers, so tests set only
        // those that matter to them.
        out = registers[thread];
        return true;
    }
    bool SetInstructionPointer(std::uint32_t thread, std::uint64_t address, bool trapFlag) override {
        // Moves the same registers that Registers hands out, so a later read sees the new place
        // and a test can check where the thread will go on.
        registers[thread].instructionPointer = address;
        trap[thread] = trapFlag;
        return true;
    }
    void RunOnly(std::uint32_t process, const std::vector<std::uint32_t>& threads) override {
        runOnly[process] = threads;
    }
    void EndAll() override { ++endAll; }
    void HideDebugger(std::uint32_t process) override { hidden.push_back(process); }
    std::string CommandLine(std::uint32_t process) override { return commandLines[process]; }
};

// Modules by image path: what reading each gives, and how often it was read.
class FakeModules : public ModuleSource {
  public:
    std::map<std::string, ModuleRead> images;
    std::map<std::string, int> reads;
    // Images listed here answer with the empty identity, which by ModuleSource's contract means
    // that nothing read of them may be reused.
    std::set<std::string> withoutIdentity;
    std::vector<std::uint32_t> ended;

    std::string Identity(const Event& loaded) override {
        // The identity depends on the path alone, so loads of one path in several processes look
        // like the same unchanged file and can share one read.
        return withoutIdentity.count(loaded.image) != 0 ? std::string() : loaded.image + "|1";
    }
    ModuleRead Read(const Event& loaded, const LineQuestion&) override {
        // Counted before the lookup, so that reading an image no test described shows up too. The
        // key is the path exactly as the event spelled it.
        ++reads[loaded.image];
        auto found = images.find(loaded.image);
        // An image nobody described reads as machine 0 without lines, which is what child.exe gets
        // in the tests below.
        return found == images.end() ? ModuleRead{} : found->second;
    }
    void ProcessEnded(std::uint32_t process) override { ended.push_back(process); }
};

// A module of the program's own with code for line 10 and 12 of a.cpp (file 0) and line 5 of b.cpp
// (file 1); its sites at these offsets from its base.
ModuleRead OwnModule() {
    ModuleRead read;
    read.machine = kMachineAmd64;
    ModuleLines lines;
    lines.lineInformation = true;
    lines.solutionFiles = true;
    lines.listedFiles = {0, 1};
    lines.withCode = {{0, 10}, {0, 12}, {1, 5}};
    lines.sites = {{0x100, 0, 10}, {0x200, 0, 12}, {0x300, 1, 5}};
    read.lines = lines;
    return read;
}

// The two bases are far enough apart that the 0x1000 bytes mapped at each never overlap. The
// breakpoints the tests send at 0x77000000 lie outside both.
constexpr std::uint64_t kExe = 0x400000;
constexpr std::uint64_t kDll = 0x10000000;

// Drives one Collection through short calls that each build a debug event. A test first adjusts
// request, setting and modules, then calls Start, sends Create before anything else of that
// process, and reads the outcome from the fakes or from Finish. Nothing happens by itself: time,
// exits and steps come only when a test sends them.
class CollectionTest : public ::testing::Test {
  protected:
    CollectionTest() {
        request.program = "C:\\tests\\t.exe";
        request.slnFolder = "C:\\src";
        request.lines = {{".\\a.cpp", 10}, {".\\a.cpp", 12}, {".\\b.cpp", 5}, {".\\a.cpp", 11}, {".\\c.cpp", 1}};
        setting.systemFolders = {"C:\\windows\\system32"};
        modules.images["C:\\tests\\t.exe"] = OwnModule();
        modules.images["C:\\tests\\own.dll"] = OwnModule();
    }

    Collection& Start() {
        // The collection keeps references to request, target and modules, but its own copy of
        // setting. A second call replaces the collection with a new one while the fakes keep what
        // they recorded, which matters to tests that loop over rows.
        collection = std::make_unique<Collection>(request, setting, target, modules);
        collection->Started();
        return *collection;
    }
    // Each event carries the time in seconds, which stands still until a test moves it.
    bool Send(Event event) { return collection->OnEvent(event, seconds); }
    void Create(std::uint32_t process, std::uint32_t thread, const std::string& image = "C:\\tests\\t.exe") {
        // The memory has to be there before the event is sent, because the collection writes its
        // breakpoints while it handles that event.
        target.Map(process, kExe, 0x1000);
        Event event;
        event.kind = Kind::kCreateProcess;
        event.processId = process;
        event.threadId = thread;
        event.image = image;
        event.base = kExe;
        Send(event);
    }
    void Load(std::uint32_t process, const std::string& image, std::uint64_t base = kDll) {
        // Mapped first for the same reason as in Create. Loading at a base already in use
        // overwrites the bytes there, so two modules in one process need different bases.
        target.Map(process, base, 0x1000);
        Event event;
        event.kind = Kind::kLoadModule;
        event.processId = process;
        event.threadId = 1;
        event.image = image;
        event.base = base;
        Send(event);
    }
    void Unload(std::uint32_t process, std::uint64_t base) {
        Event event;
        event.kind = Kind::kUnloadModule;
        event.processId = process;
        event.base = base;
        Send(event);
    }
    // A breakpoint instruction at address: the thread stands one past it, as after the instruction.
    bool Break(std::uint32_t process, std::uint32_t thread, std::uint64_t address) {
        target.registers[thread].instructionPointer = address + 1;
        Event event;
        event.kind = Kind::kException;
        event.processId = process;
        event.threadId = thread;
        event.exceptionCode = platform::kExceptionBreakpoint;
        event.exceptionAddress = address;
        return Send(event);
    }
    // The stop after a single instruction, as the processor reports it for a thread continued with
    // the trap flag. While counting, this is what lets a breakpoint go back in after the
    // instruction under it has run.
    bool Step(std::uint32_t process, std::uint32_t thread) {
        Event event;
        event.kind = Kind::kException;
        event.processId = process;
        event.threadId = thread;
        event.exceptionCode = platform::kExceptionSingleStep;
        return Send(event);
    }
    // The stack pointer shows how deep an exception lies: the stack grows down, so 0x7000 after
    // 0x8000 is raised further in. A firstChance of false is the second report, made when no
    // handler took the exception.
    bool Raise(std::uint32_t process, std::uint32_t thread, std::uint32_t code, std::uint64_t stack,
               bool firstChance = true) {
        target.registers[thread].stackPointer = stack;
        Event event;
        event.kind = Kind::kException;
        event.processId = process;
        event.threadId = thread;
        event.exceptionCode = code;
        event.firstChance = firstChance;
        return Send(event);
    }
    void Exit(std::uint32_t process, std::uint32_t code) {
        Event event;
        event.kind = Kind::kExitProcess;
        event.processId = process;
        event.exitCode = code;
        Send(event);
    }
    CollectResult Finish() { return collection->Finish(1.0, 0.5); }

    CollectRequest request;
    CollectionSetting setting;
    FakeTarget target;
    FakeModules modules;
    // Declared after request, target and modules, so that it is destroyed before the objects it
    // refers to.
    std::unique_ptr<Collection> collection;
    double seconds = 0;
};

TEST_F(CollectionTest, ArmsTheMeasuredLinesOfAModuleAndTellsEachLinesOutcome) {
    Start();
    Create(1, 1);
    EXPECT_EQ(target.At(1, kExe + 0x100), kInt3);
    EXPECT_EQ(target.At(1, kExe + 0x300), kInt3);
    EXPECT_TRUE(Break(1, 1, kExe + 0x100));
    // The stop puts the original byte back and moves the thread from one past the site to the site
    // itself. Without both, the thread would go on in the middle of the instruction or stop there
    // again.
    EXPECT_EQ(target.At(1, kExe + 0x100), kCode);
    EXPECT_EQ(target.registers[1].instructionPointer, kExe + 0x100);
    Exit(1, 0);
    EXPECT_TRUE(collection->Done());
    const CollectResult result = Finish();
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    ASSERT_EQ(result.lines.size(), 5u);
    EXPECT_EQ(result.lines[0].hits, 1u);
    EXPECT_EQ(result.lines[1].hits, 0u);
    EXPECT_EQ(result.lines[1].noCode, NoCode::kNone);
    EXPECT_EQ(result.lines[3].noCode, NoCode::kNoCodeAtLine);
    EXPECT_EQ(result.lines[4].noCode, NoCode::kFileNotLoaded);
    EXPECT_EQ(result.unmatchedFiles, (std::vector<std::string>{".\\c.cpp"}));
    EXPECT_EQ(result.breakpointStops, 1u);
    EXPECT_TRUE(result.anyDebugInformation);
}

TEST_F(CollectionTest, OneShotStopsOncePerLinePerProcessAndEachProcessIsATest) {
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\own.dll");
    Break(1, 1, kDll + 0x100);
    // Reached once in this process: no stop again here.
    EXPECT_EQ(target.At(1, kDll + 0x100), kCode);
    Exit(1, 0);
    // A later process of the same program (a test runner's next test): its copy of the module is
    // read once, and the line stops it once too, so that it is known to have reached it.
    Create(2, 2);
    Load(2, "C:\\tests\\own.dll");
    EXPECT_EQ(target.At(2, kDll + 0x100), kInt3);
    EXPECT_EQ(modules.reads["C:\\tests\\own.dll"], 1);
    EXPECT_EQ(modules.reads["C:\\tests\\t.exe"], 1);
    Break(2, 2, kDll + 0x100);
    Break(2, 2, kDll + 0x300);
    Exit(2, 5);
    const CollectResult result = Finish();
    EXPECT_EQ(result.lines[0].hits, 2u);
    EXPECT_EQ(result.lines[0].tests, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(result.lines[2].tests, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(result.lines[1].tests.empty());
    ASSERT_EQ(result.tests.size(), 2u);
    EXPECT_EQ(result.tests[1].exitCode, 5u);
}

TEST_F(CollectionTest, AProcessWithoutMeasuredCodeIsNoTest) {
    // The interpreter has a known machine type but no line information, so nothing in it is
    // measured. Its folder is not the system32 folder of the setting either, so it is not skipped
    // as a system module.
    modules.images["C:\\windows\\cmd.exe"] = ModuleRead{kMachineAmd64, std::nullopt, false};
    target.commandLines = {{1, "cmd.exe /c run.cmd"}, {2, "t.exe --first"}, {3, "t.exe --second"}};
    Start();
    // A batch file's interpreter runs two test programs one after the other.
    Create(1, 1, "C:\\windows\\cmd.exe");
    seconds = 1;
    Create(2, 2);
    Break(2, 2, kExe + 0x100);
    seconds = 3;
    Exit(2, 0);
    Create(3, 3);
    EXPECT_FALSE(Raise(3, 3, 0xC0000005, 0x8000, false));
    seconds = 4.5;
    Exit(3, 0xC0000005);
    Exit(1, 1);
    const CollectResult result = Finish();
    ASSERT_EQ(result.tests.size(), 2u);
    EXPECT_EQ(result.tests[0].commandLine, "t.exe --first");
    EXPECT_EQ(result.tests[0].image, "t.exe");
    EXPECT_EQ(result.tests[0].end, ProgramEnd::kExited);
    EXPECT_EQ(result.tests[0].exitCode, 0u);
    // A test's time runs from its own process's creation, not from the start of the run: 3 - 1
    // gives 2.0 here, and 4.5 - 3 gives 1.5 for the second.
    EXPECT_DOUBLE_EQ(result.tests[0].seconds, 2.0);
    EXPECT_EQ(result.tests[1].commandLine, "t.exe --second");
    EXPECT_EQ(result.tests[1].end, ProgramEnd::kCrashed);
    EXPECT_EQ(result.tests[1].exception, 0xC0000005u);
    EXPECT_DOUBLE_EQ(result.tests[1].seconds, 1.5);
    EXPECT_EQ(result.lines[0].tests, (std::vector<std::size_t>{0}));
    // The interpreter's own end is the program's.
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    EXPECT_EQ(result.exitCode, 1u);
}

TEST_F(CollectionTest, TestsTheCollectorEndedSaySo) {
    struct Row {
        const char* name;
        bool rootExits;  // else the time-out ends everything
        bool exitComes;
        ProgramEnd end;
        bool endedWithProgram;
    };
    // When the program itself exits first, a test still running counts as exited but marked as
    // ended with the program, even if its exit is never reported. At a time-out the end is
    // kTimedOut and the mark stays off.
    const Row rows[] = {
        {"outlived the program", true, true, ProgramEnd::kExited, true},
        {"outlived the program, its exit never came", true, false, ProgramEnd::kExited, true},
        {"ended at the time-out", false, true, ProgramEnd::kTimedOut, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        request.timeoutSeconds = 5;
        Start();
        Create(1, 1);
        Create(2, 2);
        if (row.rootExits) {
            Exit(1, 0);
        } else {
            // Six seconds is past the five allowed, so this call ends everything. The exits sent
            // afterwards are the result of that, not the program's own.
            collection->OnTime(6, false);
            Exit(1, 1);
        }
        if (row.exitComes) Exit(2, 1);
        const CollectResult result = Finish();
        // Holds for the row without a second exit too: a process still open at Finish is recorded
        // as a test rather than lost.
        ASSERT_EQ(result.tests.size(), 2u);
        EXPECT_EQ(result.tests[1].end, row.end);
        EXPECT_EQ(result.tests[1].endedWithProgram, row.endedWithProgram);
    }
}

TEST_F(CollectionTest, ALineAtItsCapIsNotArmedInALaterProcess) {
    request.count = true;
    request.maxHits = 2;
    Start();
    Create(1, 1);
    for (int i = 0; i < 2; ++i) {
        Break(1, 1, kExe + 0x100);
        Step(1, 1);
    }
    Exit(1, 0);
    Create(2, 2);
    EXPECT_EQ(target.At(2, kExe + 0x100), kCode);
    EXPECT_EQ(target.At(2, kExe + 0x200), kInt3);
    Exit(2, 0);
    EXPECT_EQ(Finish().lines[0].hits, 2u);
}

TEST_F(CollectionTest, TheEntryThatBringsALineToItsCapHoldsNoThread) {
    request.count = true;
    request.maxHits = 1;
    Start();
    Create(1, 1);
    Break(1, 1, kExe + 0x100);
    // At the cap: no step over the instruction, so no other thread is held and the byte stays back.
    EXPECT_FALSE(target.trap[1]);
    // Below the cap, the other threads wait during a step because the original byte is back and
    // they could run the line uncounted. At the cap there is nothing more to count, so that wait
    // would only cost time.
    EXPECT_TRUE(target.runOnly[1].empty());
    EXPECT_EQ(target.At(1, kExe + 0x100), kCode);
}

TEST_F(CollectionTest, AnUnloadedModuleIsForgottenAndArmedAgainWhenLoadedAtTheSamePlace) {
    request.count = true;
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\own.dll");
    Break(1, 1, kDll + 0x300);
    Step(1, 1);
    // The collection has to drop the module's sites here. Were they still taken as armed, the next
    // load at this base could be left without breakpoints and the second entry would go uncounted.
    Unload(1, kDll);
    // The code is mapped fresh from the file.
    target.memory[1].clear();
    Load(1, "C:\\tests\\own.dll");
    EXPECT_EQ(target.At(1, kDll + 0x300), kInt3);
    EXPECT_TRUE(Break(1, 1, kDll + 0x300));
    Step(1, 1);
    Exit(1, 0);
    EXPECT_EQ(Finish().lines[2].hits, 2u);
}

TEST_F(CollectionTest, TheProgramsEndIsItsOwnAndWhatItLeftRunningEndsWithIt) {
    Start();
    Create(1, 1);
    Create(2, 2, "C:\\tests\\child.exe");
    Exit(1, 7);
    // Told to end once, because process 2 still runs. Done stays false until that process has
    // reported its exit as well, and its code 1 does not replace the program's 7.
    EXPECT_EQ(target.endAll, 1);
    EXPECT_FALSE(collection->Done());
    Exit(2, 1);
    EXPECT_TRUE(collection->Done());
    const CollectResult result = Finish();
    EXPECT_EQ(result.end, ProgramEnd::kExited);
    EXPECT_EQ(result.exitCode, 7u);
    EXPECT_EQ(result.endedWithProgram, (std::vector<std::string>{"child.exe"}));
    // The module source hears of every process's end, in the order of the exits, so that it can
    // let go of what it kept for that process.
    EXPECT_EQ(modules.ended, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(CollectionTest, AChildThatEndsFirstLeavesNothingToEnd) {
    Start();
    Create(1, 1);
    Create(2, 2, "C:\\tests\\child.exe");
    Exit(2, 3);
    Exit(1, 0);
    EXPECT_EQ(target.endAll, 0);
    EXPECT_TRUE(collection->Done());
    const CollectResult result = Finish();
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_TRUE(result.endedWithProgram.empty());
}

TEST_F(CollectionTest, HowTheProgramEnded) {
    // In firstChance, a lower stack pointer means a deeper exception. From 0x8000 through 0x7000
    // and 0x6000 to 0x1000, each lies inside the dispatch of the one before, so the first is named
    // as the cause; three at 0x8000 are separate and were handled.
    struct Row {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint64_t>> firstChance;  // code, stack pointer
        bool secondChance;
        std::uint32_t exitCode;
        ProgramEnd end;
        std::uint32_t exception;
    };
    const std::vector<Row> rows = {
        {"exits", {}, false, 3, ProgramEnd::kExited, 0},
        {"a second chance is a crash", {{0xC0000005, 0x1000}}, true, 0xC0000005, ProgramEnd::kCrashed, 0xC0000005},
        {"an exception it handled, then an exit", {{0xE06D7363, 0x8000}}, false, 0, ProgramEnd::kExited, 0},
        // The faulting instruction run again by the program's handler: the same depth each time.
        {"faults handled one after another",
         {{0xC0000005, 0x8000}, {0xC0000005, 0x8000}, {0xC0000005, 0x8000}},
         false,
         0,
         ProgramEnd::kExited,
         0},
        // This Wine's unwinder faulting inside the dispatch of a thrown exception, deeper each time,
        // until the process is gone with code 0.
        {"ended inside the dispatch of its exception",
         {{0x20474343, 0x8000}, {0xC0000005, 0x7000}, {0xC0000005, 0x6000}, {0xC00000FD, 0x1000}},
         false,
         0,
         ProgramEnd::kCrashed,
         0x20474343},
        {"an exception passed on whose code is the exit's",
         {{0xC0000409, 0x8000}},
         false,
         0xC0000409,
         ProgramEnd::kCrashed,
         0xC0000409},
    };
    // Each row runs on a new collection over the same fakes. Create maps the program again, so no
    // breakpoint of an earlier row is left in its memory.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start();
        Create(1, 1);
        Break(1, 1, 0x77000000);  // the loader's breakpoint
        for (const auto& [code, stack] : row.firstChance) EXPECT_FALSE(Raise(1, 1, code, stack));
        // Repeats the last first-chance code as a second chance, so a row that sets secondChance
        // needs at least one entry in firstChance.
        if (row.secondChance) EXPECT_FALSE(Raise(1, 1, row.firstChance.back().first, 0x1000, false));
        Exit(1, row.exitCode);
        const CollectResult result = Finish();
        EXPECT_EQ(result.end, row.end);
        // The exit code is reported as it came, even for a crash: the row that ends inside the
        // dispatch has code 0, and only end and exception tell that it crashed.
        EXPECT_EQ(result.exitCode, row.exitCode);
        if (row.end == ProgramEnd::kCrashed) EXPECT_EQ(result.exception, row.exception);
    }
}

TEST_F(CollectionTest, AThreadThatEndsInsideTheDispatchEndsTheProcessByItsException) {
    // The dying thread's exit is reported before its process's (another thread remains).
    Start();
    Create(1, 1);
    Raise(1, 2, 0x20474343, 0x8000);
    Raise(1, 2, 0xC0000005, 0x7000);
    // What is known of thread 2's nested exceptions has to outlast the thread. If it went with
    // this event, the process's exit code 0 would look like a normal end.
    Event exitThread;
    exitThread.kind = Kind::kExitThread;
    exitThread.processId = 1;
    exitThread.threadId = 2;
    Send(exitThread);
    Exit(1, 0);
    const CollectResult result = Finish();
    EXPECT_EQ(result.end, ProgramEnd::kCrashed);
    EXPECT_EQ(result.exception, 0x20474343u);
}

TEST_F(CollectionTest, ALineReachedStopsAProcessOnceWhateverItsModuleDoes) {
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\own.dll");
    Break(1, 1, kDll + 0x100);
    Unload(1, kDll);
    target.memory[1].clear();
    // Loaded again in the same process: the line it reached stops it no more.
    Load(1, "C:\\tests\\own.dll");
    EXPECT_EQ(target.At(1, kDll + 0x100), kCode);
    EXPECT_EQ(target.At(1, kDll + 0x200), kInt3);
}

TEST_F(CollectionTest, AThreadThatRanItsOwnCodeBetweenTwoExceptionsDispatchedNeither) {
    Start();
    Create(1, 1);
    Raise(1, 1, 0x20474343, 0x8000);
    // The thread is back in the program: it stops at one of our breakpoints.
    Break(1, 1, kExe + 0x100);
    // 0x6000 is deeper than 0x8000, so by depth alone this would pass for a fault inside the first
    // exception's dispatch. The breakpoint stop in between shows that the dispatch was over, and
    // code 0 is then an ordinary exit.
    Raise(1, 1, 0xC0000005, 0x6000);
    Exit(1, 0);
    EXPECT_EQ(Finish().end, ProgramEnd::kExited);
}

TEST_F(CollectionTest, TheLoadersBreakpointHidesTheDebuggerAndTheProgramsOwnGoBackToIt) {
    Start();
    Create(1, 1);
    EXPECT_TRUE(Break(1, 1, 0x77000000));
    EXPECT_EQ(target.hidden, (std::vector<std::uint32_t>{1}));
    // A breakpoint instruction of the program's own: it gets the exception as without us.
    EXPECT_FALSE(Break(1, 1, 0x77000010));
    // Which breakpoint is the loader's is decided for each process on its own: the first one at no
    // site of ours in process 2 is handled again, although process 1 has already had its own.
    Create(2, 2);
    EXPECT_TRUE(Break(2, 2, 0x77000000));
    EXPECT_EQ(target.hidden, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(CollectionTest, TheSystemsModulesAreKnownByTheirFolderAlone) {
    // All four images carry measurable code, so only the folder can explain why one is read and
    // another is not.
    modules.images["C:\\windows\\system32\\kernel32.dll"] = OwnModule();
    modules.images["Z:\\usr\\lib\\wine\\x86_64-windows\\user32.dll"] = OwnModule();
    modules.images["C:\\tests\\find.exe"] = OwnModule();
    modules.images["C:\\windows\\tools\\helper.dll"] = OwnModule();
    request.program = "C:\\tests\\find.exe";
    Start();
    // A program named like a tool of the system, in a folder of its own.
    Create(1, 1, "C:\\tests\\find.exe");
    Load(1, "Z:\\usr\\lib\\wine\\x86_64-windows\\ntdll.dll", 0x70000000);
    Load(1, "C:\\Windows\\System32\\KERNEL32.dll", 0x71000000);
    Load(1, "Z:\\usr\\lib\\wine\\x86_64-windows\\user32.dll", 0x72000000);
    // Below the Windows folder but not in the system's folders: the program's.
    Load(1, "C:\\windows\\tools\\helper.dll", 0x73000000);
    EXPECT_EQ(modules.reads["C:\\tests\\find.exe"], 1);
    EXPECT_EQ(modules.reads["C:\\windows\\tools\\helper.dll"], 1);
    // Looked up with the spelling of the load event, which differs in case from the folder in the
    // setting: the skip works only if folders are compared without regard to case. Using count
    // avoids adding an entry by asking.
    EXPECT_EQ(modules.reads.count("C:\\Windows\\System32\\KERNEL32.dll"), 0u);
    EXPECT_EQ(modules.reads.count("Z:\\usr\\lib\\wine\\x86_64-windows\\user32.dll"), 0u);
    EXPECT_EQ(target.At(1, kExe + 0x100), kInt3);
    Exit(1, 0);
    // The three are ntdll.dll, KERNEL32.dll and user32.dll. Two of them lie in Wine's own library
    // folder, which the setting does not name.
    EXPECT_EQ(Finish().systemModulesSkipped, 3u);
}

TEST_F(CollectionTest, TheProgramsOwnFolderIsNeverTheSystems) {
    // A program placed in the system's folder: its own modules are measured.
    setting.systemFolders = {"C:\\tests"};
    modules.images["C:\\tests\\own.dll"] = OwnModule();
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\own.dll");
    // The program's folder and the system folder are the same here, and the program's folder wins:
    // were it the other way round, nothing would be measured and the count would be 0.
    EXPECT_EQ(modules.reads["C:\\tests\\own.dll"], 1);
}

TEST_F(CollectionTest, ModulesWithoutUsableInformationAndThirtyTwoBitOnesAreNoted) {
    ModuleRead none;
    none.machine = kMachineAmd64;
    ModuleRead foreign = OwnModule();
    // This module has line information, but none for files of the solution. For the user that is
    // as good as none, so it gets the same note as none.dll.
    foreign.lines->solutionFiles = false;
    foreign.lines->listedFiles.clear();
    ModuleRead old;
    old.machine = kMachineI386;
    ModuleRead fast = OwnModule();
    fast.optimised = true;
    modules.images["C:\\tests\\none.dll"] = none;
    modules.images["C:\\tests\\vendor.dll"] = foreign;
    modules.images["C:\\tests\\old.exe"] = old;
    modules.images["C:\\tests\\fast.dll"] = fast;
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\none.dll", 0x20000000);
    Load(1, "C:\\tests\\vendor.dll", 0x30000000);
    Load(1, "C:\\tests\\fast.dll", 0x40000000);
    Create(2, 2, "C:\\tests\\old.exe");
    // A 32-bit process's loader breakpoints, from either side, are the debugger's.
    EXPECT_TRUE(Break(2, 2, 0x77000000));
    Event wow;
    wow.kind = Kind::kException;
    wow.processId = 2;
    wow.threadId = 2;
    wow.exceptionCode = platform::kExceptionBreakpoint32;
    EXPECT_TRUE(Send(wow));
    // own.dll would read as a 64-bit module with code, yet it is noted as not 64-bit: the process
    // it is loaded into decides, before the image is read.
    Load(2, "C:\\tests\\own.dll");
    Exit(2, 0);
    Exit(1, 0);
    std::vector<std::pair<std::string, ModuleNote::Kind>> notes;
    for (const ModuleNote& note : Finish().modules) notes.emplace_back(note.name, note.kind);
    // The notes stand in the order of the loads. t.exe has none, since it is 64-bit, has lines of
    // the solution and was not built optimised.
    EXPECT_EQ(notes, (std::vector<std::pair<std::string, ModuleNote::Kind>>{
                         {"none.dll", ModuleNote::Kind::kNoDebugInformation},
                         {"vendor.dll", ModuleNote::Kind::kNoDebugInformation},
                         {"fast.dll", ModuleNote::Kind::kOptimised},
                         {"old.exe", ModuleNote::Kind::kNot64Bit},
                         {"own.dll", ModuleNote::Kind::kNot64Bit}}));
    // Nothing of the 32-bit process was read as its lines.
    EXPECT_EQ(modules.reads.count("C:\\tests\\own.dll"), 0u);
}

TEST_F(CollectionTest, AnImageWithoutIdentityIsReadAtEachLoad) {
    modules.withoutIdentity.insert("C:\\tests\\own.dll");
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\own.dll");
    Unload(1, kDll);
    Load(1, "C:\\tests\\own.dll");
    // With an identity the second load would reuse the first read and the count would stay at 1,
    // as it does across two processes in the one-shot test.
    EXPECT_EQ(modules.reads["C:\\tests\\own.dll"], 2);
}

TEST_F(CollectionTest, AMeasuredFileThatCouldBeEitherOfTwoIsNamedOnce) {
    ModuleRead first = OwnModule();
    first.lines->ambiguous = {{".\\a.cpp", {"/b/x/a.cpp", "/b/y/a.cpp"}}};
    ModuleRead second = OwnModule();
    second.lines->ambiguous = {{".\\a.cpp", {"/b/y/a.cpp", "/b/z/a.cpp"}}};
    modules.images["C:\\tests\\first.dll"] = first;
    modules.images["C:\\tests\\second.dll"] = second;
    Start();
    Create(1, 1);
    Load(1, "C:\\tests\\first.dll", 0x20000000);
    Load(1, "C:\\tests\\second.dll", 0x30000000);
    Exit(1, 0);
    const CollectResult result = Finish();
    // Both modules report the same measured file, so their candidates are merged into one entry: x
    // and y from the first, y and z from the second, with y kept once.
    ASSERT_EQ(result.ambiguousFiles.size(), 1u);
    EXPECT_EQ(result.ambiguousFiles[0].measured, ".\\a.cpp");
    EXPECT_EQ(result.ambiguousFiles[0].moduleFiles,
              (std::vector<std::string>{"/b/x/a.cpp", "/b/y/a.cpp", "/b/z/a.cpp"}));
}

TEST_F(CollectionTest, AStopOrATimeOutEndsEverythingAndExitsThatNeverComeAreGivenUp) {
    struct Row {
        const char* name;
        std::uint32_t timeout;
        bool stop;
        ProgramEnd end;
    };
    const Row rows[] = {
        {"a stop", 0, true, ProgramEnd::kStopped},
        {"a time-out", 5, false, ProgramEnd::kTimedOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        request.timeoutSeconds = row.timeout;
        // The fake is shared by both rows, so its count has to start again or the second row would
        // see the first one's ending.
        target.endAll = 0;
        Start();
        Create(1, 1);
        // Nothing may end yet: 4 is below the time-out of 5, and in the first row a time-out of 0
        // means that there is none.
        collection->OnTime(4, false);
        EXPECT_EQ(target.endAll, 0);
        collection->OnTime(6, row.stop);
        EXPECT_EQ(target.endAll, 1);
        // The exit event never comes: after a while the collection gives up waiting.
        collection->OnTime(10, row.stop);
        EXPECT_FALSE(collection->Done());
        // The wait runs from the moment everything was told to end, at 6: after 4 seconds the
        // collection still waits, after 11 it has given up and Finish can tell the end.
        collection->OnTime(17, row.stop);
        EXPECT_TRUE(collection->Done());
        EXPECT_EQ(Finish().end, row.end);
    }
}

TEST_F(CollectionTest, ThreadsAtOneLineAtOnceEachCountWhileCounting) {
    request.count = true;
    Start();
    Create(1, 1);
    // Two threads stop at the same site in one batch; each is an entry.
    EXPECT_TRUE(Break(1, 1, kExe + 0x200));
    EXPECT_TRUE(Break(1, 2, kExe + 0x200));
    // Thread 1 is done with the instruction, but thread 2 was moved back to it and has yet to run
    // it. Arming the site now would stop thread 2 a second time for the same entry.
    EXPECT_TRUE(Step(1, 1));
    EXPECT_EQ(target.At(1, kExe + 0x200), kCode);  // thread 2 has yet to run it
    EXPECT_TRUE(Step(1, 2));
    EXPECT_EQ(target.At(1, kExe + 0x200), kInt3);
    // With the last step done the site is armed again and nobody is singled out any more, so all
    // threads of the process may run.
    EXPECT_TRUE(target.runOnly[1].empty());
    Exit(1, 0);
    EXPECT_EQ(Finish().lines[1].hits, 2u);
}

TEST_F(CollectionTest, AFaultingInstructionRunAgainIsOneEntry) {
    request.count = true;
    Start();
    Create(1, 1);
    // The registers are what tells a repeated instruction from a new entry: the same place with
    // the same values counts once.
    target.registers[1].integers[0] = 0x5000;
    Break(1, 1, kExe + 0x100);
    // The step faults at the instruction itself; the program's handler runs it again with the
    // registers it faulted with.
    target.registers[1].instructionPointer = kExe + 0x100;
    EXPECT_FALSE(Raise(1, 1, 0xC0000005, 0x8000));
    // The step ended in a fault rather than a single-step stop, so the breakpoint has to go back
    // in here, or a later entry would pass unseen.
    EXPECT_EQ(target.At(1, kExe + 0x100), kInt3);
    Break(1, 1, kExe + 0x100);
    Step(1, 1);
    // A new entry with other registers is another entry.
    target.registers[1].integers[0] = 0x6000;
    Break(1, 1, kExe + 0x100);
    Step(1, 1);
    Exit(1, 0);
    // Three stops give two hits: the first two share 0x5000 in the register and are one entry run
    // again, the third has 0x6000 and is its own.
    EXPECT_EQ(Finish().lines[0].hits, 2u);
}

}  // namespace
}  // namespace collect
