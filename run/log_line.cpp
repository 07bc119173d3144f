/*
 * Puts a zero-padded time stamp and a space before the text, and one line feed after it.
 */
#include "run/log_line.h"

#include <cstdio>

std::string FormatLogLine(const LogTime& time, const std::string& text) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d.%03d ", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.milliseconds);
    return stamp + text + "\n";
}
