// The library the tests exercise.
#include "calc.h"

int Add(int a, int b) {
    int sum = a + b;  // @add
    return sum;
}

int Subtract(int a, int b) {
    int difference = a - b;  // @subtract
    return difference;
}

int Divide(int a, int b) {
    if (b == 0) return 0;  // @divide
    return a / b;
}

int Twice(int a) {
    return a * 2;  // @twice
}

int* Nowhere() {
    return nullptr;  // @nowhere
}
