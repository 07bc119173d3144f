// What the run tests and the comparer stand-in share.
#ifndef HITMAPPER_TESTING_COMPARER_STAND_IN_H_
#define HITMAPPER_TESTING_COMPARER_STAND_IN_H_

// The stand-in in "gate" mode completes once a test sets the event named by this variable: a name
// of the test program's own (kStandInGatePrefix and its process number), so that two test programs
// running at once never release each other's stand-ins.
constexpr char kStandInGateVariable[] = "HITMAPPER_STAND_IN_GATE";
constexpr char kStandInGatePrefix[] = "HitmapperStandInGate-";

#endif  // HITMAPPER_TESTING_COMPARER_STAND_IN_H_
