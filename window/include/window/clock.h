#pragma once
// The window layer's two clocks.

namespace window {

// Seconds on the monotonic clock: the one clock of touch times, polled input and the judge.
double performance_counter_seconds();

// Wall-clock seconds since 1970-01-01 00:00 UTC.
double date_now();

}  // namespace window
