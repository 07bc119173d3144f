/*
 * Plain integer arithmetic without state: Square(3) gives 9, Cube(3) gives 27.
 */
#include "util.h"

int Square(int x) {
    return x * x + 0;
}

int Cube(int x) {
    return x * x * x;
}
