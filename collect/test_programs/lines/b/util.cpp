// The other of two files of one name in two folders: its lines are its own, not a/util.cpp's.
#include "../src/fixture.h"

int UtilBNever(int value) {
    return value - 200;
}

int UtilB(int value) {
    return value - 100;
}
