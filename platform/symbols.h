// A process's debug information through dbghelp: modules loaded and unloaded as the debug loop
// reports them, and each module's line records listed once. dbghelp is not thread-safe: the calls of
// all objects are made one at a time.
#ifndef HITMAPPER_PLATFORM_SYMBOLS_H_
#define HITMAPPER_PLATFORM_SYMBOLS_H_

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// One line record: the code at address starts the source line (file as the table names it).
struct LineRecord {
    std::string file;
    std::uint32_t line = 0;
    std::uint64_t address = 0;
};

class ProcessSymbols {
  public:
    // process: the debug loop's handle for the process, valid while this object lives.
    explicit ProcessSymbols(void* process);
    ProcessSymbols(const ProcessSymbols&) = delete;
    ProcessSymbols& operator=(const ProcessSymbols&) = delete;
    ~ProcessSymbols();

    // Loads the module's debug information (image: its open file and path, as the debug event gave
    // them). False when it has none that gives lines.
    bool Load(void* imageFile, const std::string& image, std::uint64_t base);
    // Every line record of a loaded module, in the table's order.
    void EnumerateLines(std::uint64_t base, const std::function<void(const LineRecord&)>& visit);
    void Unload(std::uint64_t base);

  private:
    void* m_Process;
    bool m_Initialised = false;
};

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_SYMBOLS_H_
