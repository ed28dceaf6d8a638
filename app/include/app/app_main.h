#pragma once
// The game's main routine: the start-up sequence (logging, the data record, the language,
// fonts, sounds, textures, the main scene with the home page), then the frame loop over the
// scene stack, resumed once per frame by the window layer on the window thread. The loop's
// parts (the frame-time bookkeeping, the stack it drives, the fault guard and the crash
// screen) are open to tests and the benchmark. Log target "tarvo".

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/time.h"
#include "log/crash.h"
#include "app/start.h"
#include "play/scene/scene.h"
#include "play/scene/scene_stack.h"
#include "support/channel.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/text.h"

namespace tarvo {

// ---- The crash screen ----------------------------------------------------------------------

// Builds the screen that replaces every scene after a fault of the window thread, from the
// stored crash report.
using CrashScreenMaker = std::function<std::unique_ptr<play::scene::Scene>(tarvo_log::CrashInfo)>;
// Installs the process's maker (crash handling fills it with its screen); an empty one
// puts the stand-in back.
void set_crash_screen_maker(CrashScreenMaker maker);
// A copy of the maker in force.
CrashScreenMaker crash_screen_maker();
// The stand-in screen: the report's summary and an Exit button that ends the program.
std::unique_ptr<play::scene::Scene> stand_in_crash_screen(tarvo_log::CrashInfo info);

// The report stored when a fault leaves none of its own.
tarvo_log::CrashInfo unknown_panic_report();

// ---- The frame loop ------------------------------------------------------------------------

// Frame counter, ring of the last 60 frame-to-frame distances, and the last second that
// had its frame-rate line. Holds everything inline: it never allocates.
class FrameStats {
 public:
  static constexpr std::size_t kRing = 60;
  static constexpr std::uint32_t kDpiEvery = 30;

  // `frames` is the count so far (0 for the loop; tests start near the wrap).
  explicit FrameStats(std::uint32_t frames = 0) : counter_(frames) {}

  // Counts the frame that starts at t0 (loop clock, seconds) and takes its distance from
  // the previous start; true when the DPI is to be asked again (every 30th frame).
  bool begin(double t0);

  struct Rates {
    std::uint32_t own;      // 1 / (t1 - t0): what this frame's own work allows
    std::uint32_t reached;  // 1 / mean of the ring: what the last 60 frames reached
  };
  // At t1, the end of the frame that began at t0: the two rates when the whole second of
  // t1 is new and the ring is full; none otherwise.
  std::optional<Rates> end(double t0, double t1);

  std::uint32_t frames() const { return counter_; }
  std::size_t samples() const { return count_; }

 private:
  std::array<float, kRing> ring_{};
  std::size_t head_ = 0;  // the oldest sample
  std::size_t count_ = 0;
  float sum_ = 0;
  float previous_start_ = std::numeric_limits<float>::quiet_NaN();
  std::uint32_t counter_ = 0;
  std::int32_t last_second_ = -1;
};

// The scene stack as the loop drives it.
class LoopStack {
 public:
  virtual ~LoopStack() = default;
  virtual support::Result<void> update() = 0;
  // With the main text painter.
  virtual support::Result<void> render() = 0;
  virtual support::Result<void> pause() = 0;
  virtual support::Result<void> resume() = 0;
  virtual bool paused() const = 0;
  virtual bool exit_requested() const = 0;
  // Puts up the crash screen alone.
  virtual void replace_all(std::unique_ptr<play::scene::Scene> scene) = 0;
};

// The application's scene stack and the main painter it renders with.
class SceneStackLoop final : public LoopStack {
 public:
  SceneStackLoop(play::scene::SceneStack stack, ui::TextPainter painter)
      : stack(std::move(stack)), painter(std::move(painter)) {}
  support::Result<void> update() override { return stack.update(); }
  support::Result<void> render() override { return stack.render(painter); }
  support::Result<void> pause() override { return stack.pause(); }
  support::Result<void> resume() override { return stack.resume(); }
  bool paused() const override { return stack.paused; }
  bool exit_requested() const override { return stack.exit_requested; }
  void replace_all(std::unique_ptr<play::scene::Scene> scene) override {
    stack.replace_all(std::move(scene));
  }

  play::scene::SceneStack stack;
  ui::TextPainter painter;
};

// What the loop reaches outside itself; tests replace each.
struct LoopEnv {
  // Used only for its real time.
  engine::TimeManager clock;
  std::function<float()> screen_dpi;                                // framework::screen_dpi
  std::function<void(const support::Error&)> show_error;            // tarvo::page::show_error
  std::function<std::optional<tarvo_log::CrashInfo>()> crash_info;  // tarvo_log::crash_info
  std::function<void(tarvo_log::CrashInfo)> set_crash_info;         // tarvo_log::set_crash_info
  std::function<void()> release_textures;                           // engine::delete_pending_textures
  CrashScreenMaker crash_screen;                                    // the process's maker
  // How long a paused frame waits for a window event before it yields.
  std::chrono::milliseconds paused_wait = std::chrono::milliseconds(100);

  // Every hook left empty takes the game's own.
  static LoopEnv game();
};

enum class FrameEnd : std::uint8_t {
  Next,      // yield until the next frame
  Finished,  // the routine ends successfully
};

class FrameLoop {
 public:
  // `events` carries the window's pause (true) and resume (false). `status` is the
  // process's exit status: set to 1 once a crash screen is shown or a second fault ends
  // the loop.
  FrameLoop(std::unique_ptr<LoopStack> stack, support::Receiver<bool> events, int& status, LoopEnv env);

  // One frame. An error ends the routine with it (a resume of the paused wait that fails).
  support::Result<FrameEnd> frame();

  bool crash_shown() const { return crash_shown_; }
  const FrameStats& stats() const { return stats_; }
  LoopStack& stack() { return *stack_; }
  // The screen's DPI: start::kStartDpi, then what start::kept_dpi keeps of the window's
  // answer, asked every 30 frames. Nothing draws by it yet.
  std::uint32_t dpi() const { return dpi_; }

 private:
  void show_crash_screen(tarvo_log::CrashInfo info);

  std::unique_ptr<LoopStack> stack_;
  support::Receiver<bool> events_;
  int* status_;
  LoopEnv env_;
  FrameStats stats_;
  std::uint32_t dpi_ = start::kStartDpi;
  bool crash_shown_ = false;
};

// ---- The routine ---------------------------------------------------------------------------

// The start-up sequence: everything the game needs before its first frame, ending with the
// frame loop over the scene stack (a SceneStackLoop whose bottom scene is the main scene,
// the home page its first page). `status` is handed to the loop.
support::FrameTask<support::Result<std::unique_ptr<FrameLoop>>> start_up(int& status);
// start_up, then the frame loop until it ends. `status` becomes 1 when a crash screen is
// shown or a second fault ends the loop.
support::FrameTask<support::Result<void>> app_main(int& status);
// Polls app_main; an error is logged at ERROR as "global error" with the field `err` (its
// long form) and sets `status` to 1.
support::FrameTask<void> app_main_wrapper(int& status);

// Milliseconds on CLOCK_MONOTONIC since `process_started` was first called (main's first
// line calls it).
void process_started();
std::int64_t ms_since_process_start();

}  // namespace tarvo
