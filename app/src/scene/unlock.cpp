/*
 * Plays a chart's unlock video, with its sound if there is any, while the game scene loads behind
 * it, and then replaces itself with that game scene. create decodes the media and builds the
 * loading scene; update then drives a state machine and polls the loader on a separate clock. The
 * main clock restarts at several state changes, so its time mostly means seconds within the
 * current state. The loaded game waits in game_ until a state moves it into next_, which
 * next_scene hands out.
 */
#include "app/scene/unlock.h"

#include <utility>

#include "audio/manager.h"
#include "audio/music.h"
#include "chart/core/render.h"
#include "chart/core/video.h"
#include "engine/audio.h"
#include "framework/atlas.h"
#include "framework/camera.h"
#include "framework/shapes.h"
#include "framework/texture.h"
#include "play/scene/loading.h"
#include "support/runtime.h"
#include "ui/ui.h"

namespace tarvo::scene {

namespace {

class RealVideo final : public UnlockVideo {
 public:
  explicit RealVideo(chart::core::Video video) : video_(std::move(video)) {}
  double duration() const override { return video_.duration(); }
  support::Result<void> update(double t) override { return video_.update(t); }
  void render(double t, float aspect) override {
    chart::core::render_video(video_, t, aspect, framework::WHITE, std::nullopt);
  }
  const chart::core::Video& video() const { return video_; }

 private:
  chart::core::Video video_;
};

// Keeps the manager alive for as long as its music. Members are destroyed in reverse order, so
// music_ goes before manager_.
class RealMusic final : public UnlockMusic {
 public:
  RealMusic(audio::AudioManager manager, audio::Music music)
      : manager_(std::move(manager)), music_(std::move(music)) {}
  support::Result<void> recover_if_needed() override { return manager_.recover_if_needed(); }
  support::Result<void> seek_to(double t) override { return music_.seek_to(t); }
  support::Result<void> play() override { return music_.play(); }
  support::Result<void> pause() override { return music_.pause(); }
  double position() const override { return music_.position(); }

