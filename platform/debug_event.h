// The events of a debugged program and the registers of its stopped threads, as plain values:
// what the debug loop (debug_loop.h) hands out and what the collector decides on. Window-free, so
// that the collector's decisions can be driven by scripted events in native tests.
#ifndef HITMAPPER_PLATFORM_DEBUG_EVENT_H_
#define HITMAPPER_PLATFORM_DEBUG_EVENT_H_

#include <array>
#include <cstdint>
#include <string>

namespace platform {

struct DebugEvent {
    enum class Kind {
        kCreateProcess,  // a new process (the program or a child): image = its executable
        kExitProcess,    // exitCode holds its code
        kCreateThread,
        kExitThread,
        kLoadModule,    // a DLL mapped at base: image = its file
        kUnloadModule,  // the DLL at base is gone
        kException,
        kOther,  // debug output and the like: continued as handled
    };
    Kind kind = Kind::kOther;
    std::uint32_t processId = 0;
    std::uint32_t threadId = 0;
    std::uint64_t base = 0;     // kCreateProcess, kLoadModule, kUnloadModule
    std::string image;          // kCreateProcess, kLoadModule: the file's full path (ANSI), "" if unknown
    void* imageFile = nullptr;  // kCreateProcess, kLoadModule: the open file, valid until continued
    std::uint32_t exitCode = 0;
    std::uint32_t exceptionCode = 0;  // kException
    std::uint64_t exceptionAddress = 0;
    bool firstChance = true;
};

// The codes of the exceptions the collector tells apart: a breakpoint instruction and a single
// step, and the same from 32-bit code as a 64-bit debugger sees them.
constexpr std::uint32_t kExceptionBreakpoint = 0x80000003u;
constexpr std::uint32_t kExceptionSingleStep = 0x80000004u;
constexpr std::uint32_t kExceptionBreakpoint32 = 0x4000001Fu;
constexpr std::uint32_t kExceptionSingleStep32 = 0x4000001Eu;

// A stopped thread's instruction and stack pointers and its integer registers.
struct ThreadRegisters {
    std::uint64_t instructionPointer = 0;
    std::uint64_t stackPointer = 0;
    std::array<std::uint64_t, 16> integers{};  // the general registers but the stack pointer
};

}  // namespace platform

#endif  // HITMAPPER_PLATFORM_DEBUG_EVENT_H_
