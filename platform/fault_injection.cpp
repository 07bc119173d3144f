#include "platform/fault_injection.h"

#include <atomic>
#include <limits>
#include <mutex>

namespace platform::faults {
namespace {

std::atomic<std::uint64_t> g_WriteBudget{std::numeric_limits<std::uint64_t>::max()};
std::atomic<bool> g_ThreadStartsFail{false};
std::atomic<int> g_FailingStarts{0};
std::atomic<unsigned long> g_StartError{0};
std::atomic<unsigned long> g_JobError{0};
std::mutex g_Lock;
std::string g_FailingListing;

}  // namespace

void FailWritesAfter(std::uint64_t bytes) {
    g_WriteBudget = bytes;
}

void FailListingOf(const std::string& folderSuffix) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_FailingListing = folderSuffix;
}

void FailThreadStarts(bool fail) {
    g_ThreadStartsFail = fail;
}

void FailProcessStarts(int count, unsigned long error) {
    g_StartError = error;
    g_FailingStarts = error == 0 ? 0 : count;
}

void FailJobAssignments(unsigned long error) {
    g_JobError = error;
}

void Reset() {
    FailWritesAfter(std::numeric_limits<std::uint64_t>::max());
    FailListingOf("");
    FailThreadStarts(false);
    FailProcessStarts(0, 0);
    FailJobAssignments(0);
}

bool WriteMayGo(std::uint64_t bytes) {
    std::uint64_t budget = g_WriteBudget.load();
    if (budget == std::numeric_limits<std::uint64_t>::max()) return true;
    if (bytes > budget) {
        g_WriteBudget = 0;
        return false;
    }
    g_WriteBudget = budget - bytes;
    return true;
}

bool ListingFails(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_Lock);
    return !g_FailingListing.empty() && folder.size() >= g_FailingListing.size() &&
           folder.compare(folder.size() - g_FailingListing.size(), g_FailingListing.size(), g_FailingListing) == 0;
}

bool ThreadStartFails() {
    return g_ThreadStartsFail.load();
}

unsigned long ProcessStartFault() {
    int left = g_FailingStarts.load();
    while (left > 0) {
        if (g_FailingStarts.compare_exchange_weak(left, left - 1)) return g_StartError.load();
    }
    return 0;
}

unsigned long JobAssignmentFault() {
    return g_JobError.load();
}

}  // namespace platform::faults
