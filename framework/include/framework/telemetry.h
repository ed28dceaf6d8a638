#pragma once
// Frame profiling: timed zones, GPU queries and frame capture of the batcher's draw calls.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/texture.h"

// Frame profiling: zones, the GPU-query table and frame capture. Gathering starts off, so
// zones are recorded only after resume_gathering.
namespace framework::telemetry {

struct Zone {
  std::string name;
  double start = 0;     // seconds since the context's start
  double duration = 0;  // seconds
  std::vector<Zone> children;
};

struct Frame {
  std::vector<Zone> zones;
  float full_frame_time = 0;
};

struct CapturedDrawCall {
  std::int32_t index_count = 0;
  Texture2D texture;
};

void begin_zone(std::string_view name);
void end_zone();

class ZoneGuard {
 public:
  explicit ZoneGuard(std::string_view name) { begin_zone(name); }
  ~ZoneGuard() noexcept(false) { end_zone(); }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;
};

void begin_gpu_query(std::string_view name);
void end_gpu_query();
void enable_sampling();
void pause_gathering();
void resume_gathering();
void capture_frame();
void stop_capture();
void log_string(std::string_view text);

class LogTimeGuard {
 public:
  explicit LogTimeGuard(std::string name);
  ~LogTimeGuard();
  LogTimeGuard(const LogTimeGuard&) = delete;
  LogTimeGuard& operator=(const LogTimeGuard&) = delete;

 private:
  std::string name_;
  double start_;
};

Frame frame();
std::vector<std::string> strings();
std::vector<CapturedDrawCall> captures();
std::vector<std::pair<std::string, std::uint64_t>> gpu_queries();
bool is_capturing();

// End of every frame.
void reset();

// Drops all telemetry state (tests).
void reset_state_for_tests();

}  // namespace framework::telemetry
