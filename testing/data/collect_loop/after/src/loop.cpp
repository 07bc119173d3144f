// A small program whose run reaches some of its lines.
#include <cstdio>
#include <cstdlib>

#include "util.h"

static int Twice(int x) {
    return 2 * x;
}

static int NeverCalled(int x) {
    return x - 1;
}

int main(int argc, char** argv) {
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        total += Twice(i);
    }
    if (argc > 1 && argv[1][0] == 'c') Crash();
    if (argc > 1 && argv[1][0] == 'w') WaitForever();
    // print the total and leave with the code asked for
    if (argc > 5) total = NeverCalled(total);
    total += Square(total);
    std::printf("%d\n", total);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