 private:
  audio::AudioManager manager_;
  audio::Music music_;
};

}  // namespace

support::FrameTask<support::Result<std::unique_ptr<UnlockScene>>> UnlockScene::create(
    play::scene::PlayRequest request) {
  const std::string file = request.info.unlock_video.value_or("unlock.mp4");
  auto loaded = co_await request.fs->load_file(file);
  auto bytes = CO_TRY(support::with_context(std::move(loaded), "Cannot find unlock video file!"));

  const int side = static_cast<int>(framework::atlas_side_limit());
  // The closure owns the bytes, so the blocking task depends on nothing in this coroutine's frame.
  // The atlas limit is read beforehand, outside that task.
  auto open = [bytes = std::move(bytes), side] { return chart::core::Video::open(bytes, side); };
  auto opened_read = co_await support::run_blocking(std::move(open));
  auto opened = CO_TRY(std::move(opened_read));
  auto video =
      CO_TRY(chart::core::Video::finish(std::move(opened), 0.0, engine::ScaleType::Inside,
                                        chart::core::AnimFloat::fixed(1.0f), chart::core::AnimFloat{}));

  Parts parts;
  auto path = video.path().string();
  // The sound is decoded from the video's own file. The path is captured by copy, while the video
  // itself stays with the coroutine.
  auto decode = [path] { return audio::decode_audio_with_ffmpeg(path); };
  auto decoded = co_await support::run_blocking(std::move(decode));
  auto clip = CO_TRY(std::move(decoded));
  // Without a clip, parts.music stays null, which is why each later use of it is guarded.
  if (clip) {
    // Length in seconds: 441000 frames at 44100 Hz give 10.0. The cast keeps the fraction, and the
    // line must run before the clip is moved into create_music.
    parts.music_length = static_cast<double>(clip->frame_count()) / clip->sample_rate();
    auto manager = CO_TRY(engine::create_audio_manager(request.config, request.env.audio_host));
    auto music = CO_TRY(manager.create_music(
        std::move(*clip), engine::music_params(request.config, engine::MusicRepeat::Once)));
    parts.music = std::make_unique<RealMusic>(std::move(manager), std::move(music));
  }
  parts.video = std::make_unique<RealVideo>(std::move(video));
  // Has to be read before request is moved into the loading scene below.
  if (request.preloaded) parts.background = request.preloaded->background;
  auto loading = co_await play::scene::LoadingScene::create(std::move(request));
  parts.loading = std::move(loading);
  co_return std::make_unique<UnlockScene>(std::move(parts));
}

UnlockScene::UnlockScene(Parts parts) : parts_(std::move(parts)) {}

support::Result<void> UnlockScene::enter(engine::TimeManager& clock,
                                         std::optional<framework::RenderTarget> target) {
  target_ = target;
  // The copy is made once and before the reset, so the restarts of the main clock in update don't
  // disturb the loading scene's time, and entering again keeps it running.
  if (!loading_clock_) loading_clock_ = clock;
  clock.reset();
  return {};
}

// Both clocks stop together with the music; otherwise the loading scene's time would run on during
// the pause.
support::Result<void> UnlockScene::pause(engine::TimeManager& clock) {
  clock.pause();
  if (loading_clock_) loading_clock_->pause();
  if (parts_.music) TRY(parts_.music->pause());
  return {};
}

support::Result<void> UnlockScene::resume(engine::TimeManager& clock) {
  clock.resume();
  if (loading_clock_) loading_clock_->resume();
  if (parts_.music) TRY(parts_.music->play());
  return {};
}

support::Result<void> UnlockScene::on_result(engine::TimeManager&, std::any) { return {}; }

support::Result<bool> UnlockScene::touch(engine::TimeManager&, const framework::Touch&) { return false; }

support::Result<void> UnlockScene::update(engine::TimeManager& clock) {
  if (parts_.music) TRY(parts_.music->recover_if_needed());
  if (!loading_clock_) loading_clock_ = clock;
  // Polled in whatever state the scene is in, until a game scene arrives. Loading thus goes on
  // while the video plays, and a game that is ready early is just held.
  if (!game_ && parts_.loading) {
    TRY(parts_.loading->update(*loading_clock_));
    auto next = parts_.loading->next_scene(*loading_clock_);
    if (auto* replace = std::get_if<play::scene::next::Replace>(&next)) {
      game_ = std::move(replace->scene);
    } else if (auto* pop = std::get_if<play::scene::next::PopWithResult>(&next)) {
      // A failed load pops this scene and reaches the song scene.
      next_ = play::scene::NextScene{std::move(*pop)};
    }
  }
  // Read once per update, so a reset inside the switch doesn't change t until the next call.
  const double t = clock.now();
  switch (state_) {
    case State::Blank1:
      // Half a second of black comes first; then video time and music both start from zero.
      if (t > 0.5) {
        state_ = State::Playing;
        clock.reset();
        if (parts_.music) {
          TRY(parts_.music->seek_to(0.0));
          TRY(parts_.music->play());
        }
      }
      break;
    case State::Playing:
      // Both tracks must have ended. With an 8 s video and 9.5 s of music, t = 9 still stays in
      // Playing.
      if (t > parts_.video->duration() && t > parts_.music_length) {
        state_ = State::Blank2;
        clock.reset();
      } else {
        // The music position goes into the clock before the video reads it, so the picture follows
        // the sound. Without music the clock runs by itself.
        if (parts_.music) clock.update(parts_.music->position());
        TRY(parts_.video->update(clock.now()));
      }
      break;
    case State::Blank2:
      if (t > 1.0 && game_) {
        next_ = play::scene::NextScene{play::scene::next::Replace{std::move(game_)}};
      } else {
        state_ = State::Loading;
        clock.reset();
      }
      break;
    case State::Loading:
      // The loading indicator stays for more than one second even if the game is ready, and for as
      // long as it takes if it isn't.
      if (t > 1.0 && game_) state_ = State::Blank3;
      break;
    case State::Blank3:
      if (t > 1.0) {
        // Loading moves on to Blank3 only with game_ set, so this guards that rule instead of
        // handing over an empty scene.
        if (!game_) return support::fail("UnlockScene exited at State::Blank3 without GameScene");
        next_ = play::scene::NextScene{play::scene::next::Replace{std::move(game_)}};
      }
      break;
  }
  return {};
}

support::Result<void> UnlockScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float a = ui.aspect;
  framework::set_camera(play::scene::scene_camera(ui, target_));
  framework::clear_background(framework::BLACK);
  const double t = clock.now();
  switch (state_) {
    case State::Playing:
      // The first 0.05 s stay black, so no video frame is drawn right at the start.
      if (t > 0.05)
        parts_.video->render(t,
                             static_cast<float>(ui.viewport.width) / static_cast<float>(ui.viewport.height));
      break;
    case State::Loading:
      // The view spans -1 to 1 in x and -a to a in y, so this sits 0.07 inside two of its edges.
      // With a = 0.5, y is 0.43.
      ui.loading(0.93f, a - 0.07f, static_cast<float>(t), ui::Color{1, 1, 1, 1},
                 ui::LoadingParams{.progress = std::nullopt, .radius = 0.04f, .width = 0.01f});
      break;
    case State::Blank3: {
      framework::DrawTextureParams params;
      params.dest_size = framework::Vec2{2.0f, 2.0f * a};
      framework::draw_texture_ex(parts_.background.texture(), -1.0f, -a, framework::WHITE, params);
    }
      // Darkens the full-view background with black at 30 percent opacity, so it must be drawn
      // after the texture.
      framework::draw_rectangle(-1.0f, -a, 2.0f, 2.0f * a, framework::Color{0, 0, 0, 0.3f});
      break;
    case State::Blank1:
    case State::Blank2:
      break;
  }
  return {};
}

play::scene::NextScene UnlockScene::next_scene(engine::TimeManager&) {
  if (!next_) return play::scene::next::None{};
  // A moved-from optional still counts as filled, so the reset is what makes a transition go out
  // once; later calls return None until update sets another.
  auto out = std::move(*next_);
  next_.reset();
  return out;
}

}  // namespace tarvo::scene
