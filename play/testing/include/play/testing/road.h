#pragma once
// The road of a play as the application drives it: a stand-in song scene on the scene stack
// builds the loading scene for a small PEC chart folder, the loading scene builds the game
// scene, the game scene hands over to the results scene. Frames run through the window's
// event handler (the framework's stage), with the scene stack in the main routine, a clock
// moved by hand and the audio on a fake output. The display is the caller's: the fake one
// over the recording GL table, or a real window.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "audio/testing/fake_host.h"
#include "chart/testing/draw_harness.h"
#include "ui/testing/ui_fixture.h"
#include "chart/core/resource.h"
#include "engine/fs.h"
#include "engine/desktop/keep_awake.h"
#include "engine/desktop/presence.h"
#include "play/scene/ending.h"
#include "play/scene/game.h"
#include "play/scene/loading.h"
#include "play/testing/recording.h"
#include "play/scene/scene_stack.h"
#include "ui/frame_input.h"
#include "framework/context.h"
#include "support/testing/temp_dir.h"
#include "window/clock.h"

namespace roadtest {

// An asset folder with the built-in pack under "respack/", every icon the play resources
// read and the pack's sounds, all tiny.
inline void write_play_assets(const std::filesystem::path& root) {
  using drawtest::png;
  using drawtest::png_of_size;
  std::filesystem::create_directories(root / "respack");
  std::filesystem::create_directories(root / "rank");
  std::filesystem::create_directories(root / "mod");
  auto put = [](const std::filesystem::path& p, const engine::fs::Bytes& b) {
    support::testing::write_file(p, std::string(b.begin(), b.end()));
  };
  for (const char* n : {"click", "flick", "drag"}) {
    put(root / "respack" / (std::string(n) + ".png"), png_of_size(8, 4));
    put(root / "respack" / (std::string(n) + "_mh.png"), png_of_size(8, 4));
  }
  put(root / "respack" / "hold.png", png_of_size(8, 30));
  put(root / "respack" / "hold_mh.png", png_of_size(8, 30));
  put(root / "respack" / "hit_fx.png", png(framework::Image::gen_image_color(32, 16, framework::WHITE)));
  put(root / "respack" / "info.yml",
      drawtest::bytes_of(
          "name: Pack\nauthor: tests\nhitFx: [4, 2]\nholdAtlas: [10, 10]\nholdAtlasMH: [10, 10]\n"));
  const auto icon = png_of_size(4, 4);
  for (const char* f : chart::core::RANK_ICON_FILES) put(root / f, icon);
  for (const char* f : chart::core::MOD_ICON_FILES) put(root / f, icon);
  for (const char* f : {"player.jpg", "back.png", "retry.png", "resume.png", "proceed.png"})
    put(root / f, icon);
  const auto sound = drawtest::wav(480);
  for (const char* f : {"click.ogg", "drag.ogg", "flick.ogg", "ending.ogg"}) {
    put(root / f, sound);
    put(root / "respack" / f, sound);
  }
}

// Tap note times of the test chart (seconds; off the 1/60 s frame grid).
inline const std::vector<double> kNoteTimes{1.01, 1.51, 2.26};

// The chart folder: a PEC chart of three taps on one horizontal line through the middle of
// the screen, a 3 s silent WAV and a 16 × 9 PNG.
inline std::shared_ptr<engine::testing::MemoryFs::Shared> chart_folder(chart::ChartInfo& info) {
  auto files = std::make_shared<engine::testing::MemoryFs::Shared>();
  // 150 ms of offset is the format's own lead, so the chart's offset is 0.
  std::string chart = "150\nbp 0 60\ncp 0 0 1024 700\nca 0 0 255\n";
  for (double t : kNoteTimes) chart += fmt::format("n1 0 {} 0 1 0\n", t);
  files->files["chart.pec"] = drawtest::bytes_of(chart);
  files->files["song.wav"] = drawtest::wav(3 * 48000);
  files->files["bg.png"] =
      drawtest::png(framework::Image::gen_image_color(16, 9, framework::Color{0.2f, 0.5f, 0.8f, 1}));
  info.name = "Road";
  info.level = "IN Lv.3";
  info.chart = "chart.pec";
  info.music = "song.wav";
  info.illustration = "bg.png";
  info.tip = "Tip：road";
  return files;
}

// A tap a player makes: the chart time of a note and its UI point, where its line puts it then.
struct NoteTap {
  double time;
  framework::Vec2 at;
};
// Every real note of the game scene's chart, in time order.
inline std::vector<NoteTap> note_taps(play::scene::GameScene& game) {
  std::vector<NoteTap> due;
  const float aspect = game.res.aspect_ratio;
  for (const auto& line : game.chart.lines) {
    const chart::core::Matrix m = line.now_transform(aspect, game.chart.lines);
    for (chart::core::Note note : line.notes) {
      if (note.fake) continue;
      note.object.set_time(note.time);
      const framework::Vec2 q = m.transform_point({note.object.translation_x.now(), 0});
      due.push_back({note.time, {q.x, -q.y}});
    }
  }
  std::ranges::sort(due, {}, &NoteTap::time);
  return due;
}

// What the song scene's play routine would be: it builds the loading scene, pushes it, and
// keeps what comes back.
class SongStandIn final : public play::scene::Scene {
 public:
  explicit SongStandIn(support::FrameTask<std::unique_ptr<play::scene::LoadingScene>> build)
      : build_(std::move(build)) {}
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    ++enters;
    return {};
  }
  support::Result<void> on_result(engine::TimeManager&, std::any value) override {
    results.push_back(std::move(value));
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override {
    if (build_ && build_->poll()) {
      loading_ = build_->take_result();
      build_.reset();
    }
    return {};
  }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override {
    if (!loading_) return play::scene::next::None{};
    play::scene::next::Push push;
    push.scene = std::move(loading_);
    return push;
  }

  std::vector<std::any> results;
  int enters = 0;

 private:
  std::optional<support::FrameTask<std::unique_ptr<play::scene::LoadingScene>>> build_;
  std::unique_ptr<play::scene::Scene> loading_;
};

// One play's road over the stage `stage` of `ctx`.
class Road {
 public:
  struct Options {
    engine::config::Config config;
    play::scene::GameMode mode = play::scene::GameMode::Normal;
    // Changes to the chart's description.
    std::function<void(chart::ChartInfo&)> info{};
    // The scene at the bottom of the stack in place of the stand-in song scene, for callers
    // that start the play their own way (the chart folder is then theirs to write).
    std::function<std::unique_ptr<play::scene::Scene>()> root{};
  };

