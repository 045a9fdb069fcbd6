#pragma once

#include <cstddef>

namespace platform {

// Gives the heap's free pages back to the system. The allocator keeps what a large workbook or an
// import freed for the process's later use, so without this the process stays at its peak.
void ReturnFreeMemory();

// The process's resident memory now, and the most it has had, in bytes (0 when unknown).
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();

}  // namespace platform
