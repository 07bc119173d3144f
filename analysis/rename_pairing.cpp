#include "analysis/rename_pairing.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/line_follow.h"
#include "analysis/path_forms.h"

namespace {

// FNV-1a: the same hashes on every build, so that ties never depend on the platform.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A file's distinct line hashes in ascending order, each with how often it occurs.
struct Counted {
    std::uint64_t hash;
    std::int32_t count;
};

std::vector<Counted> Histogram(std::vector<std::uint64_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    std::vector<Counted> counted;
    for (std::uint64_t hash : hashes) {
        if (counted.empty() || counted.back().hash != hash) {
            counted.push_back({hash, 1});
        } else {
            ++counted.back().count;
        }
    }
    return counted;
}

std::int32_t CommonLines(const std::vector<Counted>& a, const std::vector<Counted>& b) {
    std::int32_t common = 0;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        if (a[i].hash < b[j].hash) {
            ++i;
        } else if (b[j].hash < a[i].hash) {
            ++j;
        } else {
            common += std::min(a[i].count, b[j].count);
            ++i;
            ++j;
        }
    }
    return common;
}

std::uint64_t SequenceHash(const std::vector<std::uint64_t>& hashes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint64_t line : hashes) {
        hash = HashBytes(std::string_view(reinterpret_cast<const char*>(&line), sizeof line), hash);
    }
    return hash;
}

std::string FileNameKey(const std::string& path) {
    std::size_t slash = path.find_last_of("\\/");
    return FoldCase(slash == std::string::npos ? path : path.substr(slash + 1));
}

// lineCount is the larger file's and never 0: empty files take no part.
bool Alike(std::int64_t common, std::int64_t lineCount) {
    return 2 * common >= lineCount;
}

struct Candidate {
    RenamePair pair;
    bool sameName;
};

// The better of two candidates first; a strict order, so the greedy choice is the same on every build.
bool Better(const Candidate& a, const Candidate& b) {
    std::int64_t left = static_cast<std::int64_t>(a.pair.commonLines) * b.pair.lineCount;
    std::int64_t right = static_cast<std::int64_t>(b.pair.commonLines) * a.pair.lineCount;
    if (left != right) return left > right;
    if (a.pair.identical != b.pair.identical) return a.pair.identical;
    if (a.sameName != b.sameName) return a.sameName;
    if (a.pair.before != b.pair.before) return a.pair.before < b.pair.before;
    return a.pair.after < b.pair.after;
}

}  // namespace

std::vector<std::uint64_t> LineHashes(std::string_view text) {
    std::vector<std::uint64_t> hashes;
    for (std::string_view line : SplitLineTexts(text)) hashes.push_back(HashBytes(line));
    return hashes;
}

