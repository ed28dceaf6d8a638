#pragma once
// Tests that draw on a real window: a hidden window under the test X server (Mesa), held
// up for the window's connection, with the framework's global context.
//
//   in_first_frame([] { ...draw and read back... });   // one frame, then the window closes
//   in_frames([](window::GraphicsContext&, int frame) { return frame < 10; });
//   in_first_routine_frame([] { ... });                 // inside the main routine's first frame
//   run_hidden_window(routine());                       // a main routine of several frames
//
// Tests that must skip outside xvfb-run check DISPLAY themselves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/context.h"
#include "platform/testing/x_server.h"
#include "support/frame_task.h"
#include "window/conf.h"
#include "window/graphics/context.h"
#include "window/run.h"

namespace framework::testing {

// The game's own window settings (size, icon), hidden.
inline window::Conf hidden_game_conf() {
  window::Conf conf = window::launch_conf(std::nullopt, window::Icon::builtin());
  conf.hidden = true;
  return conf;
}

// A hidden window of the given size, for tests that count pixels of the screen.
inline window::Conf hidden_conf(std::string title, int width = 1280, int height = 720) {
  window::Conf conf;
  conf.title = std::move(title);
  conf.width = width;
  conf.height = height;
  conf.hidden = true;
  return conf;
}

// Runs `main` as the framework's main routine until it ends, then `forget` (what the
// test's libraries keep of this context, dropped while it still exists), then resets the
// global context for the next test.
inline void run_hidden_window(support::FrameTask<void> main,
                              const window::Conf& conf = hidden_conf("tarvo test"),
                              const std::function<void()>& forget = {}) {
  platform::testing::XServerHold keeper;
  framework::run_main_window(conf, std::move(main));
  if (forget) forget();
  framework::reset_global_context_for_tests();
}

// Runs `body` in the first resumption of the main routine (inside the framework's first
// frame), then as run_hidden_window.
inline void in_first_routine_frame(std::function<void()> body,
                                   const window::Conf& conf = hidden_conf("tarvo test"),
                                   const std::function<void()>& forget = {}) {
  run_hidden_window(
      [](std::function<void()> b) -> support::FrameTask<void> {
        b();
        co_return;
      }(std::move(body)),
      conf, forget);
}

// Calls `body` in each frame's draw with the frame number until it returns false or
// `limit` frames have run (a failure), then closes the window.
inline void in_frames(std::function<bool(window::GraphicsContext&, int)> body, int limit = 1200,
                      const window::Conf& conf = hidden_game_conf()) {
  class Frames final : public window::EventHandler {
   public:
    Frames(window::GraphicsContext& ctx, std::function<bool(window::GraphicsContext&, int)>& body, int limit)
        : body_(body), limit_(limit) {
      framework::create_global_context(ctx);
    }
    void update(window::GraphicsContext&) override {}
    void draw(window::GraphicsContext& ctx) override {
      if (done_) return;
      if (frame_ >= limit_) {
        ADD_FAILURE() << "still running after " << limit_ << " frames";
        done_ = true;
      } else {
        done_ = !body_(ctx, frame_++);
      }
      if (done_) ctx.order_quit();
    }

   private:
    std::function<bool(window::GraphicsContext&, int)>& body_;
    int limit_;
    int frame_ = 0;
    bool done_ = false;
  };
  platform::testing::XServerHold keeper;  // holds the server up for the window's connection
  window::run_main_window(
      conf, [&](window::GraphicsContext& ctx) { return std::make_unique<Frames>(ctx, body, limit); });
}

// Runs `body` once in the first frame's draw, then closes the window; a window that never
// drew is a failure.
inline void in_first_frame(std::function<void()> body, const window::Conf& conf = hidden_game_conf()) {
  bool ran = false;
  in_frames(
      [&](window::GraphicsContext&, int) {
        body();
        ran = true;
        return false;
      },
      1, conf);
  EXPECT_TRUE(ran);
}

}  // namespace framework::testing
