#pragma once
// Stand-ins for the readers' event records, shared by the builder tests and the builder
// fuzz target.

#include <cstdint>
#include <string>

#include "chart/core/bpm.h"

namespace chart::test_events {

struct RpeTextEv {
  std::string start, end;
  core::Triple start_time, end_time;
};
struct KvlEv {
  double start_time, end_time;
  float start, end;
};
struct KvlSpeedEv {
  double start_time, end_time;
  float value;
};
struct PecEv {
  double start, end;
  float value;
  std::uint8_t easing;
};

}  // namespace chart::test_events
