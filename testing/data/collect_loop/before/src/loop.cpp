// A small program whose run reaches some of its lines.
#include <cstdio>
#include <cstdlib>

#include "util.h"

static int Twice(int x) {
    return x + x;
}

static int NeverCalled(int x) {
    return x;
}

int main(int argc, char** argv) {
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        total += i;
    }
    if (argc > 1 && argv[1][0] == 'c') Crash();
    if (argc > 1 && argv[1][0] == 'w') WaitForever();
    total += Square(total);
    std::printf("%d\n", total);
    return 0;
}
