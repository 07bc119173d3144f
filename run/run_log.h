// The run log: every message posted to drive a run, one time-stamped line each, appended to
// LogFile.txt in the working folder. Called from the dialog's and the worker's thread; the lines
// keep the order of the calls and are appended a moment later by a thread of the log's own
// (FlushLog waits for them). A line that cannot be written is dropped without a word.
#ifndef HITMAPPER_RUN_RUN_LOG_H_
#define HITMAPPER_RUN_RUN_LOG_H_

#include <cstdint>
#include <string>

void WriteLog(std::string logString);

// Returns when every line logged so far is in the file.
void FlushLog();

// Every message that drives a run is posted here and then logged, so the two cannot drift apart.
// window and thread are Win32 handles and identifiers.
void PostAndLog(void* window, unsigned message, std::uintptr_t wParam, const std::string& logString,
                std::intptr_t lParam = 0);
void PostThreadAndLog(unsigned long thread, unsigned message, const std::string& logString);

#endif  // HITMAPPER_RUN_RUN_LOG_H_
