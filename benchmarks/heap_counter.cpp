/*
 * Keeps each block's requested size in a header before the pointer handed out, so delete subtracts
 * exactly what new added.
 */
#include "benchmarks/heap_counter.h"

#include <cstdlib>
#include <new>

std::atomic<std::size_t> g_Current{0};
std::atomic<std::size_t> g_Peak{0};

void* operator new(std::size_t size) {
    // The header takes a whole max_align_t so the returned pointer keeps malloc's alignment.
    std::size_t* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (block == nullptr) throw std::bad_alloc();
    *block = size;
    std::size_t now = g_Current += size;
    std::size_t peak = g_Peak.load();
    // A failed exchange reloads peak, so the loop stops once another thread has stored as much.
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    std::size_t* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    g_Current -= *block;
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}
