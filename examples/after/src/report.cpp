#include <cstdio>

#include "calc.h"

void PrintReport()
{
    std::printf("%d\n", Add(2, 3));
    std::printf("%d\n", Multiply(2, 3));
}
