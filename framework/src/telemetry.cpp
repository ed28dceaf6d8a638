#include "framework/telemetry.h"

#include <fmt/format.h>

#include <map>
#include <optional>

#include "window/clock.h"
#include "framework/context.h"
#include "support/panic.h"

namespace framework::telemetry {

namespace {

struct QueryEntry {
  window::TimerQuery query;
  bool in_progress = false;
  bool sampling = false;
  std::uint64_t value = 0;
};

enum class Pending { NoChange, On, Off };

// Captured draw calls are rendered alone into their own small texture.
struct Capturer final : DrawCallCapture {
  void capture(window::GraphicsContext& ctx, window::Pipeline pipeline, const window::Bindings& bindings,
               std::int32_t index_count) override;
};

struct State {
  bool enabled = false;
  Pending pending = Pending::NoChange;
  Frame current;
  Frame previous;
  // The open zones, outermost first; each is appended to its parent when it closes.
  std::vector<Zone> open;
  std::map<std::string, QueryEntry, std::less<>> queries;
  std::optional<std::string> active_query;
  std::vector<CapturedDrawCall> captured;
  std::vector<std::string> strings;
  bool capture_requested = false;
  bool capture_running = false;
  Capturer capturer;
};

State& state() {
  static State s;
  return s;
}

double since_start() {
  double start = has_global_context() ? get_context().start_time : 0.0;
  return window::performance_counter_seconds() - start;
}

void Capturer::capture(window::GraphicsContext& ctx, window::Pipeline pipeline,
                       const window::Bindings& bindings, std::int32_t index_count) {
  window::TextureParams p;
  p.width = 128;
  p.height = 128;
  window::Texture tex = window::Texture::new_render_texture(ctx, p);
  window::RenderPass pass = window::RenderPass::create(ctx, tex, std::nullopt);
  ctx.begin_pass(pass, window::PassAction::clear(std::array{0.4f, 0.8f, 0.4f, 1.0f}, 1.0f, std::nullopt));
  ctx.apply_pipeline(pipeline);
  ctx.apply_bindings(bindings);
  ctx.draw(0, index_count, 1);
  ctx.end_render_pass();
  state().captured.push_back({index_count, Texture2D{tex}});
}

}  // namespace

void begin_zone(std::string_view name) {
  State& s = state();
  if (!s.enabled) return;
  s.open.push_back(Zone{std::string(name), since_start(), 0, {}});
}

void end_zone() {
  State& s = state();
  if (!s.enabled) return;
  if (s.open.empty()) support::panic("end_zone called without begin_zone");
  Zone z = std::move(s.open.back());
  s.open.pop_back();
  z.duration = since_start() - z.start;
  (s.open.empty() ? s.current.zones : s.open.back().children).push_back(std::move(z));
}

void begin_gpu_query(std::string_view name) {
  State& s = state();
  if (s.active_query) support::panic("Only one active query is allowed by OpenGL");
  s.active_query = std::string(name);
  auto it = s.queries.try_emplace(std::string(name)).first;
  if (it->second.sampling) {
    it->second.query.begin();
    it->second.in_progress = true;
  }
}

void end_gpu_query() {
  State& s = state();
  if (!s.active_query) support::panic("End query without begin query");
  std::string name = std::move(*s.active_query);
  s.active_query.reset();
  QueryEntry& e = s.queries[name];
  if (e.in_progress) {
    e.in_progress = false;
    e.sampling = false;
    e.query.end();
  }
}

void enable_sampling() {
  for (auto& [name, e] : state().queries) e.sampling = true;
}

void pause_gathering() { state().pending = Pending::Off; }
void resume_gathering() { state().pending = Pending::On; }
void capture_frame() { state().capture_requested = true; }

void stop_capture() {
  State& s = state();
  if (s.capture_running && has_global_context()) get_context().quad_gl.capture(false);
}

void log_string(std::string_view text) { state().strings.emplace_back(text); }

LogTimeGuard::LogTimeGuard(std::string name) : name_(std::move(name)), start_(since_start()) {}

LogTimeGuard::~LogTimeGuard() {
  log_string(fmt::format("Time query: {}, {:.6}s", name_, since_start() - start_));
}

Frame frame() { return state().previous; }
std::vector<std::string> strings() { return state().strings; }
std::vector<CapturedDrawCall> captures() { return state().captured; }
bool is_capturing() { return state().capture_running; }

std::vector<std::pair<std::string, std::uint64_t>> gpu_queries() {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& [name, e] : state().queries) out.emplace_back(name, e.value);
  return out;
}

void reset() {
  State& s = state();
  if (!s.open.empty()) support::panic("New frame started with unpaired begin/end zones.");
  s.current.full_frame_time = get_frame_time();
  std::swap(s.current, s.previous);
  s.current = Frame{};
  if (s.pending != Pending::NoChange) {
    s.enabled = s.pending == Pending::On;
    s.pending = Pending::NoChange;
  }
  QuadGl& q = get_context().quad_gl;
  if (s.capture_running) {
    s.capture_running = false;
    q.capture(false);
  }
  if (s.capture_requested) {
    s.captured.clear();
    s.capture_running = true;
    q.set_capture_sink(&s.capturer);
    q.capture(true);
    s.capture_requested = false;
  }
}

void reset_state_for_tests() { state() = State{}; }

}  // namespace framework::telemetry