  // With a stage, frames run through it (frame()); without, the caller's own main routine
  // runs them (step()).
  Road(window::GraphicsContext* ctx, window::EventHandler* stage, ui::TextPainter& painter, Options o)
      : ctx_(ctx), stage_(stage), painter_(painter) {
    write_play_assets(assets_.path() / "assets");
    framework::set_assets_folder((assets_.path() / "assets").string());
    engine::fs::set_assets_folder(assets_.path() / "assets");
    framework::set_simulate_mouse_with_touch(false);
    engine::keep_awake(false);
    engine::set_presence(std::nullopt);
    ui::collect_frame_input();  // subscribes before the first event

    chart::ChartInfo info;
    files = chart_folder(info);
    play::scene::RecordFn record = [this](const play::scene::PlayRecord& r) -> support::Result<void> {
      records.push_back(r);
      return {};
    };
    play::scene::UpdateFn update = [this](double t, chart::core::Resource& res, play::judge::Judge& judge) {
      chart_time = t;
      state_alpha = res.alpha;
      for (const auto& e : judge.take_log()) log.push_back(log_line(e));
      std::string seen = outside();
      if (desk.empty() || desk.back() != seen) desk.push_back(std::move(seen));
    };
    play::scene::GameEnv env;
    env.audio_host = host;
    env.judge_poller = false;
    if (o.info) o.info(info);
    std::unique_ptr<play::scene::Scene> root;
    if (o.root) {
      root = o.root();
    } else {
      auto build =
          play::scene::LoadingScene::create({.info = info,
                                             .config = o.config,
                                             .fs = std::make_unique<engine::testing::MemoryFs>(files),
                                             .mode = o.mode,
                                             .update_fn = std::move(update),
                                             .record_fn = std::move(record),
                                             .env = std::move(env)});
      auto song_scene = std::make_unique<SongStandIn>(std::move(build));
      song = song_scene.get();
      root = std::move(song_scene);
    }
    stack = std::make_unique<play::scene::SceneStack>(std::move(root),
                                                      engine::TimeManager::manual([this] { return now; }));
    EXPECT_TRUE(stack->top().enter(stack->clock, std::nullopt));
    if (stage_ != nullptr) framework::set_main_routine(main_routine(this));
  }
  ~Road() { framework::set_simulate_mouse_with_touch(true); }

