#include "collect/breakpoint_table.h"

#include <algorithm>
#include <vector>

namespace collect {

namespace {

constexpr std::uint8_t kBreakInstruction = 0xCC;
// The most code read and written back at once when a module's breakpoints are set.
constexpr std::uint64_t kMostCodeAtOnce = 64u << 20;

}  // namespace

bool LineHits::Add(int file, std::uint32_t line) {
    std::uint64_t& hits = m_Hits[{file, line}];
    if (m_Cap != 0 && hits >= m_Cap) return false;
    ++hits;
    return true;
}

std::uint64_t LineHits::Hits(int file, std::uint32_t line) const {
    auto found = m_Hits.find({file, line});
    return found == m_Hits.end() ? 0 : found->second;
}

void BreakpointTable::Arm(std::uint64_t address, Site& site, Target& target) {
    if (!site.armed && target.WriteBytes(address, &kBreakInstruction, 1)) site.armed = true;
}

void BreakpointTable::Disarm(std::uint64_t address, Site& site, Target& target) {
    if (site.armed && target.WriteBytes(address, &site.original, 1)) site.armed = false;
}

void BreakpointTable::AddModule(std::uint64_t base, const std::vector<BreakSite>& sites, Target& target) {
    std::vector<const BreakSite*> wanted;
    for (const BreakSite& breakSite : sites) {
        if (m_Sites.count(breakSite.address) != 0) continue;
        // One-shot: one stop per line per process; a line this process has reached needs none.
        if (!m_Count && m_Reached.count({breakSite.file, breakSite.line}) != 0) continue;
        if (m_Count && m_Hits.AtCap(breakSite.file, breakSite.line)) continue;
        wanted.push_back(&breakSite);
    }
    if (wanted.empty()) return;
    // Each read and write of another process's memory is a round trip through the system (dear
    // under Wine), so the code the sites span is read once and written back once with every
    // breakpoint in it; the process is stopped meanwhile. Byte by byte where that fails.
    auto [low, high] = std::minmax_element(
        wanted.begin(), wanted.end(), [](const BreakSite* a, const BreakSite* b) { return a->address < b->address; });
    const std::uint64_t first = (*low)->address, span = (*high)->address - first + 1;
    std::vector<std::uint8_t> code;
    if (span <= kMostCodeAtOnce) {
        code.resize(static_cast<std::size_t>(span));
        if (!target.ReadBytes(first, code.data(), code.size())) code.clear();
    }
    std::vector<std::uint8_t> armed = code;
    for (const BreakSite* breakSite : wanted) {
        Site site;
        site.file = breakSite->file;
        site.line = breakSite->line;
        site.module = base;
        if (!code.empty()) {
            site.original = code[breakSite->address - first];
        } else if (!target.ReadBytes(breakSite->address, &site.original, 1)) {
            continue;
        }
        if (site.original == kBreakInstruction) continue;
        m_Sites[breakSite->address] = site;
        m_SitesOfLine[{site.file, site.line}].push_back(breakSite->address);
        if (!armed.empty()) armed[breakSite->address - first] = kBreakInstruction;
    }
    bool written = !armed.empty() && target.WriteBytes(first, armed.data(), armed.size());
    for (const BreakSite* breakSite : wanted) {
        auto found = m_Sites.find(breakSite->address);
        if (found == m_Sites.end() || found->second.module != base) continue;
        if (written) {
            found->second.armed = true;
        } else {
            Arm(breakSite->address, found->second, target);
        }
    }
}

void BreakpointTable::RemoveModule(std::uint64_t base) {
    for (auto it = m_Retries.begin(); it != m_Retries.end();) {
        const auto site = m_Sites.find(it->second.address);
        it = site != m_Sites.end() && site->second.module == base ? m_Retries.erase(it) : std::next(it);
    }
    for (auto it = m_Sites.begin(); it != m_Sites.end();) {
        if (it->second.module != base) {
            ++it;
            continue;
        }
        auto& ofLine = m_SitesOfLine[{it->second.file, it->second.line}];
        ofLine.erase(std::remove(ofLine.begin(), ofLine.end(), it->first), ofLine.end());
        it = m_Sites.erase(it);
    }
}

std::vector<std::uint32_t> BreakpointTable::Stepping() const {
    std::vector<std::uint32_t> threads;
    for (const auto& step : m_Steps) threads.push_back(step.first);
    return threads;
}

bool BreakpointTable::OnBreakpoint(std::uint32_t threadId, std::uint64_t address, Target& target) {
    auto found = m_Sites.find(address);
    if (found == m_Sites.end()) return false;
    Site& site = found->second;
    // The instruction run again after the program's handler dealt with its fault: the same entry,
    // so the thread is back with the registers it faulted with.
    bool retried = false;
    auto retry = m_Retries.find(threadId);
    if (retry != m_Retries.end()) {
        platform::ThreadRegisters now;
        retried = retry->second.address == address && target.Registers(threadId, now) &&
                  now.stackPointer == retry->second.registers.stackPointer &&
                  now.integers == retry->second.registers.integers;
        m_Retries.erase(retry);
    }
    // A site whose byte is back may still deliver the stops of threads that reached it together
    // with the first: each is an entry of its own.
    bool counted = retried ? !m_Hits.AtCap(site.file, site.line) : m_Hits.Add(site.file, site.line);
    m_Reached.insert({site.file, site.line});
    Disarm(address, site, target);
    if (!m_Count) {
        // Reached: the line's other stretches need not stop the program either.
        for (std::uint64_t other : m_SitesOfLine[{site.file, site.line}]) Disarm(other, m_Sites[other], target);
        target.SetInstructionPointer(threadId, address, false);
        return true;
    }
    if (!counted || m_Hits.AtCap(site.file, site.line)) {
        target.SetInstructionPointer(threadId, address, false);
        return true;
    }
    target.SetInstructionPointer(threadId, address, true);
    m_Steps[threadId] = address;
    target.RunOnly(Stepping());
    return true;
}

void BreakpointTable::EndStep(std::uint32_t threadId, Target& target) {
    auto step = m_Steps.find(threadId);
    std::uint64_t address = step->second;
    m_Steps.erase(step);
    auto found = m_Sites.find(address);
    bool stillStepping =
        std::any_of(m_Steps.begin(), m_Steps.end(), [&](const auto& other) { return other.second == address; });
    // Another thread still about to run the original instruction must not meet the breakpoint.
    if (found != m_Sites.end() && !stillStepping && !m_Hits.AtCap(found->second.file, found->second.line))
        Arm(address, found->second, target);
    target.RunOnly(Stepping());
}

bool BreakpointTable::OnSingleStep(std::uint32_t threadId, Target& target) {
    if (m_Steps.count(threadId) == 0) return false;
    EndStep(threadId, target);
    return true;
}

void BreakpointTable::OnOtherException(std::uint32_t threadId, std::uint64_t instructionPointer, Target& target) {
    auto step = m_Steps.find(threadId);
    if (step == m_Steps.end()) return;
    Retry retry;
    if (step->second == instructionPointer && target.Registers(threadId, retry.registers)) {
        retry.address = instructionPointer;
        m_Retries[threadId] = retry;
    }
    target.SetInstructionPointer(threadId, instructionPointer, false);
    EndStep(threadId, target);
}

void BreakpointTable::OnThreadExit(std::uint32_t threadId, Target& target) {
    m_Retries.erase(threadId);
    if (m_Steps.count(threadId) != 0) EndStep(threadId, target);
}

}  // namespace collect
