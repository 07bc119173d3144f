// The two ways a run compares a pair: the diff engine in this process, or one comparer process per
// pair that reports by window messages (docs/comparer.md).
#ifndef HITMAPPER_RUN_PAIR_COMPARERS_H_
#define HITMAPPER_RUN_PAIR_COMPARERS_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "comparer/engine/diff_options.h"
#include "platform/process.h"
#include "run/run_contract.h"

class BuiltInComparer : public PairComparer {
  public:
    explicit BuiltInComparer(const comparer::DiffOptions& options) : m_Options(options) {}
    // Two files with the same bytes are not compared. A file that cannot be read fails the pair; a
    // cancelled run ends the comparison between two of its steps. Gives the after file's bytes
    // when the files differ.
    PairComparison Compare(const PairTask& task, const RunControl& control) override;

  private:
    comparer::DiffOptions m_Options;
};

// Where a comparer's replies arrive for the pair under way: what the reply window received, handed
// in by whoever runs that window. Thread-safe; waited for through Event().
class ReplyMailbox {
  public:
    // The messages a reply window hands in: the comparer's three, and the mark a comparing thread
    // posts behind them (Sync).
    static bool IsReply(unsigned message);

    // A new pair: what came before is dropped, and replies count from now on.
    void Open();
    // No pair: replies are dropped until the next Open.
    void Close();
    // A message the reply window received (any thread). Range messages carry 32-bit line numbers,
    // taken as they are; only the first completion counts.
    void Deliver(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    bool Completed();
    PairRanges TakeRanges();
    // Set when the completion or a mark arrives (ranges only gather); Rearm clears it before a
    // look at what has arrived.
    void* Event() const { return m_Arrived.Handle(); }
    void Rearm() { m_Arrived.Reset(); }

    // A mark to post behind everything a comparer has posted; Synced(mark) once it has arrived,
    // and with it all that came before it.
    std::uintptr_t NextMark();
    bool Synced(std::uintptr_t mark);

  private:
    std::mutex m_Lock;
    platform::Event m_Arrived;
    bool m_Open = false;
    bool m_Completed = false;
    PairRanges m_Ranges;
    std::uintptr_t m_LastMark = 0;
    std::uintptr_t m_SyncedMark = 0;
};

// The comparer program, one process per differing pair, never more than one started at a time.
// Its replies go either to a message-only window of the comparing thread (any number of threads
// compare at once), or to a window the front end runs, which hands them to a mailbox (one thread).
class ExternalComparer : public PairComparer {
  public:
    // The values the comparer's command line carries for the options: the seven of the dialog and
    // the code-page option.
    struct Options {
        std::array<int, 7> values{};
        bool ignoreCodePage = false;
    };
    // Reads the options as a pair is handed out; empty when the run is being cancelled meanwhile.
    using ReadOptions = std::function<std::optional<Options>(const RunControl& control)>;

    // program: a full path. Replies to a message-only window of each comparing thread.
    ExternalComparer(std::string program, const Options& options);
    // Replies to replyWindow (a window handle), whose owner hands them to mailbox.
    ExternalComparer(std::string program, ReadOptions readOptions, std::intptr_t replyWindow, ReplyMailbox& mailbox);
    // Ends the comparers that completed but have not ended by themselves.
    ~ExternalComparer() override;

    // Two files with the same bytes are not compared. A comparer that ends without its completion
    // message fails the pair, with its exit code; one asked to give up is ended.
    PairComparison Compare(const PairTask& task, const RunControl& control) override;

  private:
    PairRanges Run(const PairTask& task, const RunControl& control, const Options& options, std::intptr_t window,
                   ReplyMailbox& mailbox);
    void Linger(platform::Process process);

    std::string m_Program;
    ReadOptions m_ReadOptions;
    std::intptr_t m_ReplyWindow = 0;
    ReplyMailbox* m_Mailbox = nullptr;
    std::mutex m_LingeringLock;
    std::vector<platform::Process> m_Lingering;
};

// The external comparer's seven values for the options, with list positions as the comparer reads
// them when it has no dialog to ask.
std::array<int, 7> ComparerOptionValues(const comparer::DiffOptions& options);

#endif  // HITMAPPER_RUN_PAIR_COMPARERS_H_
