#pragma once
// What a fatal-signal hook (support/panic.h) may ask about the signal it reports.

#include <cstdint>

namespace support {

// The faulting address of the SIGSEGV, SIGBUS, SIGILL or SIGFPE being reported; 0 for any
// other signal and for std::terminate. Signal-safe.
std::uintptr_t fatal_signal_address() noexcept;

}  // namespace support
