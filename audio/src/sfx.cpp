#include "audio/sfx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

namespace {

// Positions are worked out for this many instances at once: their 32-bit additions are
// independent chains that overlap, where one instance alone would wait on each addition.
constexpr std::size_t kGroup = 8;
// Frames per pass over a group, so the position table stays small and on the stack.
constexpr std::size_t kChunk = 256;

struct ClipView {
  const StereoFrame* frames;
  std::size_t n;
  double rate;
};

// One instance over a run of frames, each frame checked against the clip's end. Returns
// false once the instance has finished.
template <bool Stereo>
bool mix_checked(const ClipView& clip, const float* positions, std::size_t count, float amp, float* out) {
  const double end = static_cast<double>(clip.n);
  const auto last_plus_one = static_cast<std::int64_t>(clip.n);
  for (std::size_t f = 0; f < count; ++f) {
    const double p = clip.rate * static_cast<double>(positions[f]);
    // p is never negative: the frame index is below n exactly when p is.
    if (!(p < end)) return false;
    // Signed conversions are single instructions; p < n <= 2^26 fits.
    const auto i = static_cast<std::int64_t>(p);
    const StereoFrame a = clip.frames[i];
    const StereoFrame b = i + 1 < last_plus_one ? clip.frames[i + 1] : a;
    const auto frac = static_cast<float>(p - static_cast<double>(i));
    const float left = a.left + (b.left - a.left) * frac;
    const float right = a.right + (b.right - a.right) * frac;
    if constexpr (Stereo) {
      out[2 * f] += left * amp;
      out[2 * f + 1] += right * amp;
    } else {
      out[f] += (left + right) * 0.5f * amp;
    }
  }
  return true;
}

// Instances known to stay before the clip's last frame for a whole run.
struct InsideRun {
  const float* positions[kGroup];
  float amp[kGroup];
  std::size_t size = 0;
};

template <bool Stereo>
void mix_inside_scalar(const ClipView& clip, const InsideRun& voices, std::size_t count, float* out) {
  for (std::size_t m = 0; m < voices.size; ++m)
    (void)mix_checked<Stereo>(clip, voices.positions[m], count, voices.amp[m], out);
}

#if defined(__x86_64__)
// One instance's interpolated frames f .. f+3, left and right side by side (l0 r0 l1 r1 …),
// with the scalar arithmetic lane by lane: no fused multiply-add, so the output is bit for
// bit what mix_checked gives.
__attribute__((target("avx2"))) inline __m256 voice_avx2(const float* base, __m256d rate,
                                                         const float* positions) {
  const __m256d p = _mm256_mul_pd(rate, _mm256_cvtps_pd(_mm_loadu_ps(positions)));
  const __m128i i = _mm256_cvttpd_epi32(p);
  const __m128 frac = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(i)));
  // Frame i and its successor in one load each: a0 b0 | a2 b2 and a1 b1 | a3 b3, which
  // unpack to the four a frames and the four b frames in order. Plain loads beat gathers
  // by far on the machines we measured.
  const auto at = [&](int k) { return _mm_loadu_ps(base + 2 * k); };
  const __m256 ab02 =
      _mm256_insertf128_ps(_mm256_castps128_ps256(at(_mm_cvtsi128_si32(i))), at(_mm_extract_epi32(i, 2)), 1);
  const __m256 ab13 = _mm256_insertf128_ps(_mm256_castps128_ps256(at(_mm_extract_epi32(i, 1))),
                                           at(_mm_extract_epi32(i, 3)), 1);
  const __m256 a = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab02), _mm256_castps_pd(ab13)));
  const __m256 b = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab02), _mm256_castps_pd(ab13)));
  const __m256 t =
      _mm256_permutevar8x32_ps(_mm256_castps128_ps256(frac), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
  return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
}

// Up to M instances per pass over the output: each sample still receives them in order,
// but is loaded and stored once.
template <bool Stereo, std::size_t M>
__attribute__((target("avx2"))) void mix_inside_avx2(const ClipView& clip, const float* const* positions,
                                                     const float* amp, std::size_t count, float* out) {
  const auto* base = reinterpret_cast<const float*>(clip.frames);
  const __m256d rate = _mm256_set1_pd(clip.rate);
  __m256 amps[M];
  for (std::size_t m = 0; m < M; ++m) amps[m] = _mm256_set1_ps(amp[m]);
  std::size_t f = 0;
  for (; f + 4 <= count; f += 4) {
    if constexpr (Stereo) {
      float* o = out + 2 * f;
      __m256 acc = _mm256_loadu_ps(o);
      for (std::size_t m = 0; m < M; ++m)
        acc = _mm256_add_ps(acc, _mm256_mul_ps(voice_avx2(base, rate, positions[m] + f), amps[m]));
      _mm256_storeu_ps(o, acc);
    } else {
      float* o = out + f;
      __m128 acc = _mm_loadu_ps(o);
      for (std::size_t m = 0; m < M; ++m) {
        // l0+r0 l1+r1 . . | l2+r2 l3+r3 . .
        const __m256 v = voice_avx2(base, rate, positions[m] + f);
        const __m256 sums = _mm256_hadd_ps(v, v);
        const __m128 both =
            _mm256_castps256_ps128(_mm256_permutevar8x32_ps(sums, _mm256_setr_epi32(0, 1, 4, 5, 0, 1, 4, 5)));
        acc =
            _mm_add_ps(acc, _mm_mul_ps(_mm_mul_ps(both, _mm_set1_ps(0.5f)), _mm256_castps256_ps128(amps[m])));
      }
      _mm_storeu_ps(o, acc);
    }
  }
  if (f < count) {
    for (std::size_t m = 0; m < M; ++m)
      (void)mix_checked<Stereo>(clip, positions[m] + f, count - f, amp[m], out + (Stereo ? 2 * f : f));
  }
}

