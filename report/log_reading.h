// The logs of a report read into a HitCounter a piece at a time, with a look at a stop flag before
// every piece, so that a stop is acted on within a piece however long the logs are. Window-free:
// the caller opens the files.
#ifndef HITMAPPER_REPORT_LOG_READING_H_
#define HITMAPPER_REPORT_LOG_READING_H_

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "report/hit_counter.h"

namespace report {

// Puts a log's next bytes into buffer (at most size) and gives their number; 0 at the end.
using ReadPiece = std::function<std::size_t(char* buffer, std::size_t size)>;

struct LogSource {
    std::string name;                 // as the summary names it (UTF-8)
    std::function<ReadPiece()> open;  // opens the log; throws when it cannot be opened
};

// Counts the logs one after the other, pieceSize bytes at a time. False as soon as *stop is set
// (looked at before each log is opened and before each piece is read): the counts then hold part
// of the logs and nothing is to be made of them. Whatever opening or reading throws passes.
bool CountLogs(HitCounter& counter, const std::vector<LogSource>& logs, std::size_t pieceSize,
               const std::atomic<bool>* stop);

}  // namespace report

#endif  // HITMAPPER_REPORT_LOG_READING_H_
