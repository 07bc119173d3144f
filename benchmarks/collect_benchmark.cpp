// One collection of a benchmark program, for benchmarks/collect_benchmark.sh: the program run
// plain (no debugger) or under the collector one-shot, counting with a cap, or counting every hit.
// Prints one line: the mode, the wall time, the program's and the symbols' time, the lines reached,
// the hits and this process's peak memory. Each mode runs in a process of its own, so the peak is
// that mode's.
#include <windows.h>

#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "collect/collector.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: collect_benchmark plain|oneshot|cap1000|count PROGRAM LINES_FILE\n");
        return 1;
    }
    const std::string mode = argv[1];
    collect::CollectRequest request;
    request.program = argv[2];
    std::ifstream lines(argv[3]);
    std::string path;
    int line = 0;
    while (lines >> path >> line) request.lines.push_back(collect::MeasuredLine{path, line});
    request.count = mode == "cap1000" || mode == "count";
    request.maxHits = mode == "cap1000" ? 1000 : 0;

    auto start = std::chrono::steady_clock::now();
    double programSeconds = 0, symbolSeconds = 0;
    std::uint64_t reached = 0, hits = 0;
    if (mode == "plain") {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::string commandLine = "\"" + request.program + "\"";
        if (!CreateProcessA(request.program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &info))
            return 2;
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        programSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        collect::CollectControl control;
        collect::CollectResult result = collect::Collect(request, control);
        if (result.end != collect::ProgramEnd::kExited || result.exitCode != 0) return 2;
        programSeconds = result.programSeconds;
        symbolSeconds = result.symbolSeconds;
        for (const collect::LineOutcome& outcome : result.lines) {
            reached += outcome.hits != 0;
            hits += outcome.hits;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("%s wall %.3f program %.3f symbols %.3f reached %llu/%zu hits %llu peak %.1f MB\n", mode.c_str(), wall,
                programSeconds, symbolSeconds, static_cast<unsigned long long>(reached), request.lines.size(),
                static_cast<unsigned long long>(hits), memory.PeakWorkingSetSize / 1048576.0);
    return 0;
}
