// An always-inline function: its lines exist only inside the functions that call it, even
// unoptimised.
#ifndef INLINE_H_
#define INLINE_H_

__attribute__((always_inline)) inline int Twice(int value) {
    int twice = value * 2;
    return twice;
}

#endif
