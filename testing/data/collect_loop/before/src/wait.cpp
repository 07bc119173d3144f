#include <windows.h>

#include <cstdio>

#include "util.h"

void Crash() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void WaitForever() {
    // On standard error, where a test watching the run sees it while the program still runs.
    std::fputs("waiting\n", stderr);
    std::fflush(stderr);
    for (;;) Sleep(1000);
}
