#include "audio/sfx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sfx_locate.h"
#include "support/panic.h"

namespace audio {

namespace detail {

bool locate_fast_fits(std::uint32_t rate, std::size_t frames) {
  return rate > 0 && rate <= (1u << 24) && frames <= (std::size_t{1} << 23);
}

#if defined(__x86_64__)
bool locate_fast_available() {
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}

namespace {

struct Located {
  __m256i index;
  __m256 frac;
};

__attribute__((target("avx2,fma"))) inline Located locate8(__m256 rate, __m256 pos) {
  // hi + lo is the exact product: lo is what rounding hi left over.
  const __m256 hi = _mm256_mul_ps(rate, pos);
  const __m256 lo = _mm256_fmsub_ps(rate, pos, hi);
  const __m256 whole = _mm256_floor_ps(hi);
  // A product just below a whole number may round up to it: the frame is the one before.
  // Otherwise lo is too small to carry the product across a whole number.
  const __m256 back =
      _mm256_and_ps(_mm256_cmp_ps(whole, hi, _CMP_EQ_OQ), _mm256_cmp_ps(lo, _mm256_setzero_ps(), _CMP_LT_OQ));
  // hi - whole is exact (the two are within a factor of two), so the fraction is rounded
  // once, from its exact value.
  const __m256 part = _mm256_add_ps(_mm256_sub_ps(hi, whole), _mm256_and_ps(back, _mm256_set1_ps(1.0f)));
  // back is all ones, which is -1 as an integer.
  return {_mm256_add_epi32(_mm256_cvttps_epi32(whole), _mm256_castps_si256(back)), _mm256_add_ps(part, lo)};
}

__attribute__((target("avx2,fma"))) std::size_t locate_avx2(float rate, const float* positions,
                                                            std::size_t count, std::int32_t* index,
                                                            float* frac) {
  const __m256 r = _mm256_set1_ps(rate);
  std::size_t f = 0;
  for (; f + 8 <= count; f += 8) {
    const Located at = locate8(r, _mm256_loadu_ps(positions + f));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + f), at.index);
    _mm256_storeu_ps(frac + f, at.frac);
  }
  return f;
}

}  // namespace
#else
bool locate_fast_available() { return false; }
#endif

namespace {

void locate_double(std::uint32_t rate, const float* positions, std::size_t count, std::int32_t* index,
                   float* frac) {
  const auto r = static_cast<double>(rate);
  for (std::size_t f = 0; f < count; ++f) {
    const double p = r * static_cast<double>(positions[f]);
    const auto i = static_cast<std::int64_t>(p);
    index[f] = static_cast<std::int32_t>(i);
    frac[f] = static_cast<float>(p - static_cast<double>(i));
  }
}

}  // namespace

void locate(std::uint32_t rate, const float* positions, std::size_t count, std::int32_t* index, float* frac) {
  std::size_t f = 0;
#if defined(__x86_64__)
  if (locate_fast_available()) f = locate_avx2(static_cast<float>(rate), positions, count, index, frac);
#endif
  locate_double(rate, positions + f, count - f, index + f, frac + f);
}

}  // namespace detail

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
// Frames per pass over a group, so the position tables stay small and on the stack.
constexpr std::size_t kChunk = 256;
// Instances next to each other in the ring that share a position (those started in one
// block keep sharing it, as every instance moves by the same steps) are one voice of the
// group: its positions are made, located and interpolated once for all of them. A voice
// holds this many instances at most.
constexpr std::size_t kShare = 32;

struct ClipView {
  const StereoFrame* frames;
  std::size_t n;
  double rate;
  std::uint32_t sample_rate;
  // Frames and fractions are found with the positions, eight at a time (sfx_locate.h).
  bool located;
};

// A group's positions for one run, and where they fall in the clip when the clip is
// located.
struct GroupRun {
  float positions[kGroup][kChunk];
  alignas(32) std::int32_t index[kGroup][kChunk];
  alignas(32) float frac[kGroup][kChunk];
};

// The positions of frames `from` to `run` of a run: each lane its own chain of additions,
// the instance's position before each frame. All eight lanes whatever the group's size
// (the spare ones start at 0 and are never read), so the chains stay in registers.
void generate_scalar(float* pos, float step, std::size_t from, std::size_t run, GroupRun& g) {
  for (std::size_t f = from; f < run; ++f) {
#pragma GCC unroll 8
    for (std::size_t k = 0; k < kGroup; ++k) {
      g.positions[k][f] = pos[k];
      pos[k] += step;
    }
  }
}

