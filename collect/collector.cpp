/*
 * Runs a program under the platform's debug loop and hands each debug event to a Collection, which
 * decides what it means, until the Collection is done. Two adapters join them: one passes the
 * Collection's requests on to the loop, the other reads a loaded module's lines from DWARF or a
 * PDB. The program is first resolved to a path and its header checked, so a refusal returns as a
 * result with no process started. The per-test form lists a GoogleTest program's tests, then
 * repeats the collection once per test on worker threads that share one ModuleCache, and merges
 * the runs.
 */
#include "collect/collector.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "collect/collection.h"
#include "collect/each_test.h"
#include "collect/module_lines.h"
#include "collect/pdb.h"
#include "collect/pe_image.h"
#include "collect/program_start.h"
#include "platform/debug_loop.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/mapped_file.h"
#include "platform/process.h"
#include "platform/symbols.h"
#include "text/command_line.h"

namespace collect {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for a debug event lasts: a stop or a time-out is seen within this.
constexpr unsigned long kWaitMilliseconds = 50;
// The exit code of a program ended by a stop or a time-out.
constexpr std::uint32_t kEndedCode = 1;

// Both points come from steady_clock, so a change of the system's time during a run cannot shift a
// time-out or a duration.
double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Gives the Collection its hold on the debugged processes without tying it to the platform's
// class. The loop is borrowed, not owned, so it must outlive this object.
class LoopTarget : public DebugTarget {
  public:
    explicit LoopTarget(platform::DebugLoop& loop) : m_Loop(loop) {}
    bool Read(std::uint32_t processId, std::uint64_t address, std::uint8_t* bytes, std::size_t size) override {
        return m_Loop.Read(processId, address, bytes, size);
    }
    bool WriteCode(std::uint32_t processId, std::uint64_t address, const std::uint8_t* bytes,
                   std::size_t size) override {
        return m_Loop.WriteCode(processId, address, bytes, size);
    }
    bool Registers(std::uint32_t threadId, platform::ThreadRegisters& registers) override {
        return m_Loop.Registers(threadId, registers);
    }
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) override {
        return m_Loop.SetInstructionPointer(threadId, address, trap);
    }
    void RunOnly(std::uint32_t processId, const std::vector<std::uint32_t>& threadIds) override {
        m_Loop.RunOnly(processId, threadIds);
    }
    // The interface carries no exit code, so the one for an ended program is supplied here.
    void EndAll() override { m_Loop.EndAll(kEndedCode); }
    void HideDebugger(std::uint32_t processId) override { m_Loop.HideDebugger(processId); }
    std::string CommandLine(std::uint32_t processId) override { return m_Loop.CommandLine(processId); }

  private:
    platform::DebugLoop& m_Loop;
};

// Modules' debug information: DWARF read from the image by our own reader, a PDB through dbghelp
// (the system's reader of the system's format), whose build records tell whether it is optimised.
class ImageSource : public ModuleSource {
  public:
    explicit ImageSource(platform::DebugLoop& loop) : m_Loop(loop) {}

    std::string Identity(const platform::DebugEvent& loaded) override {
        return platform::OpenFileIdentity(loaded.imageFile, loaded.image);
    }

    // Times the whole read, whether or not it finds lines; the sum becomes the symbol seconds that
    // Collect hands to Finish.
    ModuleRead Read(const platform::DebugEvent& loaded, const LineQuestion& question) override {
        const Clock::time_point start = Clock::now();
        ModuleRead read = ReadImage(loaded, question);
        m_Seconds += Seconds(start, Clock::now());
        return read;
    }

    // Windows may give an ended process's id to a new one. An entry left here would then serve the
    // new process with symbols opened on the old process's handle.
    void ProcessEnded(std::uint32_t processId) override { m_Symbols.erase(processId); }

    double SymbolSeconds() const { return m_Seconds; }

