// The functions of the line fixtures, one or more per file.
#ifndef FIXTURE_H_
#define FIXTURE_H_

int Adjacent(int value);
int Split(int flag, int value);
int UsesCommon(int value);
int Japanese(int value);
int UtilA(int value);
int UtilB(int value);
int Looped(int times);

#endif
