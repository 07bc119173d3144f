// Included as "../common.h" from a folder below: the line tables name it through "..".
#ifndef COMMON_H_
#define COMMON_H_

inline int Common(int value) {
    if (value > 10) {
        return value - 10;
    }
    return value + 10;
}

#endif