  private:
    // Tries DWARF first, then the PDB, then falls back to DWARF that listed no measured file. When
    // none gives lines, read.lines stays unset.
    ModuleRead ReadImage(const platform::DebugEvent& loaded, const LineQuestion& question) {
        ModuleRead read;
        platform::MappedFile mapped = loaded.imageFile != nullptr ? platform::MappedFile::OfHandle(loaded.imageFile)
                                                                  : platform::MappedFile::OfPath(loaded.image);
        const PeImage image(mapped.Bytes());
        read.machine = image.Machine();
        // A valid image for another machine returns with only its machine set. An image that is
        // not valid goes on: it has no DWARF here, but dbghelp still gets its try.
        if (image.Valid() && read.machine != kMachineAmd64) return read;
        // DWARF inside the image, read by our own reader; a static program also carries the
        // runtime's DWARF, so a module whose DWARF names no measured file may still have a PDB.
        ModuleLines dwarf;
        const bool hasDwarf = image.Valid() && DwarfModuleLines(image, question, dwarf);
        // DWARF settles the matter when it lists a measured file, or when the image names no PDB
        // to ask instead. A static program with the runtime's DWARF and a PDB path goes on to the
        // PDB.
        if (hasDwarf && (!dwarf.listedFiles.empty() || image.PdbPath().empty())) {
            read.optimised = DwarfModuleOptimised(image, dwarf.root);
            read.lines = std::move(dwarf);
            return read;
        }
        // A PDB, which dbghelp reads.
        auto& symbols = m_Symbols[loaded.processId];
        // One symbol session per process, opened at the first module that needs it and used again
        // for that process's later modules.
        if (!symbols) symbols = std::make_unique<platform::ProcessSymbols>(m_Loop.ProcessHandle(loaded.processId));
        std::vector<NamedLineRecord> records;
        // A load that fails leaves records empty, so it is handled below just as a PDB without
        // line records is.
        if (symbols->Load(loaded.imageFile, loaded.image, loaded.base)) {
            symbols->EnumerateLines(loaded.base, [&](const platform::LineRecord& record) {
                records.push_back(NamedLineRecord{record.file, record.line, record.address});
            });
            // The records are kept for the image; dbghelp's copy is not needed again.
            symbols->Unload(loaded.base);
        }
        if (records.empty()) {
            // The PDB gave nothing, so the DWARF is returned after all, even though it lists no
            // measured file.
            if (hasDwarf) read.lines = std::move(dwarf);
            return read;
        }
        // The lines must come before the question of optimisation, because the root they yield
        // limits which sources are asked about.
        read.lines = RecordModuleLines(records, loaded.base, image, question);
        read.optimised = PdbOfImageOptimised(image, loaded.image, read.lines->root);
        return read;
    }

    // The PDB the linker named, or one of that name beside the image.
    static bool PdbOfImageOptimised(const PeImage& image, const std::string& imagePath, const std::string& root) {
        const std::string named = image.PdbPath();
        if (named.empty()) return false;
        platform::MappedFile pdb = platform::MappedFile::OfPath(named);
        // An empty mapping counts as a PDB that is not there. With the image at C:\app\a.exe and
        // the PDB named D:\build\a.pdb, the second try is C:\app\a.pdb. An image path without a
        // separator leaves the bare PDB name.
        if (pdb.Bytes().empty()) {
            const std::size_t slash = imagePath.find_last_of("\\/");
            const std::size_t nameAt = named.find_last_of("\\/");
            pdb = platform::MappedFile::OfPath(imagePath.substr(0, slash == std::string::npos ? 0 : slash + 1) +
                                               named.substr(nameAt == std::string::npos ? 0 : nameAt + 1));
        }
        // Picks the sources strictly below root. The comparison is byte for byte, so root must
        // already have the form ComparablePath gives; an empty root matches no source.
        return PdbOptimised(pdb.Bytes(), [&](const std::string& source) {
            const std::string comparable = ComparablePath(source);
            return !root.empty() && comparable.size() > root.size() && comparable.compare(0, root.size(), root) == 0;
        });
    }

    platform::DebugLoop& m_Loop;
    std::map<std::uint32_t, std::unique_ptr<platform::ProcessSymbols>> m_Symbols;
    double m_Seconds = 0;
};

// This process's view of where programs lie, as a shell's.
ProgramEnvironment Environment(const std::vector<std::string>& systemFolders) {
    ProgramEnvironment environment;
    environment.currentFolder = platform::FullPath(".");
    environment.path = platform::EnvironmentVariable("PATH");
    environment.pathExtensions = platform::EnvironmentVariable("PATHEXT");
    environment.systemFolder = systemFolders.empty() ? std::string() : systemFolders.front();
    environment.isFile = [](const std::string& path) { return platform::IsFile(path); };
    // The start call takes a long path in its short form, and under Wine only with the prefix
    // that keeps the system from reading the name again.
    environment.shortPath = [](const std::string& path) {
        const std::string shorter = platform::ShortPath(path);
        // An empty answer stays empty, so that a path without a short form is not turned into a
        // bare prefix.
        return shorter.empty() ? shorter : "\\\\?\\" + shorter;
    };
    return environment;
}

