// Counts the heap the benchmarks' own process uses: linking heap_counter.cpp replaces the global
// operator new and delete with versions that keep the current and the peak number of bytes.
#ifndef HITMAPPER_BENCHMARKS_HEAP_COUNTER_H_
#define HITMAPPER_BENCHMARKS_HEAP_COUNTER_H_

#include <atomic>
#include <cstddef>

extern std::atomic<std::size_t> g_Current;
extern std::atomic<std::size_t> g_Peak;

#endif  // HITMAPPER_BENCHMARKS_HEAP_COUNTER_H_
