/*
 * Declares the two integer helpers for the sources that call them.
 */
#ifndef UTIL_H_
#define UTIL_H_

int Square(int x);
int Cube(int x);

#endif
