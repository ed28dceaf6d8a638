#pragma once
// The unlock video of a chart, shown full screen with its sound before the game: black,
// the video, black, the spinner until the game scene is ready, the dimmed illustration,
// then the game scene takes this scene's place. Meanwhile the loading scene builds the
// game scene. No controls. Window thread only; log target "tarvo::scene::unlock".

#include <memory>
#include <optional>

#include "engine/ext/shared_texture.h"
#include "engine/time.h"
#include "play/scene/game.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/frame_task.h"

namespace tarvo::scene {

// The picture of the unlock video.
class UnlockVideo {
 public:
  virtual ~UnlockVideo() = default;
  virtual double duration() const = 0;  // seconds
  virtual support::Result<void> update(double t) = 0;
  // Draws the picture at time t over the camera's area, `aspect` being its width over height.
  virtual void render(double t, float aspect) = 0;
};

// The sound track, played once on an output of its own.
class UnlockMusic {
 public:
  virtual ~UnlockMusic() = default;
  virtual support::Result<void> recover_if_needed() = 0;
  virtual support::Result<void> seek_to(double t) = 0;
  virtual support::Result<void> play() = 0;
  virtual support::Result<void> pause() = 0;
  virtual double position() const = 0;
};

class UnlockScene final : public play::scene::Scene {
 public:
  enum class State : std::uint8_t { Blank1 = 0, Playing = 1, Blank2 = 2, Loading = 3, Blank3 = 4 };

  // What the scene is made of. `music` is none for a video without sound (and
  // `music_length` then 0); `loading` is the loading scene of the play.
  struct Parts {
    std::unique_ptr<UnlockVideo> video;
    std::unique_ptr<UnlockMusic> music;
    double music_length = 0;
    std::unique_ptr<play::scene::Scene> loading;
    engine::SharedTexture background;  // the blurred illustration
  };

  // From the play's request: the video file of the description (`unlockVideo`, else
  // "unlock.mp4") read from the chart's folder, its sound, the blurred illustration of
  // `preloaded` and the loading scene built from the request.
  static support::FrameTask<support::Result<std::unique_ptr<UnlockScene>>> create(
      play::scene::PlayRequest request);
  explicit UnlockScene(Parts parts);

  support::Result<void> enter(engine::TimeManager& clock,
                              std::optional<framework::RenderTarget> target) override;
  support::Result<void> pause(engine::TimeManager& clock) override;
  support::Result<void> resume(engine::TimeManager& clock) override;
  support::Result<void> on_result(engine::TimeManager& clock, std::any result) override;
  support::Result<bool> touch(engine::TimeManager& clock, const framework::Touch& touch) override;
  support::Result<void> update(engine::TimeManager& clock) override;
  support::Result<void> render(engine::TimeManager& clock, ui::Ui& ui) override;
  play::scene::NextScene next_scene(engine::TimeManager& clock) override;

  State state() const { return state_; }
  bool game_ready() const { return game_ != nullptr; }

 private:
  Parts parts_;
  std::optional<framework::RenderTarget> target_;
  // The loading scene's own clock over the same time source, never reset: its hand-over
  // waits a fixed time after it was built.
  std::optional<engine::TimeManager> loading_clock_;
  std::unique_ptr<play::scene::Scene> game_;
  std::optional<play::scene::NextScene> next_;
  State state_ = State::Blank1;
};

}  // namespace tarvo::scene
