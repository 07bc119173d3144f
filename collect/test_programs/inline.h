// An inline function of a header, compiled into the program where it is called.
#ifndef COLLECT_TEST_PROGRAMS_INLINE_H_
#define COLLECT_TEST_PROGRAMS_INLINE_H_

inline int Twice(int value) {
    int result = value * 2;  // @inline
    return result;
}

#endif  // COLLECT_TEST_PROGRAMS_INLINE_H_
