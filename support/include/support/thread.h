#pragma once
// Thread names as the program gave them. Linux copies a thread's kernel name to the
// threads it starts, so the kernel name cannot tell a thread that was never named; the
// name kept here can.

#include <optional>
#include <string>

namespace support {

// Names the calling thread (also for debuggers and thread listings, where the kernel
// keeps the first 15 bytes).
void set_thread_name(std::string name);
// The calling thread's name, or nothing when it was never named.
std::optional<std::string> thread_name();

}  // namespace support
