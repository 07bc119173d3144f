// A file named in Japanese: line tables name it in UTF-8.
#include "fixture.h"

int Japanese(int value) {
    int doubled = value * 2;
    return doubled + 1;
}
