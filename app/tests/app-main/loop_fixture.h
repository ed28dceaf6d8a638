/*
 * Runs a real tarvo::FrameLoop one frame at a time, with its surroundings replaced by fields a
 * test can set and read. LoopRig gives the loop a ScriptedStack, a clock that reads `now`, and
 * hooks that record into the rig; pause and resume messages go in through `sender`. A test scripts
 * the stack or sets fields, calls frame() or run(), then checks the counters and records. The
 * hooks capture the rig's address, so a rig must stay where it was built.
 */
#pragma once
// The frame loop over a scripted stack, a manual clock and recording hooks.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "log/crash.h"
#include "log/log.h"
#include "support/channel.h"
#include "support/panic.h"
#include "support/testing.h"

namespace appmain {

// A crash screen that only remembers the report it was made from.
class RecordedCrashScreen final : public play::scene::Scene {
 public:
  // Inside the initializer `info` names the parameter, which is moved into the member of the same
  // name.
  explicit RecordedCrashScreen(tarvo_log::CrashInfo info) : info(std::move(info)) {}
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return play::scene::next::None{}; }
  tarvo_log::CrashInfo info;
};

// Each operation does what the test scripted, and is counted.
class ScriptedStack final : public tarvo::LoopStack {
 public:
  support::Result<void> update() override {
    ++updates;
    return on_update ? on_update() : support::Result<void>{};
  }
  support::Result<void> render() override {
    ++renders;
    return on_render ? on_render() : support::Result<void>{};
  }
  support::Result<void> pause() override {
    ++pauses;
    is_paused = true;
    return {};
  }
  support::Result<void> resume() override {
    ++resumes;
    // A scripted failure is still counted in `resumes`, but the stack stays paused.
    if (!resume_result) return resume_result;
    is_paused = false;
    return {};
  }
  bool paused() const override {
    // The hook runs before the answer is given, on the thread running the frame, so a test can
    // learn that the frame has reached its pause check.
    if (on_paused_asked) on_paused_asked();
    return is_paused;
  }
  bool exit_requested() const override { return exit; }
  // The scene is only kept, never run: later updates and renders still go to this stack's
  // callbacks, so a scripted fault goes on faulting after the crash screen is up.
  void replace_all(std::unique_ptr<play::scene::Scene> scene) override { shown.push_back(std::move(scene)); }

  std::function<support::Result<void>()> on_update;
  std::function<support::Result<void>()> on_render;
  std::function<void()> on_paused_asked;
  support::Result<void> resume_result;
  bool is_paused = false;
  bool exit = false;
  int updates = 0, renders = 0, pauses = 0, resumes = 0;
  std::vector<std::unique_ptr<play::scene::Scene>> shown;

  const RecordedCrashScreen* crash_screen(std::size_t i = 0) const {
    // Null when fewer than i + 1 scenes were put up, or when that scene is of another type.
    return i < shown.size() ? dynamic_cast<const RecordedCrashScreen*>(shown[i].get()) : nullptr;
  }
};

struct LoopRig {
  explicit LoopRig(std::chrono::milliseconds paused_wait = std::chrono::milliseconds(20)) {
    auto events = support::channel<bool>();
    sender.emplace(std::move(events.first));
    auto owned = std::make_unique<ScriptedStack>();
    // Taken before ownership moves to the loop; the pointer is good only while `loop` holds its
    // stack.
    stack = owned.get();
    tarvo::LoopEnv env;
    env.clock = engine::TimeManager::manual([this] { return now; });
    env.screen_dpi = [this] {
      // Notes the frame count at which the loop asked. This reads `loop`, so the hook must not run
      // before the emplace below has finished.
      dpi_frames.push_back(loop->stats().frames());
      return reported_dpi;
    };
    env.show_error = [this](const support::Error& e) { shown_errors.push_back(e.display()); };
    env.crash_info = [this] { return crash; };
    env.set_crash_info = [this](tarvo_log::CrashInfo info) {
      // The first report wins; a later one is dropped, so a report stored by a test survives the
      // loop's own.
      if (!crash) crash = std::move(info);
    };
    env.release_textures = [this] { ++releases; };
    env.crash_screen = [](tarvo_log::CrashInfo info) {
      return std::make_unique<RecordedCrashScreen>(std::move(info));
    };
    env.paused_wait = paused_wait;
    loop.emplace(std::move(owned), std::move(events.second), status, std::move(env));
  }

  support::Result<tarvo::FrameEnd> frame() { return loop->frame(); }
  // Frames starting every `step` seconds from the clock's present time, each taking
  // `work` seconds between its two clock readings.
  void run(int frames, double step, double work = 0) {
    for (int i = 0; i < frames; ++i) {
      // The next start is counted from this one, so `work` does not add to the step: from 3 with
      // step 1/64 and work 1/256, render moves the clock to 3 + 1/256 and the next frame starts at
      // 3 + 1/64.
      const double start = now;
      // Replaces any render script the test had set, and stays in place after run() returns.
      stack->on_render = [this, work] {
        now += work;
        return support::Result<void>{};
      };
      // A failed assertion leaves run() only; the calling test goes on.
      ASSERT_TRUE(frame());
      now = start + step;
    }
  }

  double now = 0;
  int status = 0;
  // Optional so that a test can reset it and thereby close the channel.
  std::optional<support::Sender<bool>> sender;
  ScriptedStack* stack = nullptr;
  std::optional<tarvo::FrameLoop> loop;
  std::vector<std::uint32_t> dpi_frames;
  float reported_dpi = 96;  // what the screen answers
  std::vector<std::string> shown_errors;
  std::optional<tarvo_log::CrashInfo> crash;
  int releases = 0;
};

// Messages containing `text`, in the order logged; records without a message are skipped.
inline std::vector<std::string> lines_with(const tarvo_log::LogCapture& log, std::string_view text) {
  std::vector<std::string> out;
  for (const auto& r : log.records())
    if (r.message && r.message->find(text) != std::string::npos) out.push_back(*r.message);
  return out;
}

}  // namespace appmain
