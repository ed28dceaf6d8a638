#pragma once
// What a fatal-signal hook (support/panic.h) may ask about the signal it reports.

#include <cstdint>

namespace support {

// The faulting address of the SIGSEGV, SIGBUS, SIGILL or SIGFPE being reported; 0 for any
// other signal and for std::terminate. Signal-safe.
std::uintptr_t fatal_signal_address() noexcept;

// "SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE" or "SIGABRT"; "signal" for any other. Signal-safe.
const char* fatal_signal_name(int sig) noexcept;

}  // namespace support
