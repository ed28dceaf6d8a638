/*
 * Reads two system clocks as fractional seconds: a monotonic one suited to intervals, and the
 * adjustable wall clock for dates.
 */
#include "window/clock.h"

#include <ctime>

namespace window {

double performance_counter_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double date_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace window
