#include "cli/collect_report.h"

int CollectExitCode(const collect::CollectResult& result, bool anyLineMeasured, bool belowGate, bool stopAsked) {
    if (stopAsked || result.end == collect::ProgramEnd::kNotStarted || result.end == collect::ProgramEnd::kStopped) {
        return kCollectFailed;
    }
    // How the program ended comes first: a crash before the module of the measured files loaded
    // is a crash, not a program without debug information.
    if (result.end != collect::ProgramEnd::kExited || result.exitCode != 0) return kCollectProgramFailed;
    if (anyLineMeasured && !result.anyDebugInformation) return kCollectFailed;
    return belowGate ? kCollectBelowLimit : kCollectWritten;
}
