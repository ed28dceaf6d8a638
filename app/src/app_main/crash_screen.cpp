// The stand-in crash screen and the process's crash-screen maker.

#include <mutex>

#include "app/app_main.h"
#include "framework/camera.h"
#include "framework/color.h"
#include "ui/ui.h"

namespace tarvo {

namespace {

std::mutex maker_lock;
CrashScreenMaker installed_maker;

// The report's summary over a plain background, and one button that ends the program.
class StandInCrashScreen final : public play::scene::Scene {
 public:
  explicit StandInCrashScreen(tarvo_log::CrashInfo info) : info_(std::move(info)) {}

  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget> target) override {
    target_ = target;
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui& ui) override {
    framework::set_camera(play::scene::scene_camera(ui, target_));
    framework::clear_background(framework::Color{0.12f, 0.05f, 0.05f, 1.0f});
    const float a = ui.aspect;
    ui.text("The game stopped after an internal error.")
        .pos(0, -0.5f * a)
        .anchor(0.5f, 0.5f)
        .size(0.9f)
        .draw();
    ui.text(info_.payload)
        .pos(0, -0.25f * a)
        .anchor(0.5f, 0)
        .size(0.6f)
        .max_width(1.6f)
        .multiline(true)
        .color(framework::Color{1, 0.8f, 0.8f, 1})
        .draw();
    if (ui.text_button("crash-exit", exit_rect(a), "Exit")) exit_ = true;
    return {};
  }
  play::scene::NextScene next_scene(engine::TimeManager&) override {
    if (exit_) return play::scene::next::Exit{};
    return play::scene::next::None{};
  }

  static framework::Rect exit_rect(float aspect) { return {-0.15f, 0.5f * aspect, 0.3f, 0.12f}; }

 private:
  tarvo_log::CrashInfo info_;
  std::optional<framework::RenderTarget> target_;
  bool exit_ = false;
};

}  // namespace

std::unique_ptr<play::scene::Scene> stand_in_crash_screen(tarvo_log::CrashInfo info) {
  return std::make_unique<StandInCrashScreen>(std::move(info));
}

void set_crash_screen_maker(CrashScreenMaker maker) {
  std::lock_guard guard(maker_lock);
  installed_maker = std::move(maker);
}

CrashScreenMaker crash_screen_maker() {
  std::lock_guard guard(maker_lock);
  if (installed_maker) return installed_maker;
  return [](tarvo_log::CrashInfo info) { return stand_in_crash_screen(std::move(info)); };
}

}  // namespace tarvo
