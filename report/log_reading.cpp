/*
 * Feeds each log in turn to the HitCounter, between BeginLog and EndLog, reading straight into
 * space the counter hands out.
 */
#include "report/log_reading.h"

namespace report {

bool CountLogs(HitCounter& counter, const std::vector<LogSource>& logs, std::size_t pieceSize,
               const std::atomic<bool>* stop) {
    const auto stopped = [&] { return stop != nullptr && stop->load(); };
    for (const LogSource& log : logs) {
        if (stopped()) return false;
        // Opened before BeginLog, so a log that fails to open is never begun.
        ReadPiece read = log.open();
        counter.BeginLog(log.name);
        for (;;) {
            if (stopped()) return false;
            std::size_t got = read(counter.Space(pieceSize), pieceSize);
            counter.Commit(got);
            if (got == 0) break;
        }
        counter.EndLog();
    }
    return true;
}

}  // namespace report