template <bool Stereo>
__attribute__((target("avx2"))) void mix_inside_avx2(const ClipView& clip, const InsideRun& voices,
                                                     std::size_t count, float* out) {
  std::size_t m = 0;
  for (; m + 4 <= voices.size; m += 4)
    mix_inside_avx2<Stereo, 4>(clip, voices.positions + m, voices.amp + m, count, out);
  if (m + 2 <= voices.size) {
    mix_inside_avx2<Stereo, 2>(clip, voices.positions + m, voices.amp + m, count, out);
    m += 2;
  }
  if (m < voices.size) mix_inside_avx2<Stereo, 1>(clip, voices.positions + m, voices.amp + m, count, out);
}

bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

template <bool Stereo>
void mix_inside(const ClipView& clip, InsideRun& voices, std::size_t count, float* out) {
  if (voices.size == 0) return;
#if defined(__x86_64__)
  if (have_avx2()) {
    mix_inside_avx2<Stereo>(clip, voices, count, out);
  } else {
    mix_inside_scalar<Stereo>(clip, voices, count, out);
  }
#else
  mix_inside_scalar<Stereo>(clip, voices, count, out);
#endif
  voices.size = 0;
}

}  // namespace

template <bool Stereo>
void SfxRenderer::render(std::uint32_t rate, std::span<float> block) {
  const auto frames = clip_.frames();
  const ClipView clip{frames.data(), frames.size(), static_cast<double>(clip_.sample_rate())};
  const float step = 1.0f / static_cast<float>(rate);
  const std::size_t capacity = ring_->slots.size();
  const std::size_t head = ring_->head.load(std::memory_order_relaxed);
  // Instances pushed during this block wait for the next one.
  const std::size_t tail = ring_->tail.load(std::memory_order_acquire);
  const std::size_t out_frames = Stereo ? block.size() / 2 : block.size();
  constexpr std::size_t kWidth = Stereo ? 2 : 1;
  std::size_t finished = 0;
  float positions[kGroup][kChunk];
  // Each instance adds its whole run before the next one starts, so every sample receives
  // the instances in ring order whichever path mixes them.
  for (std::size_t base = head; base != tail;) {
    const std::size_t count = std::min(kGroup, tail - base);
    float pos[kGroup] = {};
    float amp[kGroup] = {};
    bool live[kGroup] = {};
    for (std::size_t k = 0; k < count; ++k) {
      const SfxInstance& inst = ring_->slots[(base + k) % capacity];
      pos[k] = inst.position;
      amp[k] = inst.amplifier;
      live[k] = true;
    }
    for (std::size_t first = 0; first < out_frames; first += kChunk) {
      const std::size_t run = std::min(kChunk, out_frames - first);
      // All eight lanes whatever the group's size (the spare ones start at 0 and are never
      // read), so the unrolled chains stay in registers.
      for (std::size_t f = 0; f < run; ++f) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < kGroup; ++k) {
          positions[k][f] = pos[k];
          pos[k] += step;
        }
      }
      float* out = block.data() + kWidth * first;
      InsideRun inside;
      for (std::size_t k = 0; k < count; ++k) {
        if (!live[k]) continue;
        // Positions only grow, so an instance whose last frame of the run has a successor
        // in the clip needs no check on any frame of the run.
        const double last = clip.rate * static_cast<double>(positions[k][run - 1]);
        if (last + 1.0 < static_cast<double>(clip.n)) {
          inside.positions[inside.size] = positions[k];
          inside.amp[inside.size] = amp[k];
          ++inside.size;
          continue;
        }
        // The ones before it come first, keeping the ring order of every sample's sum.
        mix_inside<Stereo>(clip, inside, run, out);
        if (!mix_checked<Stereo>(clip, positions[k], run, amp[k], out)) {
          live[k] = false;
          ++finished;
        }
      }
      mix_inside<Stereo>(clip, inside, run, out);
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
