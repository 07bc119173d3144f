// What the collector decides on each event of the program it debugs: which processes and modules
// are measured, where breakpoints go and what a stop at one means, how each process ended and what
// the run reports. Window-free: the debugged processes are reached through DebugTarget and the
// modules' debug information through ModuleSource, so native tests can drive it with a scripted
// stream of events; collector.cpp carries it out with the Win32 debug loop.
#ifndef HITMAPPER_COLLECT_COLLECTION_H_
#define HITMAPPER_COLLECT_COLLECTION_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collect/breakpoint_table.h"
#include "collect/collector.h"
#include "collect/module_lines.h"
#include "platform/debug_event.h"

namespace collect {

// The debugged processes as the collection acts on them.
class DebugTarget {
  public:
    virtual ~DebugTarget() = default;
    virtual bool Read(std::uint32_t processId, std::uint64_t address, std::uint8_t* bytes, std::size_t size) = 0;
    virtual bool WriteCode(std::uint32_t processId, std::uint64_t address, const std::uint8_t* bytes,
                           std::size_t size) = 0;
    virtual bool Registers(std::uint32_t threadId, platform::ThreadRegisters& registers) = 0;
    virtual bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) = 0;
    virtual void RunOnly(std::uint32_t processId, const std::vector<std::uint32_t>& threadIds) = 0;
    // Ends every process of the program (they still report their exits).
    virtual void EndAll() = 0;
    // Makes the process see no debugger (after its loader's breakpoint).
    virtual void HideDebugger(std::uint32_t processId) = 0;
    // The process's command line, UTF-8; "" when unknown.
    virtual std::string CommandLine(std::uint32_t processId) = 0;
};

// What a module's image and debug information say.
struct ModuleRead {
    std::uint16_t machine = 0;         // the image's machine type; 0 unknown
    std::optional<ModuleLines> lines;  // none: the module has no usable line information
    bool optimised = false;            // its own code (below its build folder) was built optimised
};

// Reads loaded modules' debug information. Called on the event that reports the module, with the
// image file still open.
class ModuleSource {
  public:
    virtual ~ModuleSource() = default;
    // What tells this image apart from any other (its path, size and time of change), so that what
    // was read of it is kept for every later load in the run; "" when unknown (read each time).
    virtual std::string Identity(const platform::DebugEvent& loaded) = 0;
    virtual ModuleRead Read(const platform::DebugEvent& loaded, const LineQuestion& question) = 0;
    // The process is gone: whatever was kept for it alone may go.
    virtual void ProcessEnded(std::uint32_t processId) = 0;
};

// What was read of each image (by its identity), shared by collections that may run at once.
class ModuleCache {
  public:
    std::shared_ptr<const ModuleRead> Find(const std::string& identity) const;
    void Keep(const std::string& identity, std::shared_ptr<const ModuleRead> read);

  private:
    mutable std::mutex m_Mutex;
    std::map<std::string, std::shared_ptr<const ModuleRead>> m_Reads;
};

// The collection's view of the environment: where the system's DLLs live, and the solution
// folder's files.
struct CollectionSetting {
    std::vector<std::string> systemFolders;  // any path form; compared as Windows compares them
    ExistsBelowSolution exists;
    text::Cp932ToUtf8 ansiToUtf8;  // ANSI (debug information, module paths) to UTF-8
};

class Collection {
  public:
    // cache: what was read of images, kept beyond this collection; none: kept for this one only.
    Collection(const CollectRequest& request, const CollectionSetting& setting, DebugTarget& target,
               ModuleSource& modules, ModuleCache* cache = nullptr);
    ~Collection();
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // The program was started (time 0 of its run).
    void Started();
    // Decides on one event. True: continue it as handled; false: pass the exception on to the program.
    bool OnEvent(const platform::DebugEvent& event, double secondsSinceStart);
    // Called between events with the time since the program started: ends the program on a stop or
    // at its time-out.
    void OnTime(double secondsSinceStart, bool stopAsked);
    // Nothing is left to wait for.
    bool Done() const;
    // The result, once done (or given up on).
    CollectResult Finish(double programSeconds, double symbolSeconds);

  private:
    struct Process;
    struct Thread;
    void LoadModule(const platform::DebugEvent& event, Process& process);
    bool OnException(const platform::DebugEvent& event, Process& process);
    void OnProcessExit(const platform::DebugEvent& event, double seconds);
    bool IsSystemModule(const std::string& image) const;
    void AddNote(const std::string& image, ModuleNote::Kind kind);
    void EndEverything(double seconds);
    // The process as a test, when its own code is measured; exitCode none: it never reported one.
    void RecordTest(const Process& process, std::optional<std::uint32_t> exitCode, double seconds);

    const CollectRequest& m_Request;
    CollectionSetting m_Setting;
    DebugTarget& m_Target;
    ModuleSource& m_Modules;
    LineHits m_Hits;
    std::vector<std::string> m_FileNames;  // the measured files as the request named them
    std::vector<int> m_LineFile;           // per request line
    std::unique_ptr<FileMatcher> m_Matcher;
    MeasuredLineSet m_Measured;
    MeasuredLineSet m_WithCode;
    std::set<int> m_Listed;
    std::vector<AmbiguousFile> m_Ambiguous;
    ModuleCache m_OwnCache;
    ModuleCache& m_Cache;
    std::vector<std::shared_ptr<const ModuleRead>> m_Unkept;  // reads of images without identity
    std::map<std::uint32_t, std::unique_ptr<Process>> m_Processes;
    std::vector<std::string> m_SystemFolders;  // comparable, each ending in '\'
    std::set<std::string> m_SystemModulesSkipped;
    std::string m_ProgramFolder;  // comparable
    std::vector<ModuleNote> m_Notes;
    std::vector<TestRun> m_Tests;
    std::map<std::pair<int, std::uint32_t>, std::vector<std::size_t>> m_TestsOfLine;
    CollectResult m_Result;
    std::uint32_t m_RootId = 0;
    bool m_RootSeen = false;
    bool m_RootExited = false;
    std::optional<double> m_EndedAt;  // when everything was told to end
    bool m_GaveUp = false;            // exits that never came were waited for long enough
};

}  // namespace collect

#endif  // HITMAPPER_COLLECT_COLLECTION_H_
