#include "collect/collection.h"

#include <algorithm>

#include "collect/pe_image.h"

namespace collect {

namespace {

// After everything has been told to end, how long its exit events may take to come.
constexpr double kDrainSeconds = 10;
// An exception raised while the system dispatches another one of the same thread lies deeper on
// its stack by at least the processor context the dispatcher keeps there.
constexpr std::uint64_t kDispatchFrame = 0x4D0;

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a comparable path, with its separator ("" for a bare name).
std::string FolderOf(const std::string& comparable) {
    const std::size_t slash = comparable.rfind('\\');
    return slash == std::string::npos ? std::string() : comparable.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& comparable) {
    return (!comparable.empty() && comparable[0] == '\\') || (comparable.size() > 1 && comparable[1] == ':');
}

// A process's breakpoints reach it through the collection's target.
class ProcessTarget : public Target {
  public:
    ProcessTarget(DebugTarget& target, std::uint32_t processId) : m_Target(target), m_ProcessId(processId) {}
    bool ReadBytes(std::uint64_t address, std::uint8_t* bytes, std::size_t size) override {
        return m_Target.Read(m_ProcessId, address, bytes, size);
    }
    bool WriteBytes(std::uint64_t address, const std::uint8_t* bytes, std::size_t size) override {
        return m_Target.WriteCode(m_ProcessId, address, bytes, size);
    }
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) override {
        return m_Target.SetInstructionPointer(threadId, address, trap);
    }
    void RunOnly(const std::vector<std::uint32_t>& threadIds) override { m_Target.RunOnly(m_ProcessId, threadIds); }
    bool Registers(std::uint32_t threadId, platform::ThreadRegisters& registers) override {
        return m_Target.Registers(threadId, registers);
    }

  private:
    DebugTarget& m_Target;
    std::uint32_t m_ProcessId;
};

}  // namespace

// Exceptions a thread raised one inside the dispatch of the other, with no sign of the thread
// running its own code in between.
struct Collection::Thread {
    std::uint32_t firstException = 0;
    std::uint64_t deepest = 0;  // the stack pointer of the last of them
    std::size_t nested = 0;     // how many
};

struct Collection::Process {
    Process(bool count, LineHits& hits) : breakpoints(count, hits) {}
    BreakpointTable breakpoints;
    std::set<std::uint64_t> modules;  // bases of the modules measured in it
    std::string image;                // its executable's file name
    bool loaderBreakSeen = false;
    bool loaderBreak32Seen = false;
    bool thirtyTwoBit = false;
    std::uint32_t lastPassedException = 0;  // the last exception passed on to the program
    std::map<std::uint32_t, Thread> threads;
    // Ended inside the dispatch of an exception: its code.
    std::optional<std::uint32_t> diedDispatching;
    std::optional<std::uint32_t> crashed;  // a second-chance exception's code
    // As a test: how it was started, when, and whether its own code is measured.
    std::string commandLine;
    double started = 0;
    bool measured = false;

    void Ran(std::uint32_t threadId) { threads.erase(threadId); }
};

std::shared_ptr<const ModuleRead> ModuleCache::Find(const std::string& identity) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto found = m_Reads.find(identity);
    return found == m_Reads.end() ? nullptr : found->second;
}

void ModuleCache::Keep(const std::string& identity, std::shared_ptr<const ModuleRead> read) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reads.emplace(identity, std::move(read));
}

Collection::Collection(const CollectRequest& request, const CollectionSetting& setting, DebugTarget& target,
                       ModuleSource& modules, ModuleCache* cache)
    : m_Request(request),
      m_Setting(setting),
      m_Target(target),
      m_Modules(modules),
      m_Hits(request.count ? request.maxHits : 0),
      m_Cache(cache != nullptr ? *cache : m_OwnCache) {
    // The measured files, once each: by their path below the solution folder when they lie there.
    std::string folder = ComparablePath(request.slnFolder);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::map<std::string, int> fileIndex;
    std::vector<std::string> matched;
    for (const MeasuredLine& line : request.lines) {
        std::string key = ComparablePath(line.path);
        std::string name = line.path;
        if (IsAbsolute(key) && folder.size() > 1 && key.size() > folder.size() && key.rfind(folder, 0) == 0) {
            key = key.substr(folder.size());
            name = key;
        }
        auto found = fileIndex.find(key);
        if (found == fileIndex.end()) {
            found = fileIndex.emplace(key, static_cast<int>(m_FileNames.size())).first;
            m_FileNames.push_back(line.path);
            matched.push_back(name);
        }
        m_LineFile.push_back(found->second);
        m_Measured.insert({found->second, static_cast<std::uint32_t>(line.line)});
    }
    m_Matcher = std::make_unique<FileMatcher>(matched);
    for (const std::string& system : setting.systemFolders) {
        std::string comparable = ComparablePath(setting.ansiToUtf8 ? setting.ansiToUtf8(system) : system);
        if (comparable.empty()) continue;
        if (comparable.back() != '\\') comparable += '\\';
        m_SystemFolders.push_back(comparable);
    }
}

