#pragma once
// Runs a body once inside the first frame of a hidden game window with the framework's
// global context, then closes the window.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "framework/context.h"
#include "window/conf.h"
#include "window/graphics/context.h"
#include "window/run.h"

#include <X11/Xlib.h>  // after the window headers: Xlib's macros

namespace servicestest {

// The test server resets when its last client leaves and refuses connections meanwhile, so
// the first connection of a test process may have to wait for the reset left by the one
// before.
inline Display* open_display() {
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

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
  Display* keeper = open_display();  // holds the server up for the window's connection
  window::run_main_window(conf, [&](window::GraphicsContext& ctx) {
    return std::make_unique<Script>(ctx, [&] {
      body();
      ran = true;
    });
  });
  if (keeper) XCloseDisplay(keeper);
  EXPECT_TRUE(ran);
}

}  // namespace servicestest