// Gives each requested line a default outcome, so a caller can index the lines by the request even
// when nothing ran.
CollectResult NotStarted(const CollectRequest& request, const std::string& why) {
    CollectResult result;
    result.end = ProgramEnd::kNotStarted;
    result.startError = why;
    result.lines.assign(request.lines.size(), LineOutcome{});
    return result;
}

}  // namespace

// The cache lasts for this one call, so nothing read of an image is kept for the next.
CollectResult Collect(const CollectRequest& request, CollectControl& control) {
    ModuleCache cache;
    return Collect(request, control, cache);
}

CollectResult Collect(const CollectRequest& request, CollectControl& control, ModuleCache& cache) {
    const std::vector<std::string> systemFolders = platform::SystemFolders();
    const ProgramStart start = PlanProgramStart(request.program, request.arguments, Environment(systemFolders));
    if (!start.refusal.empty()) return NotStarted(request, start.refusal);
    // A program built for another machine is told before it starts: its breakpoints would be
    // another instruction set's.
    try {
        std::string headers(4096, '\0');
        // The string is cut to the bytes really read, so a file shorter than 4096 bytes is not
        // judged by padding.
        headers.resize(platform::File::OpenForReading(start.application).Read(&headers[0], headers.size()));
        const std::uint16_t machine = ImageMachine(headers);
        if (machine == kMachineI386) {
            return NotStarted(request, "a 32-bit program: the collector measures 64-bit (x64) programs only");
        }
        // A machine of 0 is let through: only a machine that was recognised as something other
        // than x64 is refused here.
        if (machine != 0 && machine != kMachineAmd64) {
            return NotStarted(request,
                              "a program for another machine: the collector measures 64-bit (x64) programs only");
        }
    } catch (const std::exception&) {
        // A file that cannot be read here is left to the start, which names the fault.
    }

    // The solution folder falls back to the working folder, and that to the current one. With
    // slnFolder empty and workingFolder D:\w, the result is D:\w.
    const std::string solution = platform::FullPath(
        request.slnFolder.empty() ? (request.workingFolder.empty() ? "." : request.workingFolder) : request.slnFolder);
    // The Collection gets its own copy with the folder in UTF-8. The start below still uses the
    // caller's request, whose paths are ANSI.
    CollectRequest resolved = request;
    resolved.slnFolder = platform::AnsiToUtf8(solution);
    for (MeasuredLine& line : resolved.lines) line.path = line.path;
    CollectionSetting setting;
    setting.systemFolders = systemFolders;
    setting.ansiToUtf8 = [](const std::string& ansi) { return platform::AnsiToUtf8(ansi); };
    const std::string below = solution.empty() || solution.back() == '\\' ? solution : solution + "\\";
    // Names come in as UTF-8 and are turned to ANSI before they are joined. The folder is captured
    // by value, so the function does not depend on this scope.
    setting.exists = [below](const std::string& relative) {
        return platform::PathExists(below + platform::Utf8ToAnsi(relative));
    };

    // Declared before target and modules, which refer to it, so that it is destroyed after them.
    platform::DebugLoop loop;
    LoopTarget target(loop);
    ImageSource modules(loop);
    Collection collection(resolved, setting, target, modules, &cache);
    unsigned long error = 0;
    // Taken before the start, so the program's seconds include the time to launch it.
    const Clock::time_point begin = Clock::now();
    if (!loop.Start(start.application, start.commandLine, request.workingFolder, request.outputFile, error)) {
        // The system's words (ANSI), with its code for a search.
        return NotStarted(request, platform::SystemErrorText(error) + " (" + std::to_string(error) + ")");
    }
    collection.Started();
    // The clock and the stop flag are looked at before each wait, so a program that raises no
    // events can still be ended. That look may itself finish the collection, hence the second
    // check.
    while (!collection.Done()) {
        collection.OnTime(Seconds(begin, Clock::now()), control.Stopped());
        if (collection.Done()) break;
        platform::DebugEvent event;
        if (!loop.Wait(kWaitMilliseconds, event)) continue;
        const bool handled = collection.OnEvent(event, Seconds(begin, Clock::now()));
        // Each event received is continued, even the one that completes the collection: Windows
        // keeps the process that reported it halted until then.
        loop.Continue(event, handled);
    }
    return collection.Finish(Seconds(begin, Clock::now()), modules.SymbolSeconds());
}

