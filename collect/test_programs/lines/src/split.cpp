// A line whose code lies on both sides of inlined code: its two runs get a breakpoint each, and a
// path through the second alone is still seen.
#include "fixture.h"
#include "inline.h"

int Split(int flag, int value) {
    int result = flag ? Twice(value) + 1 : value - 1;
    if (flag) {
        result += Twice(flag);
    }
    return result;
}
