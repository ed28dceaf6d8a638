#include "audio/sfx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/panic.h"

namespace audio {

support::Result<void> Sfx::play(PlaySfxParams params) {
  const std::size_t capacity = ring_->slots.size();
  const std::size_t tail = ring_->tail.load(std::memory_order_relaxed);
  if (tail - cached_head_ >= capacity) {
    cached_head_ = ring_->head.load(std::memory_order_acquire);
    if (tail - cached_head_ >= capacity) {
      auto e = support::fail("buffer is full");
      e.error().context("play sfx");
      return e;
    }
  }
  ring_->slots[tail % capacity] = SfxInstance{0.0f, params.amplifier};
  ring_->tail.store(tail + 1, std::memory_order_release);
  return {};
}

bool SfxRenderer::alive() {
  return ring_->head.load(std::memory_order_relaxed) != ring_->tail.load(std::memory_order_acquire) ||
         !token_.expired();
}

template <bool Stereo>
void SfxRenderer::render(std::uint32_t rate, std::span<float> block) {
  const auto frames = clip_.frames();
  const auto r = static_cast<double>(clip_.sample_rate());
  const std::size_t n = frames.size();
  const float step = 1.0f / static_cast<float>(rate);
  const std::size_t capacity = ring_->slots.size();
  const std::size_t head = ring_->head.load(std::memory_order_relaxed);
  // Instances pushed during this block wait for the next one.
  const std::size_t tail = ring_->tail.load(std::memory_order_acquire);
  const std::size_t out_frames = Stereo ? block.size() / 2 : block.size();
  const double end = static_cast<double>(n);
  const auto last_plus_one = static_cast<std::int64_t>(n);
  const StereoFrame* clip = frames.data();
  float* out = block.data();
  std::size_t finished = 0;
  // Instances go in groups whose positions advance side by side, frame by frame, so their
  // independent additions overlap. Each sample still receives the instances in ring order,
  // exactly as one instance after the other would add them.
  constexpr std::size_t kLanes = 8;
  for (std::size_t base = head; base != tail;) {
    const std::size_t count = std::min(kLanes, tail - base);
    float pos[kLanes];
    float amp[kLanes];
    bool live[kLanes];
    for (std::size_t k = 0; k < count; ++k) {
      const SfxInstance& inst = ring_->slots[(base + k) % capacity];
      pos[k] = inst.position;
      amp[k] = inst.amplifier;
      live[k] = true;
    }
    // A full group whose instances all stay before the clip's last frame for the whole
    // block needs no end checks. Rounding to nearest makes one step of a position at most
    // twice `step`, so the bound below holds for every frame of the block.
    bool inside = count == kLanes;
    const double reach = 2.0 * static_cast<double>(step) * static_cast<double>(out_frames + 1);
    for (std::size_t k = 0; inside && k < count; ++k)
      inside = r * (static_cast<double>(pos[k]) + reach) < end - 1.0;
    if (inside) {
      for (std::size_t f = 0; f < out_frames; ++f) {
        float acc_left = Stereo ? out[2 * f] : out[f];
        float acc_right = Stereo ? out[2 * f + 1] : 0.0f;
        for (std::size_t k = 0; k < kLanes; ++k) {
          const double p = r * static_cast<double>(pos[k]);
          const auto i = static_cast<std::int64_t>(p);
          const StereoFrame a = clip[i];
          const StereoFrame b = clip[i + 1];
          const auto frac = static_cast<float>(p - static_cast<double>(i));
          const float left = a.left + (b.left - a.left) * frac;
          const float right = a.right + (b.right - a.right) * frac;
          if constexpr (Stereo) {
            acc_left += left * amp[k];
            acc_right += right * amp[k];
          } else {
            acc_left += (left + right) * 0.5f * amp[k];
          }
          pos[k] += step;
        }
        if constexpr (Stereo) {
          out[2 * f] = acc_left;
          out[2 * f + 1] = acc_right;
        } else {
          out[f] = acc_left;
        }
      }
    }
    for (std::size_t f = 0; !inside && f < out_frames; ++f) {
      float acc_left = Stereo ? out[2 * f] : out[f];
      float acc_right = Stereo ? out[2 * f + 1] : 0.0f;
      for (std::size_t k = 0; k < count; ++k) {
        if (!live[k]) continue;
        const double p = r * static_cast<double>(pos[k]);
        // p is never negative: the frame index is below n exactly when p is.
        if (!(p < end)) {
          live[k] = false;
          ++finished;
          continue;
        }
        // Signed conversions are single instructions; p < n <= 2^26 fits.
        const auto i = static_cast<std::int64_t>(p);
        const StereoFrame a = clip[i];
        const StereoFrame b = i + 1 < last_plus_one ? clip[i + 1] : a;
        const auto frac = static_cast<float>(p - static_cast<double>(i));
        const float left = a.left + (b.left - a.left) * frac;
        const float right = a.right + (b.right - a.right) * frac;
        if constexpr (Stereo) {
          acc_left += left * amp[k];
          acc_right += right * amp[k];
        } else {
          acc_left += (left + right) * 0.5f * amp[k];
        }
        pos[k] += step;
      }
      if constexpr (Stereo) {
        out[2 * f] = acc_left;
        out[2 * f + 1] = acc_right;
      } else {
        out[f] = acc_left;
      }
    }
    for (std::size_t k = 0; k < count; ++k) ring_->slots[(base + k) % capacity].position = pos[k];
    base += count;
  }
  // Every instance plays the same clip at the same speed: the finished ones are the oldest.
  ring_->head.store(head + std::min(finished, tail - head), std::memory_order_release);
}

void SfxRenderer::render_mono(std::uint32_t rate, std::span<float> block) { render<false>(rate, block); }
void SfxRenderer::render_stereo(std::uint32_t rate, std::span<float> block) { render<true>(rate, block); }

std::pair<std::unique_ptr<SfxRenderer>, Sfx> new_sfx_renderer(AudioClip clip,
                                                              std::optional<std::size_t> capacity) {
  const std::size_t size = capacity.value_or(kDefaultSfxCapacity);
  support::check(size > 0, "sound effect capacity must be positive");
  auto ring = std::make_shared<SfxRing>(size);
  auto token = std::make_shared<int>(0);
  auto renderer = std::make_unique<SfxRenderer>(std::move(clip), token, ring);
  return {std::move(renderer), Sfx(std::move(ring), std::move(token))};
}

}  // namespace audio
