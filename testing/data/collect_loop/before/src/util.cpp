/*
 * Integer helpers without state, whose results depend on x alone.
 */
#include "util.h"

int Square(int x) {
    return x * x;
}

int Cube(int x) {
    return x * x;
}
