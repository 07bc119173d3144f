/*
 * Compares the two files of each pair in list order on one background thread, and publishes each
 * answer in an atomic slot that other threads can read without waiting.
 */
#include "run/pair_prefetch.h"

#include "platform/file_system.h"

PairPrefetch::PairPrefetch(std::vector<std::string> beforeFiles, std::vector<std::string> afterFiles)
    : m_BeforeFiles(std::move(beforeFiles)),
      m_AfterFiles(std::move(afterFiles)),
      m_Content(new std::atomic<Content>[m_BeforeFiles.size()]) {
    for (std::size_t i = 0; i < m_BeforeFiles.size(); ++i) m_Content[i] = Content::kUnknown;
    // Started last: Run writes answers into the slots, and a kUnknown stored after that would wipe
    // them out.
    m_Thread = std::thread([this] { Run(); });
}

PairPrefetch::~PairPrefetch() {
    m_Stop = true;
    m_Thread.join();
}

PairPrefetch::Content PairPrefetch::Known(std::size_t pair) const {
    return pair < m_BeforeFiles.size() ? m_Content[pair].load() : Content::kUnknown;
}

void PairPrefetch::Run() {
    // Both lists are indexed up to the before list's length, so afterFiles needs at least as many
    // entries.
    for (std::size_t i = 0; i < m_BeforeFiles.size() && !m_Stop; ++i) {
        bool same = platform::SameContent(m_BeforeFiles[i], m_AfterFiles[i], &m_Stop);
        if (m_Stop) return;  // an answer cut short by the stop is no answer
        m_Content[i] = same ? Content::kSame : Content::kDifferent;
    }
}