Collection::~Collection() = default;

void Collection::Started() {
    m_Result.end = ProgramEnd::kExited;
}

bool Collection::IsSystemModule(const std::string& image) const {
    const std::string folder = FolderOf(image);
    // The program's own modules are measured wherever it lies.
    if (!m_ProgramFolder.empty() && folder == m_ProgramFolder) return false;
    for (const std::string& system : m_SystemFolders) {
        if (folder == system) return true;
        // The side-by-side store keeps each DLL in a folder of its own below it.
        if (system.size() > 7 && system.compare(system.size() - 7, 7, "winsxs\\") == 0 && folder.rfind(system, 0) == 0)
            return true;
    }
    return false;
}

void Collection::AddNote(const std::string& image, ModuleNote::Kind kind) {
    const std::string name = FileName(image);
    for (const ModuleNote& note : m_Notes) {
        if (note.kind == kind && note.name == name) return;
    }
    m_Notes.push_back(ModuleNote{name, kind});
}

void Collection::LoadModule(const platform::DebugEvent& event, Process& process) {
    if (event.image.empty()) return;
    const std::string comparable =
        ComparablePath(m_Setting.ansiToUtf8 ? m_Setting.ansiToUtf8(event.image) : event.image);
    // The system's DLLs come from its folder, whatever the name; the first of them, ntdll.dll,
    // shows the folder of the system's own (Wine keeps them out of the system folder).
    if (FileName(comparable) == "ntdll.dll" && event.kind == platform::DebugEvent::Kind::kLoadModule) {
        const std::string folder = FolderOf(comparable);
        if (!folder.empty() && folder != m_ProgramFolder &&
            std::find(m_SystemFolders.begin(), m_SystemFolders.end(), folder) == m_SystemFolders.end())
            m_SystemFolders.push_back(folder);
    }
    if (event.kind == platform::DebugEvent::Kind::kLoadModule && IsSystemModule(comparable)) {
        m_SystemModulesSkipped.insert(FileName(comparable));
        return;
    }
    if (process.thirtyTwoBit) {
        AddNote(event.image, ModuleNote::Kind::kNot64Bit);
        return;
    }
    // Wine reports some DLLs loaded a second time at the same place without unloading them first.
    if (process.modules.count(event.base) != 0) return;
    LineQuestion question;
    question.files = m_Matcher.get();
    question.lines = &m_Measured;
    question.exists = m_Setting.exists;
    question.ansiToUtf8 = m_Setting.ansiToUtf8;
    const std::string identity = m_Modules.Identity(event);
    std::shared_ptr<const ModuleRead> kept = identity.empty() ? nullptr : m_Cache.Find(identity);
    if (!kept) {
        kept = std::make_shared<const ModuleRead>(m_Modules.Read(event, question));
        if (identity.empty()) {
            m_Unkept.push_back(kept);
        } else {
            m_Cache.Keep(identity, kept);
        }
    }
    const ModuleRead& read = *kept;
    if (read.machine != 0 && read.machine != kMachineAmd64) {
        if (event.kind == platform::DebugEvent::Kind::kCreateProcess) process.thirtyTwoBit = true;
        AddNote(event.image, ModuleNote::Kind::kNot64Bit);
        return;
    }
    if (!read.lines || !read.lines->lineInformation || !read.lines->solutionFiles) {
        AddNote(event.image, ModuleNote::Kind::kNoDebugInformation);
        return;
    }
    const ModuleLines& lines = *read.lines;
    for (const AmbiguousFile& ambiguous : lines.ambiguous) {
        auto known = std::find_if(m_Ambiguous.begin(), m_Ambiguous.end(),
                                  [&](const AmbiguousFile& other) { return other.measured == ambiguous.measured; });
        if (known == m_Ambiguous.end()) known = m_Ambiguous.insert(m_Ambiguous.end(), {ambiguous.measured, {}});
        for (const std::string& file : ambiguous.moduleFiles) {
            if (std::find(known->moduleFiles.begin(), known->moduleFiles.end(), file) == known->moduleFiles.end())
                known->moduleFiles.push_back(file);
        }
    }
    // Optimised code of the program's own is named whatever files changed: a changed header need not
    // be a unit of its own, and its lines may have been inlined away.
    if (read.optimised) AddNote(event.image, ModuleNote::Kind::kOptimised);
    if (lines.listedFiles.empty()) return;
    process.measured = true;
    m_Listed.insert(lines.listedFiles.begin(), lines.listedFiles.end());
    m_WithCode.insert(lines.withCode.begin(), lines.withCode.end());
    process.modules.insert(event.base);
    std::vector<BreakSite> sites = lines.sites;
    for (BreakSite& site : sites) site.address += event.base;
    ProcessTarget target(m_Target, event.processId);
    process.breakpoints.AddModule(event.base, sites, target);
}

