// The library the tests exercise.
#ifndef CALC_H_
#define CALC_H_

int Add(int a, int b);
int Subtract(int a, int b);
int Divide(int a, int b);

#endif
