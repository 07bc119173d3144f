// The two ways a run compares a pair: the diff engine in this process, or one comparer process per
// pair that reports by window messages to a message-only window of the calling thread.
#ifndef HITMAPPER_RUN_PAIR_COMPARERS_H_
#define HITMAPPER_RUN_PAIR_COMPARERS_H_

#include <array>
#include <atomic>
#include <string>

#include "comparer/engine/diff_options.h"
#include "run/run_engine.h"

class BuiltInComparer : public PairComparer {
  public:
    explicit BuiltInComparer(const comparer::DiffOptions& options) : m_Options(options) {}
    // Two files with the same bytes are not compared. A file that cannot be read fails the pair.
    PairRanges Compare(const std::string& beforeFile, const std::string& afterFile) override;
    // Gives the after file's bytes when the files differ.
    PairRanges CompareKeepingAfterText(const std::string& beforeFile, const std::string& afterFile,
                                       std::optional<std::string>& afterText) override;

  private:
    comparer::DiffOptions m_Options;
};

class ExternalComparer : public PairComparer {
  public:
    // program: a full path; options: the seven values of the comparer's command line. Once cancel
    // is set, a comparer under way is ended and its pair fails.
    ExternalComparer(std::string program, const std::array<int, 7>& options, const std::atomic<bool>& cancel,
                     bool ignoreCodePage = false)
        : m_Program(std::move(program)), m_Options(options), m_Cancel(cancel), m_IgnoreCodePage(ignoreCodePage) {}
    // Two files with the same bytes are not compared. A comparer that ends without its completion
    // message fails the pair, with its exit code.
    PairRanges Compare(const std::string& beforeFile, const std::string& afterFile) override;

  private:
    std::string m_Program;
    std::array<int, 7> m_Options;
    const std::atomic<bool>& m_Cancel;
    bool m_IgnoreCodePage;
};

// The external comparer's seven values for the options, with list positions as the comparer reads
// them when it has no dialog to ask.
std::array<int, 7> ComparerOptionValues(const comparer::DiffOptions& options);

#endif  // HITMAPPER_RUN_PAIR_COMPARERS_H_