bool Collection::OnException(const platform::DebugEvent& event, Process& process) {
    ProcessTarget target(m_Target, event.processId);
    const std::uint32_t code = event.exceptionCode;
    if (code == platform::kExceptionBreakpoint || code == platform::kExceptionBreakpoint32) {
        if (process.breakpoints.OnBreakpoint(event.threadId, event.exceptionAddress, target)) {
            ++m_Result.breakpointStops;
            process.Ran(event.threadId);
            return true;
        }
        // The loader's breakpoint, there for a debugger only (a 32-bit process has a second one).
        bool& seen = code == platform::kExceptionBreakpoint ? process.loaderBreakSeen : process.loaderBreak32Seen;
        if (!seen) {
            seen = true;
            if (code == platform::kExceptionBreakpoint) m_Target.HideDebugger(event.processId);
            return true;
        }
    } else if (code == platform::kExceptionSingleStep || code == platform::kExceptionSingleStep32) {
        if (process.breakpoints.OnSingleStep(event.threadId, target)) {
            process.Ran(event.threadId);
            return true;
        }
    }
    platform::ThreadRegisters registers;
    const bool known = m_Target.Registers(event.threadId, registers);
    if (known && code != platform::kExceptionBreakpoint && code != platform::kExceptionSingleStep)
        process.breakpoints.OnOtherException(event.threadId, registers.instructionPointer, target);
    // The program's own: it gets it as it would without us.
    process.lastPassedException = code;
    if (!event.firstChance) {
        if (!process.crashed) process.crashed = code;
        if (event.processId == m_RootId && m_Result.end == ProgramEnd::kExited) {
            m_Result.end = ProgramEnd::kCrashed;
            m_Result.exception = code;
        }
        return false;
    }
    if (known) {
        Thread& thread = process.threads[event.threadId];
        if (thread.nested > 0 && registers.stackPointer + kDispatchFrame <= thread.deepest) {
            ++thread.nested;
        } else {
            thread.firstException = code;
            thread.nested = 1;
        }
        thread.deepest = registers.stackPointer;
    }
    return false;
}

void Collection::RecordTest(const Process& process, std::optional<std::uint32_t> exitCode, double seconds) {
    if (!process.measured) return;
    TestRun test;
    test.commandLine = process.commandLine;
    test.image = process.image;
    test.seconds = seconds - process.started;
    if (process.crashed || process.diedDispatching) {
        test.end = ProgramEnd::kCrashed;
        test.exception = process.crashed ? *process.crashed : *process.diedDispatching;
    } else if (m_EndedAt && m_Result.end != ProgramEnd::kExited) {
        test.end = m_Result.end;  // the time-out or the stop ended it
    } else if (m_EndedAt || !exitCode) {
        // It outlived the program, which ended the run.
        test.endedWithProgram = true;
        test.exitCode = exitCode.value_or(0);
    } else {
        test.exitCode = *exitCode;
    }
    const std::size_t index = m_Tests.size();
    m_Tests.push_back(test);
    for (const auto& line : process.breakpoints.Reached()) m_TestsOfLine[line].push_back(index);
}

void Collection::EndEverything(double seconds) {
    m_Target.EndAll();
    if (!m_EndedAt) m_EndedAt = seconds;
}

void Collection::OnProcessExit(const platform::DebugEvent& event, double seconds) {
    auto found = m_Processes.find(event.processId);
    if (found == m_Processes.end()) return;
    Process& process = *found->second;
    // A thread that ended inside the dispatch of an exception raised inside the dispatch of
    // another: the process was ended by that exception, whatever code its exit gives.
    for (const auto& [id, thread] : process.threads) {
        if (thread.nested >= 2 && !process.diedDispatching) process.diedDispatching = thread.firstException;
    }
    if (event.processId == m_RootId) {
        m_Result.exitCode = event.exitCode;
        m_RootExited = true;
        if (m_Result.end == ProgramEnd::kExited) {
            if (process.diedDispatching) {
                m_Result.end = ProgramEnd::kCrashed;
                m_Result.exception = *process.diedDispatching;
            } else if (process.lastPassedException != 0 && process.lastPassedException == event.exitCode) {
                // An exception it passed on and nobody handled ends a process with its code.
                m_Result.end = ProgramEnd::kCrashed;
                m_Result.exception = event.exitCode;
            }
        }
    }
    RecordTest(process, event.exitCode, seconds);
    m_Modules.ProcessEnded(event.processId);
    m_Processes.erase(found);
    if (event.processId == m_RootId && !m_EndedAt && !m_Processes.empty()) {
        // The run ends with the program: what it leaves running is ended with it.
        for (const auto& [id, left] : m_Processes) m_Result.endedWithProgram.push_back(left->image);
        EndEverything(seconds);
    }
}

