// The library the tests exercise.
#include "calc.h"

int Add(int a, int b) {
    return a + b;
}

int Subtract(int a, int b) {
    return a - b;
}

int Divide(int a, int b) {
    return a / b;
}
