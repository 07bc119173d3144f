// The run log's line format, window-free: "YYYY/MM/DD hh:mm:ss.mmm text" and one line feed.
#ifndef HITMAPPER_RUN_LOG_LINE_H_
#define HITMAPPER_RUN_LOG_LINE_H_

#include <string>

inline constexpr char kLogFileName[] = "LogFile.txt";

struct LogTime {
    int year, month, day, hour, minute, second, milliseconds;
};

std::string FormatLogLine(const LogTime& time, const std::string& text);

#endif  // HITMAPPER_RUN_LOG_LINE_H_
