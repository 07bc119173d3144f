#include "report/log_reading.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "breakpoints/tracepoint.h"

namespace report {
namespace {

// A log of endless pieces, each holding one message of the run; counts the pieces it gave.
struct EndlessLog {
    std::size_t pieces = 0;
    std::function<void()> afterPiece;

    ReadPiece Reader() {
        return [this](char* buffer, std::size_t size) {
            const std::string line = TracepointMessage("1f3a9c02", 1) + "\n";
            std::size_t got = std::min(size, line.size());
            std::memcpy(buffer, line.data(), got);
            // A reading that goes on past a stop ends here, as a failure rather than a hang.
            if (++pieces > 100000) throw std::runtime_error("read on after the stop");
            if (afterPiece) afterPiece();
            return got;
        };
    }
};

TEST(CountLogs, StopsWithinAPieceOnceTheFlagIsSetHoweverLongTheLogs) {
    struct Row {
        const char* name;
        std::size_t stopAfter;  // pieces read before the flag is set; 0: set before anything is read
    } rows[] = {
        {"set before the first log is opened", 0},
        {"set while the first log is read", 1},
        {"set deep in a log", 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> stop{row.stopAfter == 0};
        EndlessLog log;
        log.afterPiece = [&] {
            if (log.pieces == row.stopAfter) stop = true;
        };
        int opened = 0;
        std::vector<LogSource> logs(3, LogSource{"pane.txt", [&] {
                                                     ++opened;
                                                     return log.Reader();
                                                 }});
        HitCounter counter("1f3a9c02", 1);
        EXPECT_FALSE(CountLogs(counter, logs, 64, &stop));
        // Not one piece more is read once the flag is set, and no later log is opened.
        EXPECT_EQ(log.pieces, row.stopAfter);
        EXPECT_EQ(opened, row.stopAfter == 0 ? 0 : 1);
    }
}

TEST(CountLogs, CountsEveryLogToItsEndWhenNotStopped) {
    const std::string text = TracepointMessage("1f3a9c02", 2) + "\n" + TracepointMessage("1f3a9c02", 1) + "\n";
    auto reader = [&] {
        auto at = std::make_shared<std::size_t>(0);
        return ReadPiece([&text, at](char* buffer, std::size_t size) {
            std::size_t got = std::min(size, text.size() - *at);
            std::memcpy(buffer, text.data() + *at, got);
            *at += got;
            return got;
        });
    };
    std::atomic<bool> stop{false};
    HitCounter counter("1f3a9c02", 2);
    // Pieces of 5 bytes cut every message in two.
    ASSERT_TRUE(CountLogs(counter, {{"a.txt", reader}, {"b.txt", reader}}, 5, &stop));
    ASSERT_EQ(counter.Counts().logs.size(), 2u);
    EXPECT_EQ(counter.Counts().hits[1], 2u);
    EXPECT_EQ(counter.Counts().hits[2], 2u);
    EXPECT_EQ(counter.Counts().logs[1].name, "b.txt");
}

TEST(CountLogs, ALogThatCannotBeOpenedPassesItsError) {
    HitCounter counter("1f3a9c02", 1);
    std::vector<LogSource> logs = {{"gone.txt", []() -> ReadPiece { throw std::runtime_error("gone.txt"); }}};
    EXPECT_THROW(CountLogs(counter, logs, 64, nullptr), std::runtime_error);
}

}  // namespace
}  // namespace report
