#pragma once
// What a page test needs around it: a clock giving the page time t and the raw time rt,
// synthetic touches, the real Ui over the recording GL table, an entered runtime, a
// temporary data root, a recording desktop opener, and the toasts, dialogs and log lines
// the page produced. A test program registers the null UI sound output once, at namespace
// scope (ui/testing/ui_audio.h).
//
//   PageHarness h;
//   page.render(h.ui(), h.state());
//   for (auto& touch : h.tap({0.1f, 0.2f})) page.touch(touch, h.state());
//   h.advance(0.35f);

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/kit/page.h"
#include "service/paths.h"
#include "app/testing/ui_fixture.h"
#include "log/log.h"
#include "ui/message.h"
#include "ui/testing/ui_audio.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "framework/context.h"
#include "framework/input.h"
#include "framework/quad_gl.h"
#include "platform/testing/fakes.h"
#include "support/runtime.h"
#include "support/testing/eventually.h"
#include "support/testing/temp_dir.h"

namespace tarvo::testing {

struct PageClock {
  float t = 0;
  float rt = 0;
  void advance(float dt) {
    t += dt;
    rt += dt;
  }
};

class PageHarness {
 public:
  PageHarness() : enter(runtime.enter()) {
    root.set(root_dir.string());
    ui::reset_messages_for_tests();
    ui::clear_shown_dialog();
    ui::REDUCED_MOTION = false;
  }
  ~PageHarness() {
    ui::clear_shown_dialog();
    ui::reset_messages_for_tests();
    ui::REDUCED_MOTION = false;
  }
  PageHarness(const PageHarness&) = delete;
  PageHarness& operator=(const PageHarness&) = delete;

  void advance(float dt) { clock.advance(dt); }
  // The state lent to the page, its times set from the clock.
  page::SharedState& state() {
    shared.t = clock.t;
    shared.rt = clock.rt;
    return shared;
  }

  // A fresh frame's Ui; its vertices and indices are what the drawing recorded.
  ui::Ui ui() { return ui_host.make_ui(); }

  // A tap at p: Started, then Ended at the same place.
  static std::vector<framework::Touch> tap(framework::Vec2 p, std::uint64_t id = 1) {
    return {framework::Touch{id, framework::TouchPhase::Started, p, 0},
            framework::Touch{id, framework::TouchPhase::Ended, p, 0}};
  }
  static framework::Touch touch(framework::TouchPhase phase, framework::Vec2 p, std::uint64_t id = 1) {
    return framework::Touch{id, phase, p, 0};
  }

  framework::QuadGl& quad() { return framework::get_context().quad_gl; }
  // Every vertex batched since the last reset_batch, in order.
  std::vector<framework::QuadVertex> batched() {
    std::vector<framework::QuadVertex> out;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      out.insert(out.end(), dc.vertices.begin(), dc.vertices.end());
    }
    return out;
  }
  void reset_batch() { quad().reset(); }

  std::vector<ui::ToastState> toasts() const { return ui::toasts_for_tests(); }
  std::optional<ui::Dialog*> dialog() const {
    std::optional<ui::Dialog*> out;
    ui::with_shown_dialog([&](ui::Dialog& d) { out = &d; });
    return out;
  }
  const std::vector<std::string>& opened_urls() const { return opener.opened; }

  // Runs `done` every 5 ms until it answers true; false only at the hang limit.
  static bool wait_until(const std::function<bool()>& done);

  HeadlessUi ui_host;
  support::Runtime runtime;
  support::Runtime::EnterGuard enter;
  PageClock clock;
  page::SharedState shared;
  support::testing::TempDir root_folder;
  std::filesystem::path root_dir = root_folder.path();
  DataRoot root;
  platform::testing::RecordingOpener opener;
  tarvo_log::LogCapture log;
};

inline bool PageHarness::wait_until(const std::function<bool()>& done) {
  // A frame every 5 ms until the job is done; the limit only ends a test that would hang,
  // since a loaded machine may take many times a job's usual time.
  const auto end = std::chrono::steady_clock::now() + support::testing::kHangLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tarvo::testing
