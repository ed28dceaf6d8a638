/*
 * Plays one clip as music, controlled through a queue of commands. The handle sends commands and
 * the renderer applies them at the start of its next block, so a change never lands in the middle
 * of one. For each block, prepare drains the queue, sample produces one frame at a time while
 * moving the position and any fade, and render filters the frames and adds them to the output.
 * Pause state and position travel back through a shared object that the renderer holds only
 * weakly.
 */
#include "audio/music.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/panic.h"
#include "support/saturate.h"

namespace audio {

namespace {
// Halves away from zero.
template <class I, class F>
I nearest(F x) {
  return support::saturating_cast<I>(std::round(x));
}

support::Result<void> finite(double value, const char* context) {
  if (std::isfinite(value)) return {};
  auto e = support::fail("value is not a finite number", support::ErrorKind::InvalidInput);
  e.error().context(context);
  return e;
}
}  // namespace

support::Result<void> Music::send(MusicCommand command, const char* context) {
  return commands_.send(command, context);
}

support::Result<void> Music::play() { return send({MusicCommand::Play}, "play music"); }
support::Result<void> Music::pause() { return send({MusicCommand::Pause}, "pause"); }

support::Result<void> Music::set_amplifier(float gain) {
  TRY(finite(gain, "set amplifier"));
  return send({MusicCommand::SetAmplifier, gain}, "set amplifier");
}

support::Result<void> Music::seek_to(double seconds) {
  TRY(finite(seconds, "seek to"));
  return send({MusicCommand::SeekTo, 0.0f, seconds}, "seek to");
}

support::Result<void> Music::set_low_pass(float k) {
  TRY(finite(k, "set low pass"));
  // k is the weight of the previous output in render's filter. Above 1 the output would feed on
  // itself and grow, so the range is enforced here.
  return send({MusicCommand::SetLowPass, std::clamp(k, 0.0f, 1.0f)}, "set low pass");
}

// A negative fade would otherwise run as the opposite fade.
support::Result<void> Music::fade_in(double seconds) {
  TRY(finite(seconds, "fade in"));
  return send({MusicCommand::FadeIn, 0.0f, std::max(seconds, 0.0)}, "fade in");
}

support::Result<void> Music::fade_out(double seconds) {
  TRY(finite(seconds, "fade out"));
  return send({MusicCommand::FadeOut, 0.0f, std::max(seconds, 0.0)}, "fade out");
}

std::pair<std::unique_ptr<MusicRenderer>, Music> new_music_renderer(AudioClip clip, MusicParams params) {
  support::check(params.command_buffer_size > 0, "command buffer size must be positive");
  auto [sender, receiver] = bounded_queue<MusicCommand>(params.command_buffer_size);
  auto shared = std::make_shared<MusicShared>();
  auto renderer = std::make_unique<MusicRenderer>(std::move(receiver), std::move(clip), shared, params);
  return {std::move(renderer), Music(std::move(sender), std::move(shared))};
}

MusicRenderer::MusicRenderer(QueueReceiver<MusicCommand> commands, AudioClip clip,
                             std::weak_ptr<MusicShared> shared, MusicParams params)
    : commands_(std::move(commands)), clip_(std::move(clip)), shared_(std::move(shared)), params_(params) {}

void MusicRenderer::publish_paused() {
  if (auto s = shared_.lock()) s->paused.store(paused_, std::memory_order_relaxed);
}

void MusicRenderer::prepare(std::uint32_t rate) {
  if (rate != last_sample_rate_) {
    // Position and fades continue at the same clip time at the new rate.
    const float ratio = static_cast<float>(rate) / static_cast<float>(last_sample_rate_);
    // The counter and fades are measured in output frames: going from 24000 to 48000, frame 1000
    // becomes frame 2000.
    frame_counter_ = nearest<std::uint64_t>(static_cast<float>(frame_counter_) * ratio);
    fade_total_ = nearest<std::int32_t>(static_cast<float>(fade_total_) * ratio);
    fade_progress_ = nearest<std::int32_t>(static_cast<float>(fade_progress_) * ratio);
    last_sample_rate_ = rate;
  }
  while (auto c = commands_.try_recv()) {
    switch (c->tag) {
      case MusicCommand::Pause:
        paused_ = true;
        publish_paused();
        break;
      case MusicCommand::Play:
        paused_ = false;
        publish_paused();
        break;
      case MusicCommand::SetAmplifier:
        params_.amplifier = c->f32;
        break;
      case MusicCommand::SeekTo:
        // The counter holds output frames, not clip frames. Seeking to 10 s at 48000 with a
        // playback rate of 2 gives 240000, which render's step of 2/48000 turns back into 10 s.
        frame_counter_ = nearest<std::uint64_t>(c->f64 * rate / params_.playback_rate);
        break;
      case MusicCommand::SetLowPass:
        low_pass_ = c->f32;
        break;
      case MusicCommand::FadeIn:
        if (paused_) {
          paused_ = false;
          publish_paused();
        }
        fade_total_ = nearest<std::int32_t>(c->f64 * rate);
        fade_progress_ = 0;
        break;
      case MusicCommand::FadeOut:
        // The sign of fade_total_ tells the direction: positive fades in, negative fades out, zero
        // means no fade. Half a second at 48000 is stored as -24000, and fade_progress_ counts
        // down towards it.
        fade_total_ = nearest<std::int32_t>(-c->f64 * rate);
        fade_progress_ = 0;
        break;
      default:
        break;
    }
  }
}

// Blends linearly between two neighbouring clip frames: p = 2.25 lies a quarter of the way from
// frame 2 to frame 3. The caller must ensure that the whole part of p is inside the clip, while
// the last frame serves as its own successor.
StereoFrame MusicRenderer::interpolate(double p) const {
  const auto frames = clip_.frames();
  const auto i = support::saturating_cast<std::uint64_t>(std::trunc(p));
  const StereoFrame a = frames[i];
  const StereoFrame b = i + 1 < frames.size() ? frames[i + 1] : a;
  const auto f = static_cast<float>(p - static_cast<double>(i));
  return {a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f};
}

// Gives the frame at clip time t, in seconds, with gain and fade applied, or nothing once playback
// has paused itself. The caller advances t; this method advances the stored counter.
std::optional<StereoFrame> MusicRenderer::sample(double t, double step) {
  const auto r = static_cast<double>(clip_.sample_rate());
  const std::size_t n = clip_.frame_count();
  const double d = static_cast<double>(n) / r;
  const double p = t * r;
  const auto i = support::saturating_cast<std::uint64_t>(std::trunc(p));
  if (i < n) {
    StereoFrame v = interpolate(p);
    if (params_.loop_mix_time >= 0.0) {
      // The clip's start is mixed over its end. For a 10 s clip with a mix time of 2, t = 9 also
      // plays the frame at 1 s.
      const double t2 = t + params_.loop_mix_time - d;
      if (t2 >= 0.0 && support::saturating_cast<std::uint64_t>(std::trunc(t2 * r)) < n) {
        const StereoFrame w = interpolate(t2 * r);
        v.left += w.left;
        v.right += w.right;
      }
    }
    ++frame_counter_;
    float g = params_.amplifier;
    if (fade_total_ > 0) {
      ++fade_progress_;
      if (fade_progress_ >= fade_total_) {
        fade_total_ = 0;
      } else {
        // A fade-in over 4 frames gives gains of 0.25, 0.5 and 0.75, then the full amplifier.
        g = g * (static_cast<float>(fade_progress_) / static_cast<float>(fade_total_));
      }
    } else if (fade_total_ < 0) {
      --fade_progress_;
      if (fade_progress_ <= fade_total_) {
        fade_total_ = 0;
        // The frame that completes a fade-out is not output, and playback stays paused until a
        // play or fade-in command.
        paused_ = true;
        publish_paused();
        return std::nullopt;
      }
      // Both values are negative, so their quotient is positive: -1 of -4 leaves a gain of 0.75.
      g = g * (1.0f - static_cast<float>(fade_progress_) / static_cast<float>(fade_total_));
    }
    return StereoFrame{v.left * g, v.right * g};
  }
  if (params_.loop_mix_time < 0.0) {
    // Not published: the handle keeps what it saw last, and the position stays near the end.
    paused_ = true;
    return std::nullopt;
  }
  // The first seconds were already heard during the overlap, so the loop resumes after them: with
  // a mix time of 2, the end of the clip leads to 2 s. The caller's t is not wrapped, so later
  // frames of the same block come through here too and set the counter afresh.
  const double t_wrapped = t - d + params_.loop_mix_time;
  frame_counter_ = nearest<std::uint64_t>(t_wrapped / step);
  if (support::saturating_cast<std::uint64_t>(std::trunc(t_wrapped * r)) < n) {
    const StereoFrame v = interpolate(t_wrapped * r);
    return StereoFrame{v.left * params_.amplifier, v.right * params_.amplifier};
  }
  return StereoFrame{0.0f, 0.0f};
}

template <bool Stereo>
void MusicRenderer::render(std::uint32_t rate, std::span<float> block) {
  prepare(rate);
  if (paused_) return;
  const double step = (1.0 / static_cast<double>(rate)) * params_.playback_rate;
  // Time is derived from the integer counter for each block, so rounding from the repeated
  // additions of step does not build up across blocks.
  double t = static_cast<double>(frame_counter_) * step;
  const float k = low_pass_;
  const std::size_t frames = Stereo ? block.size() / 2 : block.size();
  for (std::size_t i = 0; i < frames; ++i) {
    const auto s = sample(t, step);
    if (!s) break;
    // With k = 0 the input passes unchanged. With k = 0.5 a constant input of 1 from silence gives
    // 0.5, 0.75, 0.875.
    const float left = s->left * (1.0f - k) + prev_left_ * k;
    const float right = s->right * (1.0f - k) + prev_right_ * k;
    prev_left_ = left;
    prev_right_ = right;
    if constexpr (Stereo) {
      block[2 * i] += left;
      block[2 * i + 1] += right;
    } else {
      block[i] += (left + right) * 0.5f;
    }
    t += step;
  }
  if (auto shared = shared_.lock()) {
    shared->position.store(step * static_cast<double>(frame_counter_), std::memory_order_relaxed);
  }
}

void MusicRenderer::render_mono(std::uint32_t rate, std::span<float> block) { render<false>(rate, block); }
void MusicRenderer::render_stereo(std::uint32_t rate, std::span<float> block) { render<true>(rate, block); }

}  // namespace audio
