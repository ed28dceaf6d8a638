#pragma once
// Runs a body once inside the first frame of a hidden game window with the framework's
// global context, then closes the window; or, with `in_frames`, once in every frame until
// it asks to stop.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/context.h"
#include "platform/testing/x_server.h"
#include "window/conf.h"
#include "window/graphics/context.h"
#include "window/run.h"

namespace servicestest {

class Script final : public window::EventHandler {
 public:
  Script(window::GraphicsContext& ctx, std::function<void()> body) : body_(std::move(body)) {
    framework::create_global_context(ctx);
  }
  void update(window::GraphicsContext&) override {}
  void draw(window::GraphicsContext& ctx) override {
    if (!ran_) body_();
    ran_ = true;
    ctx.order_quit();
  }

 private:
  std::function<void()> body_;
  bool ran_ = false;
};

inline void in_frame(std::function<void()> body) {
  window::Conf conf = window::launch_conf(std::nullopt, window::Icon::builtin());
  conf.hidden = true;
  bool ran = false;
  platform::testing::XServerHold keeper;  // holds the server up for the window's connection
  window::run_main_window(conf, [&](window::GraphicsContext& ctx) {
    return std::make_unique<Script>(ctx, [&] {
      body();
      ran = true;
    });
  });
  EXPECT_TRUE(ran);
}

// Calls `body` in each frame with the frame number until it returns false or `limit`
// frames have run (a failure).
inline void in_frames(std::function<bool(window::GraphicsContext&, int)> body, int limit = 1200) {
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
  window::Conf conf = window::launch_conf(std::nullopt, window::Icon::builtin());
  conf.hidden = true;
  platform::testing::XServerHold keeper;
  window::run_main_window(
      conf, [&](window::GraphicsContext& ctx) { return std::make_unique<Frames>(ctx, body, limit); });
}

}  // namespace servicestest
