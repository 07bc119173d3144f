#include "collect/collector.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>

#include "collect/breakpoint_table.h"
#include "collect/line_index.h"
#include "collect/optimisation.h"
#include "platform/debug_loop.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/symbols.h"

namespace collect {

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for a debug event lasts: a stop or a time-out is seen within this.
constexpr unsigned long kWaitMilliseconds = 50;
// After the program has been ended, how long its exit events may take to come.
constexpr double kDrainSeconds = 10;
// The exit code of a program ended by a stop or a time-out.
constexpr std::uint32_t kEndedCode = 1;

bool IsLeadByte932(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// One argument as the C runtime splits a command line.
std::string Quote(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        char c = argument[i];
        if (IsLeadByte932(static_cast<unsigned char>(c)) && i + 1 < argument.size()) {
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted.append(argument, i, 2);
            ++i;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string FileName(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

class ProcessTarget : public Target {
  public:
    ProcessTarget(platform::DebugLoop& loop, std::uint32_t processId) : m_Loop(loop), m_ProcessId(processId) {}
    bool ReadBytes(std::uint64_t address, std::uint8_t* bytes, std::size_t size) override {
        return m_Loop.Read(m_ProcessId, address, bytes, size);
    }
    bool WriteBytes(std::uint64_t address, const std::uint8_t* bytes, std::size_t size) override {
        return m_Loop.WriteCode(m_ProcessId, address, bytes, size);
    }
    bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) override {
        return m_Loop.SetInstructionPointer(threadId, address, trap);
    }
    void RunOnly(const std::vector<std::uint32_t>& threadIds) override { m_Loop.RunOnly(m_ProcessId, threadIds); }

  private:
    platform::DebugLoop& m_Loop;
    std::uint32_t m_ProcessId;
};

struct DebuggedProcess {
    DebuggedProcess(void* handle, bool count, LineHits& hits) : symbols(handle), breakpoints(count, hits) {}
    platform::ProcessSymbols symbols;
    BreakpointTable breakpoints;
    std::set<std::uint64_t> modules;  // bases with symbols loaded
    bool loaderBreakSeen = false;
    std::uint32_t lastPassedException = 0;  // the last exception passed on to the program
};

class Collection {
  public:
    Collection(const CollectRequest& request, CollectControl& control)
        : m_Request(request), m_Control(control), m_Hits(request.count ? request.maxHits : 0), m_Matcher({}) {
        // The measured files, once each, in the system's code page as line tables name them.
        std::map<std::string, int> fileIndex;
        std::string folder = ComparablePath(
            platform::FullPath(request.slnFolder.empty() ? (request.workingFolder.empty() ? "." : request.workingFolder)
                                                         : request.slnFolder));
        if (!folder.empty() && folder.back() != '\\') folder += '\\';
        for (const MeasuredLine& line : request.lines) {
            std::string ansi = platform::Utf8ToAnsi(line.path);
            // A file named by its full path is matched by its path below the solution folder.
            if (folder.size() > 1 && ComparablePath(ansi).rfind(folder, 0) == 0)
                ansi = ComparablePath(ansi).substr(folder.size());
            std::string key = ComparablePath(ansi);
            auto found = fileIndex.find(key);
            if (found == fileIndex.end()) {
                found = fileIndex.emplace(key, static_cast<int>(m_Files.size())).first;
                m_Files.push_back(ansi);
                m_FileNames.push_back(line.path);
            }
            m_LineFile.push_back(found->second);
            m_Measured.insert({found->second, static_cast<std::uint32_t>(line.line)});
        }
        m_Matcher = FileMatcher(m_Files);
        m_FileListed.assign(m_Files.size(), false);
    }

    CollectResult Run();

  private:
    void OnEvent(const platform::DebugEvent& event, CollectResult& result);
    void LoadModule(const platform::DebugEvent& event);
    bool OnException(const platform::DebugEvent& event, CollectResult& result);
    void AddNote(const std::string& image, ModuleNote::Kind kind);
    bool MeasuredCodeOptimised(const std::string& image) const;

    const CollectRequest& m_Request;
    CollectControl& m_Control;
    platform::DebugLoop m_Loop;
    LineHits m_Hits;
    std::vector<std::string> m_Files;      // ANSI
    std::vector<std::string> m_FileNames;  // as the request named them
    std::vector<int> m_LineFile;           // per request line
    FileMatcher m_Matcher;
    std::vector<bool> m_FileListed;  // some loaded module's table lists the file
    std::set<std::pair<int, std::uint32_t>> m_Measured;
    std::set<std::pair<int, std::uint32_t>> m_WithCode;  // lines some loaded module has code for
    std::map<std::uint32_t, std::unique_ptr<DebuggedProcess>> m_Processes;
    std::vector<ModuleNote> m_Notes;
    std::uint32_t m_RootId = 0;
    bool m_RootSeen = false;
    double m_SymbolSeconds = 0;
};

void Collection::AddNote(const std::string& image, ModuleNote::Kind kind) {
    std::string name = FileName(image);
    for (const ModuleNote& note : m_Notes) {
        if (note.kind == kind && note.name == name) return;
    }
    m_Notes.push_back(ModuleNote{name, kind});
}

bool Collection::MeasuredCodeOptimised(const std::string& image) const {
    std::string bytes;
    try {
        bytes = platform::File::OpenForReading(image).ReadAll();
    } catch (const std::exception&) {
        // A module that cannot be read again gets no warning; its lines are measured all the same.
        return false;
    }
    for (const CompileUnit& unit : DwarfCompileUnits(bytes)) {
        if (m_Matcher.Match(unit.name) >= 0 && ProducerOptimised(unit.producer)) return true;
    }
    return false;
}

void Collection::LoadModule(const platform::DebugEvent& event) {
    auto process = m_Processes.find(event.processId);
    if (process == m_Processes.end()) return;
    DebuggedProcess& debugged = *process->second;
    // The system's own DLLs hold no measured line, and reading their information costs.
    if (event.image.empty() || platform::IsSystemFile(event.image)) return;
    // Wine reports some DLLs loaded a second time at the same place without unloading them first.
    if (debugged.modules.count(event.base) != 0) return;
    Clock::time_point start = Clock::now();
    bool loaded = debugged.symbols.Load(event.imageFile, event.image, event.base);
    std::vector<LineRecord> records;
    if (loaded) {
        debugged.modules.insert(event.base);
        debugged.symbols.EnumerateLines(event.base, [&](const platform::LineRecord& record) {
            records.push_back(LineRecord{m_Matcher.Match(record.file), record.line, record.address});
        });
    }
    m_SymbolSeconds += Seconds(start, Clock::now());
    if (records.empty()) {
        AddNote(event.image, ModuleNote::Kind::kNoDebugInformation);
        return;
    }
    bool measured = false;
    for (const LineRecord& record : records) {
        if (record.file < 0) continue;
        measured = true;
        m_FileListed[record.file] = true;
        m_WithCode.insert({record.file, record.line});
    }
    if (!measured) return;
    if (MeasuredCodeOptimised(event.image)) AddNote(event.image, ModuleNote::Kind::kOptimised);
    ProcessTarget target(m_Loop, event.processId);
    // The table lists every line of a measured file; only the measured lines get a breakpoint.
    std::vector<BreakSite> sites = BreakSites(std::move(records));
    sites.erase(std::remove_if(sites.begin(), sites.end(),
                               [&](const BreakSite& site) {
                                   return m_Measured.count({site.file, site.line}) == 0;
                               }),
                sites.end());
    debugged.breakpoints.AddModule(event.base, sites, target);
}

bool Collection::OnException(const platform::DebugEvent& event, CollectResult& result) {
    auto process = m_Processes.find(event.processId);
    if (process == m_Processes.end()) return false;
    DebuggedProcess& debugged = *process->second;
    ProcessTarget target(m_Loop, event.processId);
    if (event.exceptionCode == platform::kExceptionBreakpoint) {
        if (debugged.breakpoints.OnBreakpoint(event.threadId, event.exceptionAddress, target)) {
            ++result.breakpointStops;
            return true;
        }
        if (!debugged.loaderBreakSeen) {
            // The loader's breakpoint, there for a debugger only.
            debugged.loaderBreakSeen = true;
            return true;
        }
    } else if (event.exceptionCode == platform::kExceptionSingleStep) {
        if (debugged.breakpoints.OnSingleStep(event.threadId, target)) return true;
    } else {
        std::uint64_t at = 0;
        if (m_Loop.InstructionPointer(event.threadId, at))
            debugged.breakpoints.OnOtherException(event.threadId, at, target);
    }
    // The program's own: it gets it as it would without us.
    debugged.lastPassedException = event.exceptionCode;
    if (!event.firstChance && event.processId == m_RootId && result.end == ProgramEnd::kExited) {
        result.end = ProgramEnd::kCrashed;
        result.exception = event.exceptionCode;
    }
    return false;
}

void Collection::OnEvent(const platform::DebugEvent& event, CollectResult& result) {
    using Kind = platform::DebugEvent::Kind;
    bool handled = true;
    switch (event.kind) {
        case Kind::kCreateProcess: {
            if (!m_RootSeen) {
                m_RootSeen = true;
                m_RootId = event.processId;
            }
            m_Processes[event.processId] =
                std::make_unique<DebuggedProcess>(m_Loop.ProcessHandle(event.processId), m_Request.count, m_Hits);
            LoadModule(event);
            break;
        }
        case Kind::kLoadModule:
            LoadModule(event);
            break;
        case Kind::kUnloadModule: {
            auto process = m_Processes.find(event.processId);
            if (process != m_Processes.end() && process->second->modules.erase(event.base) != 0) {
                process->second->breakpoints.RemoveModule(event.base);
                process->second->symbols.Unload(event.base);
            }
            break;
        }
        case Kind::kExitThread: {
            auto process = m_Processes.find(event.processId);
            if (process != m_Processes.end()) {
                ProcessTarget target(m_Loop, event.processId);
                process->second->breakpoints.OnThreadExit(event.threadId, target);
            }
            break;
        }
        case Kind::kExitProcess: {
            auto process = m_Processes.find(event.processId);
            if (event.processId == m_RootId) {
                result.exitCode = event.exitCode;
                // An exception it passed on and nobody handled ends a process with its code.
                if (result.end == ProgramEnd::kExited && process != m_Processes.end() &&
                    process->second->lastPassedException != 0 &&
                    process->second->lastPassedException == event.exitCode) {
                    result.end = ProgramEnd::kCrashed;
                    result.exception = event.exitCode;
                }
            }
            if (process != m_Processes.end()) m_Processes.erase(process);
            break;
        }
        case Kind::kException:
            handled = OnException(event, result);
            break;
        default:
            break;
    }
    m_Loop.Continue(event, handled);
}

CollectResult Collection::Run() {
    CollectResult result;
    std::string commandLine = Quote(m_Request.program);
    for (const std::string& argument : m_Request.arguments) commandLine += " " + Quote(argument);
    unsigned long error = 0;
    Clock::time_point start = Clock::now();
    if (!m_Loop.Start(m_Request.program, commandLine, m_Request.workingFolder, m_Request.outputFile, error)) {
        result.end = ProgramEnd::kNotStarted;
        // The system's words (ANSI), with its code for a search.
        result.startError = platform::SystemErrorText(error) + " (" + std::to_string(error) + ")";
        result.lines.assign(m_Request.lines.size(), LineOutcome{});
        return result;
    }
    result.end = ProgramEnd::kExited;
    bool ended = false;  // ended by us: a stop or a time-out
    Clock::time_point endedAt{};
    while (!m_RootSeen || !m_Processes.empty()) {
        Clock::time_point now = Clock::now();
        if (!ended) {
            bool timedOut = m_Request.timeoutSeconds != 0 && Seconds(start, now) >= m_Request.timeoutSeconds;
            if (timedOut || m_Control.Stopped()) {
                result.end = timedOut ? ProgramEnd::kTimedOut : ProgramEnd::kStopped;
                m_Loop.EndAll(kEndedCode);
                ended = true;
                endedAt = now;
            }
        } else if (Seconds(endedAt, now) > kDrainSeconds) {
            break;
        }
        platform::DebugEvent event;
        if (!m_Loop.Wait(kWaitMilliseconds, event)) continue;
        OnEvent(event, result);
    }
    result.programSeconds = Seconds(start, Clock::now());
    result.symbolSeconds = m_SymbolSeconds;

    result.lines.resize(m_Request.lines.size());
    for (std::size_t i = 0; i < m_Request.lines.size(); ++i) {
        int file = m_LineFile[i];
        auto line = static_cast<std::uint32_t>(m_Request.lines[i].line);
        LineOutcome& outcome = result.lines[i];
        if (!m_FileListed[file]) {
            outcome.noCode = NoCode::kFileNotLoaded;
        } else if (m_WithCode.count({file, line}) == 0) {
            outcome.noCode = NoCode::kNoCodeAtLine;
        } else {
            outcome.hits = m_Hits.Hits(file, line);
        }
    }
    for (std::size_t file = 0; file < m_Files.size(); ++file) {
        if (m_FileListed[file]) {
            result.anyDebugInformation = true;
        } else {
            result.unmatchedFiles.push_back(m_FileNames[file]);
        }
    }
    result.modules = m_Notes;
    return result;
}

}  // namespace

CollectResult Collect(const CollectRequest& request, CollectControl& control) {
    Collection collection(request, control);
    return collection.Run();
}

}  // namespace collect
