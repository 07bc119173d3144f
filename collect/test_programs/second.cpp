// A second source file of the program.
#include "second.h"

int FromSecondFile(int value) {
    int result = value + 1;  // @second
    return result;
}

int NeverCalledInSecondFile(int value) {
    return value - 1;  // @second-never
}
