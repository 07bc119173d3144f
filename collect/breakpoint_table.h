// The breakpoints of one debugged process: a breakpoint instruction written at each site, and what
// a stop at one means. One-shot: the byte goes back and the line is reached, once per process (so
// each process of a test run tells the lines it reached). Counting: the byte
// goes back, the thread steps over the instruction alone (the others held) and the byte is written
// again, so every entry is counted however many threads run the line. Window-free: the process is
// reached through Target.
#ifndef HITMAPPER_COLLECT_BREAKPOINT_TABLE_H_
#define HITMAPPER_COLLECT_BREAKPOINT_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "collect/line_index.h"
#include "platform/debug_event.h"

namespace collect {

// The stopped process as the table needs it.
class Target {
  public:
    virtual ~Target() = default;
    virtual bool ReadBytes(std::uint64_t address, std::uint8_t* bytes, std::size_t size) = 0;
    // Writes code (the processor sees the new bytes).
    virtual bool WriteBytes(std::uint64_t address, const std::uint8_t* bytes, std::size_t size) = 0;
    virtual bool SetInstructionPointer(std::uint32_t threadId, std::uint64_t address, bool trap) = 0;
    // Holds every thread of the process but these; none named lets all run.
    virtual void RunOnly(const std::vector<std::uint32_t>& threadIds) = 0;
    // A stopped thread's registers; false when they cannot be read (then a faulting instruction
    // that the program's handler has run again is counted again).
    virtual bool Registers(std::uint32_t /*threadId*/, platform::ThreadRegisters& /*registers*/) { return false; }
};

// Hits of the measured lines, shared by the tables of all processes of one collection.
class LineHits {
  public:
    // cap 0: none. A line's count never passes the cap.
    explicit LineHits(std::uint64_t cap) : m_Cap(cap) {}
    // Counts one entry; false when the line was at its cap already.
    bool Add(int file, std::uint32_t line);
    std::uint64_t Hits(int file, std::uint32_t line) const;
    bool AtCap(int file, std::uint32_t line) const { return m_Cap != 0 && Hits(file, line) >= m_Cap; }

  private:
    std::uint64_t m_Cap;
    std::map<std::pair<int, std::uint32_t>, std::uint64_t> m_Hits;
};

class BreakpointTable {
  public:
    BreakpointTable(bool count, LineHits& hits) : m_Count(count), m_Hits(hits) {}

    // Writes a breakpoint at each site of a module just loaded at base (a site already holding a
    // breakpoint instruction of the program's own is left alone).
    void AddModule(std::uint64_t base, const std::vector<BreakSite>& sites, Target& target);
    // Forgets the sites of a module that is gone (its code with it).
    void RemoveModule(std::uint64_t base);

    // A breakpoint exception of a thread at address. False: not one of ours (the program's own).
    bool OnBreakpoint(std::uint32_t threadId, std::uint64_t address, Target& target);
    // A single-step exception of a thread. False: not one we asked for.
    bool OnSingleStep(std::uint32_t threadId, Target& target);
    // Any other exception of a thread: a step it was taking is over (the instruction faulted), so
    // its breakpoint is written again and the trap flag cleared, at instructionPointer. When the
    // program's handler runs the faulting instruction again (committing memory on first touch), that
    // is no new entry: the thread's next stop there with the same registers is not counted.
    void OnOtherException(std::uint32_t threadId, std::uint64_t instructionPointer, Target& target);
    // The thread is gone.
    void OnThreadExit(std::uint32_t threadId, Target& target);

    // The measured lines this process has reached.
    const std::set<std::pair<int, std::uint32_t>>& Reached() const { return m_Reached; }

  private:
    struct Site {
        int file = -1;
        std::uint32_t line = 0;
        std::uint8_t original = 0;
        bool armed = false;
        std::uint64_t module = 0;
    };
    void EndStep(std::uint32_t threadId, Target& target);
    void Arm(std::uint64_t address, Site& site, Target& target);
    void Disarm(std::uint64_t address, Site& site, Target& target);
    std::vector<std::uint32_t> Stepping() const;

    bool m_Count;
    LineHits& m_Hits;
    std::map<std::uint64_t, Site> m_Sites;
    std::map<std::pair<int, std::uint32_t>, std::vector<std::uint64_t>> m_SitesOfLine;
    std::map<std::uint32_t, std::uint64_t> m_Steps;  // thread → the site it steps over
    struct Retry {
        std::uint64_t address = 0;
        platform::ThreadRegisters registers;
    };
    std::map<std::uint32_t, Retry> m_Retries;  // thread → the site whose first instruction faulted
    std::set<std::pair<int, std::uint32_t>> m_Reached;
};

}  // namespace collect

#endif  // HITMAPPER_COLLECT_BREAKPOINT_TABLE_H_