  // What the desktop sees: the keep-awake switch and the presence ("+" when it carries a
  // start time).
  static std::string outside() {
    const auto presence = engine::DiscordPresence::global().activity();
    std::string out = engine::global_keep_awake().state() == engine::kAwakeState ? "awake" : "released";
    if (!presence) return out + " -";
    return fmt::format("{} {} / {}{}", out, presence->details, presence->state,
                       presence->start > 0 ? " +" : "");
  }

  static std::string log_line(const play::judge::JudgeLogEntry& e) {
    std::string outcome;
    if (const auto* h = std::get_if<play::judge::HoldStart>(&e.outcome))
      outcome = h->perfect ? "HoldPerfect" : "HoldGood";
    else
      outcome = std::array{"Perfect", "Good", "Bad",
                           "Miss"}[static_cast<int>(std::get<play::judge::Judgement>(e.outcome))];
    return fmt::format("{:.6f} {} {} {}", e.time, e.line, e.note, outcome);
  }

  // One frame of 1/60 s: the window's event handler draws, which runs the main routine.
  void frame() {
    now += 1.0 / 60.0;
    stage_->draw(*ctx_);
    if (after_frame) after_frame();
  }
  // The same inside a main routine of the caller's: the stack's update and render.
  void step() {
    now += 1.0 / 60.0;
    run_stack();
  }
  // Frames until `done` holds (checked before each), at most `limit`; false on the limit.
  template <class F>
  bool frames_until(F done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frame();
    }
    return done();
  }

  // The same while work on the runtime's workers is awaited: frames keep coming, a little
  // apart, for at most `seconds` of real time.
  template <class F>
  bool frames_while_waiting(F done, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // A tap of one frame at UI coordinates (x, y) of the whole window: down in one frame, up in
  // the next.
  void tap_ui(float x, float y) {
    const float w = framework::screen_width(), h = framework::screen_height(), a = h / w;
    const float px = (x + 1) / 2 * w, py = (y / a + 1) / 2 * h;
    touch(window::WindowTouchPhase::Started, px, py);
    frame();
    touch(window::WindowTouchPhase::Ended, px, py);
    frame();
  }
  // Taps the middle of a button where it was last drawn; false when it never was.
  bool tap_button(const ui::RectButton& button) {
    if (!button.quad) return false;
    float x = 0, y = 0;
    for (const auto& p : *button.quad) {
      x += p.x / 4;
      y += p.y / 4;
    }
    tap_ui(x, y);
    return true;
  }
  void touch(window::WindowTouchPhase phase, float px, float py) {
    stage_->touch_event(*ctx_, phase, next_touch_id_, px, py, window::performance_counter_seconds());
    if (phase == window::WindowTouchPhase::Ended) ++next_touch_id_;
  }

  template <class S>
  S* top_as() {
    return dynamic_cast<S*>(&stack->top());
  }

  // The recording of the judge log kept with the tests.
  static std::vector<std::string> recording(const char* name) {
    return read_recording(std::string(TARVO_TEST_DATA) + "/" + name);
  }

  double now = 100.0;
  std::shared_ptr<audio::testing::FakeHost> host =
      std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
          std::vector<audio::ConfigRange>{{2, 8000, 192000, audio::SampleFormat::F32}}));
  std::shared_ptr<engine::testing::MemoryFs::Shared> files;
  std::unique_ptr<play::scene::SceneStack> stack;
  SongStandIn* song = nullptr;
  std::vector<play::scene::PlayRecord> records;
  std::vector<std::string> log;
  // The changes of outside(), as the game scene's frames saw them.
  std::vector<std::string> desk;
  std::vector<std::string> errors;
  double chart_time = 0;
  float state_alpha = 0;
  std::function<void()> after_frame;

 private:
  void run_stack() {
    auto updated = stack->update();
    if (!updated) {
      errors.push_back(updated.error().one_line());
    } else {
      auto rendered = stack->render(painter_);
      if (!rendered) errors.push_back(rendered.error().one_line());
    }
  }
  static support::FrameTask<void> main_routine(Road* road) {
    for (;;) {
      road->run_stack();
      co_await support::next_frame();
    }
  }

  support::testing::TempDir assets_;
  window::GraphicsContext* ctx_;
  window::EventHandler* stage_;
  ui::TextPainter& painter_;
  std::uint64_t next_touch_id_ = 1;
};

}  // namespace roadtest