// Each early return fills refusal and gives a result that did not start. Past those checks, the
// outcome is merged from the single runs.
CollectResult CollectEachTest(const CollectRequest& request, unsigned jobs, CollectControl& control,
                              const std::function<void(std::size_t done, std::size_t all)>& progress,
                              std::string& refusal) {
    const ProgramStart start =
        PlanProgramStart(request.program, request.arguments, Environment(platform::SystemFolders()));
    // Only a GoogleTest program is asked for its tests: another program would take the listing
    // flag for anything, or run.
    const platform::MappedFile image = platform::MappedFile::OfPath(start.application);
    // One refusal covers three cases: the start was refused, the file could not be read, or it is
    // not a GoogleTest program.
    if (!start.refusal.empty() || image.Bytes().empty() || !IsGoogleTestProgram(image.Bytes())) {
        refusal = request.program +
                  " is not a GoogleTest program: --each-test runs a GoogleTest program's tests "
                  "one in each process";
        return NotStarted(request, refusal);
    }
    // The caller's arguments go along, so the program lists its tests under the same arguments it
    // will run with.
    std::vector<std::string> listArguments = request.arguments;
    listArguments.push_back("--gtest_list_tests");
    const std::string commandLine = text::CommandLine(request.program, listArguments);
    std::string output;
    unsigned long exitCode = 0, error = 0;
    constexpr unsigned long kListMilliseconds = 120000;
    if (!platform::RunForOutput(start.application, commandLine, kListMilliseconds, output, exitCode, error)) {
        refusal = request.program + " could not be started to list its tests: " + platform::SystemErrorText(error);
        return NotStarted(request, refusal);
    }
    const std::optional<std::vector<std::string>> tests = ParseGoogleTestList(output);
    // Both must hold: a list that parses is still refused when the exit code is not 0.
    if (exitCode != 0 || !tests) {
        refusal =
            request.program + " listed no tests (--gtest_list_tests ended with code " + std::to_string(exitCode) + ")";
        return NotStarted(request, refusal);
    }

    // Sized once before the threads start, so each worker fills its own element without a lock,
    // and the runs keep the listing's order whichever ends first.
    std::vector<EachTestRun> runs(tests->size());
    ModuleCache cache;
    const auto begin = Clock::now();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex progressMutex;
    auto work = [&] {
        while (!control.Stopped()) {
            // The atomic step gives each index to one worker. With 3 tests and 2 workers, indexes
            // 0 to 2 are run, and 3 and 4 send the workers home.
            const std::size_t index = next++;
            if (index >= runs.size()) return;
            CollectRequest one = request;
            one.arguments = ArgumentsForTest(request.arguments, (*tests)[index]);
            // The name also marks the run as begun; runs whose name is still empty are dropped
            // before merging.
            runs[index].name = (*tests)[index];
            runs[index].commandLine = platform::AnsiToUtf8(text::CommandLine(request.program, one.arguments));
            runs[index].result = Collect(one, control, cache);
            const std::size_t finished = ++done;
            // One worker at a time calls progress, so the callback needs no lock of its own, but
            // it may run on any of the workers' threads.
            std::lock_guard<std::mutex> lock(progressMutex);
            if (progress) progress(finished, runs.size());
        }
    };
    // Never more workers than tests and never fewer than one: 8 jobs for 3 tests give 3, and 0
    // jobs give 1.
    const unsigned threads = std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(runs.size())));
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread is a worker too.
    for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must have ended before the runs
    // are read or the function returns.
    for (std::thread& worker : workers) worker.join();
    // Tests a stop kept from running are left out.
    std::vector<EachTestRun> ran;
    for (EachTestRun& run : runs) {
        if (!run.name.empty()) ran.push_back(std::move(run));
    }
    CollectResult merged = MergeTestRuns(ran, request.lines.size(), control.Stopped());
    // Time by the clock for the whole set, the listing left out. Tests that ran side by side are
    // thus not added up.
    merged.programSeconds = Seconds(begin, Clock::now());
    return merged;
}

}  // namespace collect
