// What the run tests and the comparer stand-in share.
#ifndef HITMAPPER_RUN_COMPARER_STAND_IN_H_
#define HITMAPPER_RUN_COMPARER_STAND_IN_H_

// The stand-in in "gate" mode completes once a test sets the event of this name.
constexpr char kStandInGate[] = "HitmapperStandInGate";

#endif  // HITMAPPER_RUN_COMPARER_STAND_IN_H_
