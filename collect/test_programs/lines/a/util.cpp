// One of two files of one name in two folders.
#include "../src/fixture.h"

int UtilA(int value) {
    return value + 100;
}

int UtilANever(int value) {
    return value + 200;
}
