#pragma once
// The music player: one clip played at a settable rate with linear interpolation, looping
// with an overlap of its end and start, linear fades, a one-pole low-pass and a gain. The
// handle sends commands; the renderer applies them at the start of each output block and
// publishes the position and the paused state back.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "audio/clip.h"
#include "audio/queue.h"
#include "audio/renderer.h"
#include "support/error.h"

namespace audio {

struct MusicParams {
  // Negative: play once. Zero or more: loop; the clip's start begins this many seconds
  // before its end, on top of it.
  double loop_mix_time = 0.0;
  // Clip seconds per output second.
  double playback_rate = 1.0;
  std::size_t command_buffer_size = 16;
  float amplifier = 1.0f;
};

struct MusicCommand {
  enum Tag : std::uint32_t { Pause, Play, SetAmplifier, SeekTo, SetLowPass, FadeIn, FadeOut };
  std::uint32_t tag = Pause;
  float f32 = 0.0f;
  double f64 = 0.0;
};

struct MusicShared {
  std::atomic<double> position{0.0};
  std::atomic<bool> paused{true};
};

class Music {
 public:
  Music(QueueSender<MusicCommand> commands, std::shared_ptr<MusicShared> shared)
      : commands_(std::move(commands)), shared_(std::move(shared)) {}

  support::Result<void> play();
  support::Result<void> pause();
  support::Result<void> set_amplifier(float gain);
  support::Result<void> seek_to(double seconds);
  // k in [0, 1]: the share of the previous output kept; values outside are clamped.
  support::Result<void> set_low_pass(float k);
  // A negative duration counts as 0.
  support::Result<void> fade_in(double seconds);
  support::Result<void> fade_out(double seconds);

  // As last published by the output thread.
  double position() const noexcept { return shared_->position.load(std::memory_order_relaxed); }
  bool paused() const noexcept { return shared_->paused.load(std::memory_order_relaxed); }

 private:
  support::Result<void> send(MusicCommand command, const char* context);
  QueueSender<MusicCommand> commands_;
  std::shared_ptr<MusicShared> shared_;
};

class MusicRenderer final : public Renderer {
 public:
  MusicRenderer(QueueReceiver<MusicCommand> commands, AudioClip clip, std::weak_ptr<MusicShared> shared,
                MusicParams params);

  bool alive() override { return !shared_.expired(); }
  void render_mono(std::uint32_t rate, std::span<float> block) override;
  void render_stereo(std::uint32_t rate, std::span<float> block) override;

 private:
  void prepare(std::uint32_t rate);
  std::optional<StereoFrame> sample(double t, double step);
  StereoFrame interpolate(double p) const;
  void publish_paused();
  template <bool Stereo>
  void render(std::uint32_t rate, std::span<float> block);

  QueueReceiver<MusicCommand> commands_;
  AudioClip clip_;
  std::weak_ptr<MusicShared> shared_;
  MusicParams params_;
  std::uint64_t frame_counter_ = 0;
  float prev_left_ = 0.0f;
  float prev_right_ = 0.0f;
  std::uint32_t last_sample_rate_ = 1;
  float low_pass_ = 0.0f;
  std::int32_t fade_total_ = 0;
  std::int32_t fade_progress_ = 0;
  bool paused_ = true;
};

// The renderer and its handle, joined by a command queue of params.command_buffer_size
// (0 is a programming error).
std::pair<std::unique_ptr<MusicRenderer>, Music> new_music_renderer(AudioClip clip, MusicParams params);

}  // namespace audio