#if defined(__x86_64__)
// As generate_scalar, the eight chains in one register, and each instance's eight frames
// located as they are made: the same additions, so the same positions.
__attribute__((target("avx2,fma"))) void generate_located_avx2(float* pos, float step, std::uint32_t rate,
                                                               std::size_t run, GroupRun& g) {
  __m256 p = _mm256_loadu_ps(pos);
  const __m256 s = _mm256_set1_ps(step);
  const __m256 r = _mm256_set1_ps(static_cast<float>(rate));
  std::size_t f = 0;
  for (; f + 8 <= run; f += 8) {
    // Row j: every lane's position before frame f + j.
    __m256 row[8];
    for (auto& x : row) {
      x = p;
      p = _mm256_add_ps(p, s);
    }
    // Transposed, row k holds lane k's eight positions.
    const __m256 t0 = _mm256_unpacklo_ps(row[0], row[1]);
    const __m256 t1 = _mm256_unpackhi_ps(row[0], row[1]);
    const __m256 t2 = _mm256_unpacklo_ps(row[2], row[3]);
    const __m256 t3 = _mm256_unpackhi_ps(row[2], row[3]);
    const __m256 t4 = _mm256_unpacklo_ps(row[4], row[5]);
    const __m256 t5 = _mm256_unpackhi_ps(row[4], row[5]);
    const __m256 t6 = _mm256_unpacklo_ps(row[6], row[7]);
    const __m256 t7 = _mm256_unpackhi_ps(row[6], row[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    const __m256 lanes[8] = {
        _mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
        _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
        _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
        _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31),
    };
    for (std::size_t k = 0; k < kGroup; ++k) {
      _mm256_storeu_ps(g.positions[k] + f, lanes[k]);
      const detail::Located at = detail::locate8(r, lanes[k]);
      _mm256_store_si256(reinterpret_cast<__m256i*>(g.index[k] + f), at.index);
      _mm256_store_ps(g.frac[k] + f, at.frac);
    }
  }
  _mm256_storeu_ps(pos, p);
  if (f < run) {
    generate_scalar(pos, step, f, run, g);
    for (std::size_t k = 0; k < kGroup; ++k)
      detail::locate(rate, g.positions[k] + f, run - f, g.index[k] + f, g.frac[k] + f);
  }
}
#endif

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

// Instances known to stay before the clip's last frame for a whole run. The instances of
// one voice follow each other and share its tables.
struct InsideRun {
  const float* positions[kGroup * kShare];
  // With a located clip, where the positions fall.
  const std::int32_t* index[kGroup * kShare];
  const float* frac[kGroup * kShare];
  float amp[kGroup * kShare];
  std::size_t size = 0;
};

template <bool Stereo>
void mix_inside_scalar(const ClipView& clip, const InsideRun& voices, std::size_t count, float* out) {
  for (std::size_t m = 0; m < voices.size; ++m)
    (void)mix_checked<Stereo>(clip, voices.positions[m], count, voices.amp[m], out);
}

#if defined(__x86_64__)
// Frames i and i+1 at four indices, as one register of the four i frames and one of the
// four successors, left and right side by side (l0 r0 l1 r1 …). Plain loads beat gathers
// by far on the machines we measured.
struct FramePairs {
  __m256 a;
  __m256 b;
};

__attribute__((target("avx2"))) inline FramePairs frame_pairs(const float* base, int i0, int i1, int i2,
                                                              int i3) {
  // Frame i and its successor in one load each: a0 b0 | a2 b2 and a1 b1 | a3 b3, which
  // unpack to the four a frames and the four b frames in order.
  const auto at = [&](int k) { return _mm_loadu_ps(base + 2 * static_cast<std::ptrdiff_t>(k)); };
  const __m256 ab02 = _mm256_insertf128_ps(_mm256_castps128_ps256(at(i0)), at(i2), 1);
  const __m256 ab13 = _mm256_insertf128_ps(_mm256_castps128_ps256(at(i1)), at(i3), 1);
  return {_mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(ab02), _mm256_castps_pd(ab13))),
          _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(ab02), _mm256_castps_pd(ab13)))};
}