std::vector<RenamePair> PairRenamedFiles(const std::vector<RenameCandidate>& removed,
                                         const std::vector<RenameCandidate>& added) {
    // The index: one entry per distinct line of each added file, sorted by hash, so that the files
    // holding a line are one run of it (a flat list: no allocation per line).
    struct Posting {
        std::uint64_t hash;
        std::uint32_t file;
        std::int32_t count;
    };
    std::vector<std::vector<Counted>> addedLines(added.size());
    std::vector<Posting> postings;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> addedBySequence;
    for (std::size_t b = 0; b < added.size(); ++b) {
        addedLines[b] = Histogram(added[b].lineHashes);
        for (const Counted& line : addedLines[b]) {
            postings.push_back({line.hash, static_cast<std::uint32_t>(b), line.count});
        }
        addedBySequence[SequenceHash(added[b].lineHashes)].push_back(static_cast<std::uint32_t>(b));
    }
    std::sort(postings.begin(), postings.end(),
              [](const Posting& x, const Posting& y) { return x.hash != y.hash ? x.hash < y.hash : x.file < y.file; });
    const auto isFrequent = [](std::size_t files) { return files > kFrequentLineFiles; };
    // Where each line's run starts and how long it is; and of each added file, the lines whose text
    // is too frequent to lead anywhere.
    struct Run {
        std::uint32_t first;
        std::uint32_t count;
    };
    std::unordered_map<std::uint64_t, Run> runs;
    runs.reserve(postings.size());
    std::vector<std::int32_t> frequentLinesOf(added.size(), 0);
    for (std::size_t first = 0; first < postings.size();) {
        std::size_t end = first;
        while (end < postings.size() && postings[end].hash == postings[first].hash) ++end;
        runs.emplace(postings[first].hash,
                     Run{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)});
        if (isFrequent(end - first)) {
            for (std::size_t k = first; k < end; ++k) frequentLinesOf[postings[k].file] += postings[k].count;
        }
        first = end;
    }

    std::vector<Candidate> candidates;
    std::vector<std::int32_t> rareShared(added.size(), 0);
    std::vector<std::uint32_t> touched;
    for (std::size_t a = 0; a < removed.size(); ++a) {
        const std::vector<std::uint64_t>& hashes = removed[a].lineHashes;
        if (hashes.empty()) continue;  // an empty file is alike to every other, so it tells nothing
        const std::vector<Counted> lines = Histogram(hashes);
        const std::int32_t lineCount = static_cast<std::int32_t>(hashes.size());
        const std::string nameKey = FileNameKey(removed[a].path);
        std::int32_t frequentLines = 0;
        touched.clear();
        for (const Counted& line : lines) {
            auto run = runs.find(line.hash);
            if (run == runs.end()) continue;
            if (isFrequent(run->second.count)) {
                frequentLines += line.count;
                continue;
            }
            for (std::uint32_t k = run->second.first; k < run->second.first + run->second.count; ++k) {
                const Posting& posting = postings[k];
                if (rareShared[posting.file] == 0) touched.push_back(posting.file);
                rareShared[posting.file] += std::min(line.count, posting.count);
            }
        }
        const auto consider = [&](std::uint32_t b, std::int32_t common) {
            const std::vector<std::uint64_t>& other = added[b].lineHashes;
            std::int32_t larger = std::max(lineCount, static_cast<std::int32_t>(other.size()));
            if (!Alike(common, larger)) return;
            RenamePair pair{a, b, common, larger, hashes == other};
            candidates.push_back({pair, nameKey == FileNameKey(added[b].path)});
        };
        for (std::uint32_t b : touched) {
            std::int32_t larger = std::max(lineCount, static_cast<std::int32_t>(added[b].lineHashes.size()));
            // Frequent lines can add no more than either file holds of them: a bound before the merge.
            if (Alike(rareShared[b] + std::min(frequentLines, frequentLinesOf[b]), larger)) {
                consider(b, CommonLines(lines, addedLines[b]));
            }
        }
        // Identical files of nothing but frequent lines are reached through their whole text.
        auto same = addedBySequence.find(SequenceHash(hashes));
        if (same != addedBySequence.end()) {
            for (std::uint32_t b : same->second) {
                if (rareShared[b] == 0 && added[b].lineHashes == hashes) consider(b, lineCount);
            }
        }
        for (std::uint32_t b : touched) rareShared[b] = 0;
    }

    std::sort(candidates.begin(), candidates.end(), Better);
    std::vector<bool> beforeTaken(removed.size(), false);
    std::vector<bool> afterTaken(added.size(), false);
    std::vector<RenamePair> pairs;
    for (const Candidate& candidate : candidates) {
        if (beforeTaken[candidate.pair.before] || afterTaken[candidate.pair.after]) continue;
        beforeTaken[candidate.pair.before] = true;
        afterTaken[candidate.pair.after] = true;
        pairs.push_back(candidate.pair);
    }
    std::sort(pairs.begin(), pairs.end(), [](const RenamePair& x, const RenamePair& y) { return x.before < y.before; });
    return pairs;
}
