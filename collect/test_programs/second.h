/*
 * Declares two functions that each take and return one int.
 */
#ifndef COLLECT_TEST_PROGRAMS_SECOND_H_
#define COLLECT_TEST_PROGRAMS_SECOND_H_

int FromSecondFile(int value);
int NeverCalledInSecondFile(int value);

#endif  // COLLECT_TEST_PROGRAMS_SECOND_H_