// a + (b - a) * t with t's four fractions each doubled for left and right, lane by lane
// as the scalar arithmetic: no fused multiply-add, so the output is bit for bit what
// mix_checked gives.
__attribute__((target("avx2"))) inline __m256 lerp(FramePairs ab, __m128 frac) {
  const __m256 t =
      _mm256_permutevar8x32_ps(_mm256_castps128_ps256(frac), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
  return _mm256_add_ps(ab.a, _mm256_mul_ps(_mm256_sub_ps(ab.b, ab.a), t));
}

// One instance's interpolated frames f .. f+3 from its positions.
__attribute__((target("avx2"))) inline __m256 voice_avx2(const ClipView& clip, const float* base,
                                                         const InsideRun& voices, std::size_t m,
                                                         std::size_t f) {
  const __m256d rate = _mm256_set1_pd(clip.rate);
  const __m256d p = _mm256_mul_pd(rate, _mm256_cvtps_pd(_mm_loadu_ps(voices.positions[m] + f)));
  const __m128i i = _mm256_cvttpd_epi32(p);
  const __m128 frac = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(i)));
  return lerp(frame_pairs(base, _mm_cvtsi128_si32(i), _mm_extract_epi32(i, 1), _mm_extract_epi32(i, 2),
                          _mm_extract_epi32(i, 3)),
              frac);
}

// The same from the frames and fractions found beforehand.
__attribute__((target("avx2"))) inline __m256 located_voice_avx2(const float* base, const InsideRun& voices,
                                                                 std::size_t m, std::size_t f) {
  const std::int32_t* i = voices.index[m] + f;
  return lerp(frame_pairs(base, i[0], i[1], i[2], i[3]), _mm_load_ps(voices.frac[m] + f));
}

template <bool Located>
__attribute__((target("avx2"))) inline __m256 voice(const ClipView& clip, const float* base,
                                                    const InsideRun& voices, std::size_t m, std::size_t f) {
  if constexpr (Located) {
    return located_voice_avx2(base, voices, m, f);
  } else {
    return voice_avx2(clip, base, voices, m, f);
  }
}

// Up to M instances per pass over the output: each sample still receives them in order,
// but is loaded and stored once.
template <bool Stereo, bool Located, std::size_t M>
__attribute__((target("avx2"))) void mix_inside_avx2(const ClipView& clip, const InsideRun& voices,
                                                     std::size_t first, std::size_t count, float* out) {
  const auto* base = reinterpret_cast<const float*>(clip.frames);
  __m256 amps[M];
  // Whether an instance is of the voice before it, whose frames it takes as they are.
  bool shared[M];
  for (std::size_t m = 0; m < M; ++m) {
    amps[m] = _mm256_set1_ps(voices.amp[first + m]);
    shared[m] = m > 0 && voices.positions[first + m] == voices.positions[first + m - 1];
  }
  std::size_t f = 0;
  for (; f + 4 <= count; f += 4) {
    if constexpr (Stereo) {
      float* o = out + 2 * f;
      __m256 acc = _mm256_loadu_ps(o);
      __m256 v = _mm256_setzero_ps();
      for (std::size_t m = 0; m < M; ++m) {
        if (!shared[m]) v = voice<Located>(clip, base, voices, first + m, f);
        acc = _mm256_add_ps(acc, _mm256_mul_ps(v, amps[m]));
      }
      _mm256_storeu_ps(o, acc);
    } else {
      float* o = out + f;
      __m128 acc = _mm_loadu_ps(o);
      __m128 half = _mm_setzero_ps();
      for (std::size_t m = 0; m < M; ++m) {
        if (!shared[m]) {
          // l0+r0 l1+r1 . . | l2+r2 l3+r3 . .
          const __m256 v = voice<Located>(clip, base, voices, first + m, f);
          const __m256 sums = _mm256_hadd_ps(v, v);
          const __m128 both = _mm256_castps256_ps128(
              _mm256_permutevar8x32_ps(sums, _mm256_setr_epi32(0, 1, 4, 5, 0, 1, 4, 5)));
          half = _mm_mul_ps(both, _mm_set1_ps(0.5f));
        }
        acc = _mm_add_ps(acc, _mm_mul_ps(half, _mm256_castps256_ps128(amps[m])));
      }
      _mm_storeu_ps(o, acc);
    }
  }
  if (f < count) {
    for (std::size_t m = 0; m < M; ++m)
      (void)mix_checked<Stereo>(clip, voices.positions[first + m] + f, count - f, voices.amp[first + m],
                                out + (Stereo ? 2 * f : f));
  }
}