bool Collection::OnEvent(const platform::DebugEvent& event, double seconds) {
    using Kind = platform::DebugEvent::Kind;
    if (event.kind == Kind::kCreateProcess) {
        if (!m_RootSeen) {
            m_RootSeen = true;
            m_RootId = event.processId;
            m_ProgramFolder =
                FolderOf(ComparablePath(m_Setting.ansiToUtf8 ? m_Setting.ansiToUtf8(event.image) : event.image));
        }
        auto process = std::make_unique<Process>(m_Request.count, m_Hits);
        process->image = FileName(event.image);
        process->commandLine = m_Target.CommandLine(event.processId);
        process->started = seconds;
        Process& created = *process;
        m_Processes[event.processId] = std::move(process);
        LoadModule(event, created);
        return true;
    }
    auto found = m_Processes.find(event.processId);
    if (found == m_Processes.end()) return event.kind != Kind::kException;
    Process& process = *found->second;
    switch (event.kind) {
        case Kind::kLoadModule:
            process.Ran(event.threadId);
            LoadModule(event, process);
            break;
        case Kind::kUnloadModule:
            process.Ran(event.threadId);
            if (process.modules.erase(event.base) != 0) process.breakpoints.RemoveModule(event.base);
            break;
        case Kind::kExitThread: {
            const auto thread = process.threads.find(event.threadId);
            if (thread != process.threads.end() && thread->second.nested >= 2 && !process.diedDispatching)
                process.diedDispatching = thread->second.firstException;
            process.threads.erase(event.threadId);
            ProcessTarget target(m_Target, event.processId);
            process.breakpoints.OnThreadExit(event.threadId, target);
            break;
        }
        case Kind::kExitProcess:
            OnProcessExit(event, seconds);
            break;
        case Kind::kException:
            return OnException(event, process);
        case Kind::kCreateThread:
        case Kind::kOther:
            process.Ran(event.threadId);
            break;
        case Kind::kCreateProcess:
            break;
    }
    return true;
}

void Collection::OnTime(double seconds, bool stopAsked) {
    if (!m_EndedAt && !m_RootExited) {
        const bool timedOut = m_Request.timeoutSeconds != 0 && seconds >= m_Request.timeoutSeconds;
        if (timedOut || stopAsked) {
            m_Result.end = timedOut ? ProgramEnd::kTimedOut : ProgramEnd::kStopped;
            EndEverything(seconds);
        }
    } else if (stopAsked && !m_EndedAt) {
        EndEverything(seconds);
    }
    if (m_EndedAt && seconds - *m_EndedAt > kDrainSeconds) m_GaveUp = true;
}

bool Collection::Done() const {
    return m_GaveUp || (m_RootSeen && m_Processes.empty());
}

CollectResult Collection::Finish(double programSeconds, double symbolSeconds) {
    // Processes whose exit never came were ended by the collector.
    for (const auto& [id, process] : m_Processes) RecordTest(*process, std::nullopt, programSeconds);
    m_Processes.clear();
    CollectResult result = m_Result;
    result.tests = m_Tests;
    result.programSeconds = programSeconds;
    result.symbolSeconds = symbolSeconds;
    result.lines.resize(m_Request.lines.size());
    for (std::size_t i = 0; i < m_Request.lines.size(); ++i) {
        const int file = m_LineFile[i];
        const auto line = static_cast<std::uint32_t>(m_Request.lines[i].line);
        LineOutcome& outcome = result.lines[i];
        if (m_Listed.count(file) == 0) {
            outcome.noCode = NoCode::kFileNotLoaded;
        } else if (m_WithCode.count({file, line}) == 0) {
            outcome.noCode = NoCode::kNoCodeAtLine;
        } else {
            outcome.hits = m_Hits.Hits(file, line);
            const auto tests = m_TestsOfLine.find({file, static_cast<std::uint32_t>(line)});
            if (tests != m_TestsOfLine.end()) outcome.tests = tests->second;
        }
    }
    for (std::size_t file = 0; file < m_FileNames.size(); ++file) {
        if (m_Listed.count(static_cast<int>(file)) != 0) {
            result.anyDebugInformation = true;
        } else {
            result.unmatchedFiles.push_back(m_FileNames[file]);
        }
    }
    for (const AmbiguousFile& ambiguous : m_Ambiguous) {
        result.ambiguousFiles.push_back(AmbiguousName{ambiguous.measured, ambiguous.moduleFiles});
    }
    result.systemModulesSkipped = m_SystemModulesSkipped.size();
    result.modules = m_Notes;
    return result;
}

}  // namespace collect
