#pragma once
// Which thread may call GL: the one that created the global context (the window thread).
// Other threads decode pictures and hand the pixels over; the window thread uploads them.

namespace framework {

// Whether the caller is the thread that created the global context. False on every thread
// while there is no context.
bool on_window_thread();

}  // namespace framework
