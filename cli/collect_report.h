// The exit code of HitmapperCmd collect. Window-free. The collector's outcomes as the report's
// hits are in collect/collect_hits.h, which the dialog shares.
#ifndef HITMAPPER_CLI_COLLECT_REPORT_H_
#define HITMAPPER_CLI_COLLECT_REPORT_H_

#include "collect/collect_hits.h"
#include "collect/collector.h"

constexpr int kCollectWritten = 0;
constexpr int kCollectRefused = 1;
constexpr int kCollectFailed = 2;
constexpr int kCollectBelowLimit = 3;
constexpr int kCollectProgramFailed = 4;

// The exit code once the documents are written: 2 for a stop (stopAsked: the user asked for one,
// even when the program ended by itself meanwhile), then 4 for a program that did not exit with 0,
// then 2 for no debug information for any measured line, then 3 below the gate.
int CollectExitCode(const collect::CollectResult& result, bool anyLineMeasured, bool belowGate, bool stopAsked);

#endif  // HITMAPPER_CLI_COLLECT_REPORT_H_
