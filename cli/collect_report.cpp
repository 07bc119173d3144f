#include "cli/collect_report.h"

int CollectExitCode(const collect::CollectResult& result, bool anyLineMeasured, bool belowGate, bool stopAsked) {
    if (stopAsked || result.end == collect::ProgramEnd::kNotStarted || result.end == collect::ProgramEnd::kStopped) {
        return kCollectFailed;
    }
    if (anyLineMeasured && !result.anyDebugInformation) return kCollectFailed;
    if (result.end != collect::ProgramEnd::kExited || result.exitCode != 0) return kCollectProgramFailed;
    return belowGate ? kCollectBelowLimit : kCollectWritten;
}
