// The program of the line fixtures: its argument chooses which paths run, so the lines it reaches
// differ between runs. Built from this file and the files of src/, a/ and b/ (not the main.cpp at
// the top).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../src/fixture.h"

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "all";
    int sum = 0;
    if (std::strcmp(mode, "all") == 0 || std::strcmp(mode, "some") == 0) {
        sum += Adjacent(3);
        sum += Split(2, 5);
        sum += UsesCommon(4);
        sum += Japanese(1);
        sum += UtilA(2) + UtilB(3);
    }
    if (std::strcmp(mode, "all") == 0) {
        sum += Split(0, 7);
        sum += Looped(4);
    }
    std::printf("%d\n", sum);
    return 0;
}