template <bool Stereo, bool Located>
__attribute__((target("avx2"))) void mix_inside_avx2(const ClipView& clip, const InsideRun& voices,
                                                     std::size_t count, float* out) {
  std::size_t m = 0;
  for (; m + 4 <= voices.size; m += 4) mix_inside_avx2<Stereo, Located, 4>(clip, voices, m, count, out);
  if (m + 2 <= voices.size) {
    mix_inside_avx2<Stereo, Located, 2>(clip, voices, m, count, out);
    m += 2;
  }
  if (m < voices.size) mix_inside_avx2<Stereo, Located, 1>(clip, voices, m, count, out);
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
  if (clip.located) {
    mix_inside_avx2<Stereo, true>(clip, voices, count, out);
  } else if (have_avx2()) {
    mix_inside_avx2<Stereo, false>(clip, voices, count, out);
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
  const ClipView clip{
      frames.data(), frames.size(), static_cast<double>(clip_.sample_rate()), clip_.sample_rate(),
      detail::locate_fast_available() && detail::locate_fast_fits(clip_.sample_rate(), frames.size())};
  const float step = 1.0f / static_cast<float>(rate);
  const std::size_t capacity = ring_->slots.size();
  const std::size_t head = ring_->head.load(std::memory_order_relaxed);
  // Instances pushed during this block wait for the next one.
  const std::size_t tail = ring_->tail.load(std::memory_order_acquire);
  const std::size_t out_frames = Stereo ? block.size() / 2 : block.size();
  constexpr std::size_t kWidth = Stereo ? 2 : 1;
  std::size_t finished = 0;
  GroupRun g;
  // Each instance adds its whole run before the next one starts, so every sample receives
  // the instances in ring order whichever path mixes them.
  for (std::size_t base = head; base != tail;) {
    // Up to kGroup voices: voice k is the instances from start[k] to start[k + 1].
    float pos[kGroup] = {};
    std::size_t start[kGroup + 1] = {};
    bool live[kGroup] = {};
    float amp[kGroup * kShare];
    std::size_t lanes = 0;
    std::size_t at = base;
    for (; lanes < kGroup && at != tail; ++lanes) {
      const float p = ring_->slots[at % capacity].position;
      start[lanes] = at;
      pos[lanes] = p;
      live[lanes] = true;
      do {
        amp[at - base] = ring_->slots[at % capacity].amplifier;
        ++at;
      } while (at != tail && at - start[lanes] < kShare &&
               std::bit_cast<std::uint32_t>(ring_->slots[at % capacity].position) ==
                   std::bit_cast<std::uint32_t>(p));
    }
    start[lanes] = at;
    for (std::size_t first = 0; first < out_frames; first += kChunk) {
      const std::size_t run = std::min(kChunk, out_frames - first);
#if defined(__x86_64__)
      if (clip.located) {
        generate_located_avx2(pos, step, clip.sample_rate, run, g);
      } else {
        generate_scalar(pos, step, 0, run, g);
      }
#else
      generate_scalar(pos, step, 0, run, g);
#endif
      float* out = block.data() + kWidth * first;
      InsideRun inside;
      for (std::size_t k = 0; k < lanes; ++k) {
        if (!live[k]) continue;
        // Positions only grow, so a voice whose last frame of the run has a successor in
        // the clip needs no check on any frame of the run.
        const double last = clip.rate * static_cast<double>(g.positions[k][run - 1]);
        if (last + 1.0 < static_cast<double>(clip.n)) {
          for (std::size_t i = start[k]; i != start[k + 1]; ++i) {
            inside.positions[inside.size] = g.positions[k];
            inside.index[inside.size] = g.index[k];
            inside.frac[inside.size] = g.frac[k];
            inside.amp[inside.size] = amp[i - base];
            ++inside.size;
          }
          continue;
        }
        // The ones before it come first, keeping the ring order of every sample's sum.
        mix_inside<Stereo>(clip, inside, run, out);
        bool playing = true;
        for (std::size_t i = start[k]; i != start[k + 1]; ++i)
          playing = mix_checked<Stereo>(clip, g.positions[k], run, amp[i - base], out);
        if (!playing) {
          live[k] = false;
          finished += start[k + 1] - start[k];
        }
      }
      mix_inside<Stereo>(clip, inside, run, out);
    }
    for (std::size_t k = 0; k < lanes; ++k)
      for (std::size_t i = start[k]; i != start[k + 1]; ++i) ring_->slots[i % capacity].position = pos[k];
    base = at;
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
