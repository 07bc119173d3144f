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
std::string g_HeldListing;
void* g_ListingHold = nullptr;

bool EndsWith(const std::string& text, const std::string& suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void FailWritesAfter(std::uint64_t bytes) {
    g_WriteBudget = bytes;
}

void FailListingOf(const std::string& folderSuffix) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_FailingListing = folderSuffix;
}

void HoldListingOf(const std::string& folderSuffix, void* event) {
    std::lock_guard<std::mutex> guard(g_Lock);
    g_HeldListing = folderSuffix;
    g_ListingHold = folderSuffix.empty() ? nullptr : event;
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
    HoldListingOf("", nullptr);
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
    return EndsWith(folder, g_FailingListing);
}

void* ListingHold(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_Lock);
    return EndsWith(folder, g_HeldListing) ? g_ListingHold : nullptr;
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
