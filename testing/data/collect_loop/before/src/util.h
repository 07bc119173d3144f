#ifndef UTIL_H_
#define UTIL_H_

int Square(int x);
int Cube(int x);

// The ways a test run ends early: an access violation, and a wait that only ends from outside.
void Crash();
void WaitForever();

#endif
