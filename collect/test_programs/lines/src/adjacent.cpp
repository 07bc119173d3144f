// Functions placed one right after another: each one's first line has its first address, which a
// listing also gives to the last line of the function before.
#include "fixture.h"

static int First(int value) {
    return value + 1;
}
static int Second(int value) {
    return value * 2;
}
static int Third(int value) {
    return value - 3;
}
static int NeverCalled(int value) {
    return value / 5;
}

int Adjacent(int value) {
    int first = First(value);
    int second = Second(first);
    if (value > 100) return NeverCalled(value);
    return Third(second);
}

int Looped(int times) {
    int sum = 0;
    for (int i = 0; i < times; ++i) sum += Second(i);
    return sum;
}
