// Test seams: make the system refuse what tests cannot make a real file system or kernel refuse
// (a disk that fills up, a listing that breaks off, a thread that cannot start). Off unless a test
// turns them on; each call replaces the previous setting.
#ifndef HITMAPPER_PLATFORM_FAULT_INJECTION_H_
#define HITMAPPER_PLATFORM_FAULT_INJECTION_H_

#include <cstdint>
#include <string>

namespace platform::faults {

// Writes through File fail as a full disk would once this many bytes have been written in all;
// UINT64_MAX turns it off.
void FailWritesAfter(std::uint64_t bytes);
// Listing a folder whose text ends with this text breaks off with a system error after its first
// entry; empty turns it off.
void FailListingOf(const std::string& folderSuffix);
// Listing a folder whose text ends with this text waits until the event (a handle) is set; empty
// turns it off. Lets a test act while a run reads its trees.
void HoldListingOf(const std::string& folderSuffix, void* event);
// Starting threads through platform::Thread fails.
void FailThreadStarts(bool fail);
// The next count starts of a process through Process::StartHidden fail with the system error code
// error, as if the system had refused them (0 turns it off).
void FailProcessStarts(int count, unsigned long error);
// Putting a started process into the program's job fails with the system error code error (0: off).
void FailJobAssignments(unsigned long error);
// All of the above off.
void Reset();

// Read by the platform layer itself.
bool WriteMayGo(std::uint64_t bytes);
bool ListingFails(const std::string& folder);
// The event a listing of this folder waits for, or null.
void* ListingHold(const std::string& folder);
bool ThreadStartFails();
// The error the next process start fails with, or 0 when it may go.
unsigned long ProcessStartFault();
unsigned long JobAssignmentFault();

}  // namespace platform::faults

#endif  // HITMAPPER_PLATFORM_FAULT_INJECTION_H_
