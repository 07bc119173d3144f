#include "calc.h"

int Add(int a, int b)
{
    return a + b;
}

int Subtract(int a, int b)
{
    int result = a - b;
    return result;
}

int Multiply(int a, int b)
{
    return a * b;
}
