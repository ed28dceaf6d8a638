/*
 * Turns raw samples into an onset signal and reads that signal back at chosen times. superflux
 * drives the work: it filters a copy of the samples, builds a bank of log-spaced bands, takes the
 * log spectrogram, subtracts a running mean from each band and sums the rises from frame to frame.
 * Only the spectra run in parallel; the later steps need neighbouring frames and run on the
 * calling thread. Each stage rewrites or consumes the result of the one before, so their order is
 * part of the result.
 */
#include "auto-offset/audio/superflux.h"

#include "audio/superflux_steps.h"

#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "support/panic.h"
#include "support/parallel.h"
#include "support/saturate.h"

namespace auto_offset {

namespace {

// 2π as the nearest 32-bit float: the window is defined by it, not by the exact value.
constexpr float kTwoPi = 6.2831855f;
// 1 / (2π · 50 Hz) as the nearest 32-bit float: the high-pass cut-off.
constexpr float kHighPassRc = 0.0031830987f;

// One forward transform of a fixed size with its own scratch memory, so every worker
// needs its own. kiss_fftr only takes even sizes; odd ones go through the complex
// transform with zero imaginary parts, which gives the same first n / 2 + 1 bins.
class Spectrum {
 public:
  // Exactly one of real_ and complex_ is set here, and magnitudes picks its path by testing real_.
  // The narrowing to int relies on log_spectrogram having refused larger frame sizes.
  explicit Spectrum(std::size_t n) : n_(n), out_(n / 2 + 1) {
    if (n % 2 == 0) {
      real_.reset(kiss_fftr_alloc(static_cast<int>(n), 0, nullptr, nullptr));
      if (!real_) support::panic("kissfft could not plan a real transform");
    } else {
      complex_.reset(kiss_fft_alloc(static_cast<int>(n), 0, nullptr, nullptr));
      if (!complex_) support::panic("kissfft could not plan a complex transform");
      in_.resize(n);
      full_.resize(n);
    }
  }

  // Magnitudes |X[k]| of the bins 0 .. n / 2 of the plain unscaled transform.
  void magnitudes(const float* frame, std::vector<float>& mags) {
    if (real_) {
      kiss_fftr(real_.get(), frame, out_.data());
    } else {
      for (std::size_t i = 0; i < n_; ++i) in_[i] = {frame[i], 0.0f};
      kiss_fft(complex_.get(), in_.data(), full_.data());
      std::copy_n(full_.begin(), out_.size(), out_.begin());
    }
    mags.resize(out_.size());
    // hypot keeps re² + im² from overflowing a float.
    for (std::size_t k = 0; k < out_.size(); ++k) mags[k] = std::hypot(out_[k].r, out_[k].i);
  }

 private:
  struct Free {
    // With no buffer passed in, kissfft by default takes the whole plan from malloc as one block,
    // so it goes back through free, not delete.
    void operator()(void* p) const { std::free(p); }
  };
  std::size_t n_;
  std::unique_ptr<kiss_fftr_state, Free> real_;
  std::unique_ptr<kiss_fft_state, Free> complex_;
  std::vector<kiss_fft_cpx> in_, full_, out_;
};

std::vector<float> hann(std::size_t n) {
  std::vector<float> w(n);
  const float last = static_cast<float>(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    // Dividing by n - 1 makes the window symmetric: for n = 5 the weights are about 0, 0.5, 1,
    // 0.5, 0.
    const float arg = kTwoPi * static_cast<float>(i) / last;
    w[i] = (1.0f - static_cast<float>(std::cos(static_cast<double>(arg)))) * 0.5f;
  }
  return w;
}

// Subtracts the mean of the first tenth of a second from every sample.
void remove_dc(std::vector<float>& x, std::uint32_t rate) {
  // A clip shorter than a tenth of a second is averaged whole. For an empty clip the division
  // below is 0 / 0, but there is no sample left to change.
  const std::size_t n = std::min<std::size_t>(x.size(), rate / 10);
  float sum = -0.0f;
  for (std::size_t i = 0; i < n; ++i) sum += x[i];
  const float mean = sum / std::min(static_cast<float>(rate) / 10.0f, static_cast<float>(x.size()));
  for (auto& v : x) v -= mean;
}

// One-pole high-pass at 50 Hz, in place.
void high_pass(std::vector<float>& x, std::uint32_t rate) {
  if (x.empty()) return;
  const float dt = 1.0f / static_cast<float>(rate);
  const float alpha = kHighPassRc / (dt + kHighPassRc);
  // x[i - 1] already holds filtered output when sample i is reached, so the raw previous input has
  // to be kept apart. The first output is 0, so a constant signal stays 0 throughout. At 44.1 kHz
  // alpha is about 0.993.
  float prev_x = x[0];
  x[0] = 0.0f;
  for (std::size_t i = 1; i < x.size(); ++i) {
    const float xi = x[i];
    x[i] = alpha * x[i - 1] + alpha * (xi - prev_x);
    prev_x = xi;
  }
}

}  // namespace

namespace detail {

// Walks up and down from 440 Hz and adds each step before testing the bound, so one frequency
// beyond each bound is included. With ratio 2, lowest 100 and upper 1000, the result is 55, 110,
// 220, 440, 880, 1760. 440 itself is present even when it lies outside the bounds.
std::vector<float> band_frequencies(float ratio, float lowest, float upper) {
  // A ratio that no longer moves the frequency (or a bound it can never pass, such as a
  // lowest frequency of 0) would loop for ever: each walk also stops once its value stops
  // changing.
  std::vector<float> freqs{440.0f};
  if (upper >= 440.0f) {
    for (float f = 440.0f;;) {
      const float next = f * ratio;
      if (next == f) break;
      f = next;
      freqs.push_back(f);
      if (f > upper) break;
    }
  }
  if (440.0f >= lowest) {
    for (float f = 440.0f;;) {
      const float next = f / ratio;
      if (next == f) break;
      f = next;
      freqs.push_back(f);
      if (f < lowest) break;
    }
  }
  std::sort(freqs.begin(), freqs.end());
  return freqs;
}

// Each band minus its mean over about one second around every frame, floored at -120.
void remove_local_mean(std::vector<std::vector<float>>& frames, std::size_t bands, float frame_rate) {
  const std::size_t count = frames.size();
  if (count == 0) return;
  // Half the window in frames: 44100 / 1024 gives 43.07 frames per second, so 43 / 2 = 21 frames
  // on either side. At the ends the window is cut and the divisor shrinks with it, to 22 for frame
  // 0.
  const std::size_t half = support::saturating_cast<std::size_t>(std::floor(frame_rate)) / 2;
  std::vector<float> means(count);
  for (std::size_t b = 0; b < bands; ++b) {
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t lo = j > half ? j - half : 0;
      // Limiting half to count keeps j + half from wrapping when the frame rate is huge.
      const std::size_t hi = std::min(j + std::min(half, count), count - 1);
      float sum = -0.0f;
      for (std::size_t k = lo; k <= hi; ++k) sum += frames[k][b];
      means[j] = sum / static_cast<float>(hi - lo + 1);
    }
    // A second pass, because subtracting while the means are still being taken would feed changed
    // values into later windows.
    for (std::size_t j = 0; j < count; ++j) {
      const float d = frames[j][b] - means[j];
      frames[j][b] = d > -120.0f ? d : -120.0f;  // a NaN difference floors too
    }
  }
}

}  // namespace detail

std::vector<float> OnsetSignal::sample(std::span<const double> times) const {
  std::vector<float> out;
  out.reserve(times.size());
  for (const double t : times) {
    if (values.empty()) {
      out.push_back(0.0f);
      continue;
    }
    const double pos = (t - start) / hop;
    // Must come before the cast to an unsigned index. With start 0.02, hop 0.01 and values 0, 2,
    // 4, time 0.035 gives position 1.5, index 1, fraction 0.5 and the result 3.
    if (pos < 0.0) {
      out.push_back(values.front());
      continue;
    }
    const std::size_t i = support::saturating_cast<std::size_t>(pos);
    if (i < values.size() - 1) {
      const float f = static_cast<float>(pos - static_cast<double>(i));
      out.push_back(values[i] + (values[i + 1] - values[i]) * f);
    } else {
      out.push_back(values.back());
    }
  }
  return out;
}

std::vector<float> Filterbank::apply(std::span<const float> magnitudes) const {
  std::vector<float> out(band_count, 0.0f);
  const std::size_t n = std::min(rows.size(), magnitudes.size());
  for (std::size_t k = 0; k < n; ++k) {
    const float m = magnitudes[k];
    // Each row must hold band_count weights, since the inner loop does not check.
    const float* w = rows[k].data();
    for (std::size_t j = 0; j < band_count; ++j) out[j] = m * w[j] + out[j];
  }
  return out;
}

Filterbank log_filterbank(std::uint32_t sample_rate, std::size_t frame_size, std::size_t bands_per_octave,
                          float lowest, float highest, bool normalise) {
  const float ratio = std::pow(2.0f, 1.0f / static_cast<float>(bands_per_octave));
  const float nyquist = static_cast<float>(sample_rate) * 0.5f;
  // std::min with a NaN first argument would return the NaN, so that case is sent to the Nyquist
  // frequency explicitly.
  const float upper = std::isnan(highest) ? nyquist : std::min(highest, nyquist);

  const std::vector<float> freqs = detail::band_frequencies(ratio, lowest, upper);

  const std::size_t bins = frame_size / 2;
  const float width = nyquist / static_cast<float>(bins);
  std::vector<std::size_t> edges;
  edges.reserve(freqs.size());
  for (const float f : freqs) edges.push_back(support::saturating_cast<std::size_t>(std::round(f / width)));
  std::sort(edges.begin(), edges.end());
  // Low bands are narrower than a bin and round to the same one. Dropping repeats also keeps c - s
  // and e - c above 0, which the divisions below need.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::erase_if(edges, [&](std::size_t b) { return b >= bins; });

  Filterbank fb;
  // A band spans three consecutive edges, so neighbouring bands overlap and fewer than three edges
  // give none.
  fb.band_count = edges.size() >= 3 ? edges.size() - 2 : 0;
  fb.rows.assign(bins, std::vector<float>(fb.band_count, 0.0f));
  for (std::size_t j = 0; j < fb.band_count; ++j) {
    const std::size_t s = edges[j], c = edges[j + 1], e = edges[j + 2];
    // Edges 2, 4, 7 give weights 0, 0.5, 1, 2/3, 1/3 on bins 2 to 6, a sum of 2.5. Normalising
    // multiplies by 2 / 5, so each band sums to 1.
    const float h = normalise ? 2.0f / static_cast<float>(e - s) : 1.0f;
    for (std::size_t k = 0; k < c - s; ++k)
      fb.rows[s + k][j] = static_cast<float>(k) * h / static_cast<float>(c - s);
    for (std::size_t i = 0; i < e - c; ++i)
      fb.rows[c + i][j] = static_cast<float>(e - c - i) * h / static_cast<float>(e - c);
  }
  return fb;
}

LogSpectrogram log_spectrogram(std::span<const float> samples, std::uint32_t sample_rate,
                               std::size_t frame_size, std::size_t hop_size, const Filterbank& filterbank,
                               float multiplier, float addend, std::size_t workers) {
  LogSpectrogram out;
  out.frame_rate = static_cast<float>(sample_rate) / static_cast<float>(hop_size);
  if (frame_size == 0 || hop_size == 0 || samples.size() < frame_size) return out;
  if (frame_size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    support::panic("frame size beyond the FFT's range");

  // Only whole frames count: 10000 samples with frame 2048 and hop 1024 give 7952 / 1024 + 1 = 8
  // frames, and the last 784 samples go unused. The size check above keeps the subtraction from
  // wrapping.
  const std::size_t count = (samples.size() - frame_size) / hop_size + 1;
  const std::vector<float> window = hann(frame_size);
  // Sized before the workers start, so each one fills its own slots without a lock and without the
  // outer vector moving.
  out.frames.resize(count);
  support::parallel_for(count, workers, [&](std::size_t begin, std::size_t end) {
    Spectrum spectrum(frame_size);
    std::vector<float> frame(frame_size);
    std::vector<float> mags;
    for (std::size_t i = begin; i < end; ++i) {
      const float* src = samples.data() + i * hop_size;
      for (std::size_t k = 0; k < frame_size; ++k) frame[k] = src[k] * window[k];
      spectrum.magnitudes(frame.data(), mags);
      std::vector<float> bands = filterbank.apply(mags);
      // With multiplier and addend 1, as superflux passes them, a silent band gives log10(1) = 0
      // instead of minus infinity.
      for (auto& x : bands) x = std::log10(multiplier * x + addend);
      out.frames[i] = std::move(bands);
    }
  });
  return out;
}

OnsetSignal superflux(std::span<const float> samples, std::uint32_t sample_rate, std::size_t frame_size,
                      std::size_t hop_size, std::size_t workers) {
  OnsetSignal out;
  if (sample_rate == 0 || hop_size == 0) return out;
  // Set before the frame size check, so hop and start are filled in even if no values follow. At
  // 44.1 kHz with frame 2048 and hop 1024 both are about 0.0232 s.
  out.hop = static_cast<double>(hop_size) / static_cast<double>(sample_rate);
  out.start = static_cast<double>(frame_size) / static_cast<double>(sample_rate) * 0.5;
  if (frame_size == 0) return out;

  std::vector<float> x(samples.begin(), samples.end());
  remove_dc(x, sample_rate);
  high_pass(x, sample_rate);

  const Filterbank fb = log_filterbank(sample_rate, frame_size, 24, 30.0f, 17000.0f, false);
  LogSpectrogram spec = log_spectrogram(x, sample_rate, frame_size, hop_size, fb, 1.0f, 1.0f, workers);
  auto& frames = spec.frames;
  const std::size_t bands = fb.band_count;
  detail::remove_local_mean(frames, bands, spec.frame_rate);

  // The maximum over each band and its two neighbours starts at 0, so it is never negative.
  std::vector<std::vector<float>> filtered(frames.size(), std::vector<float>(bands));
  for (std::size_t j = 0; j < frames.size(); ++j) {
    for (std::size_t b = 0; b < bands; ++b) {
      float m = 0.0f;
      const std::size_t lo = b > 0 ? b - 1 : 0;
      // bands - 1 would wrap for 0 bands, but then this loop body never runs.
      const std::size_t hi = std::min(b + 1, bands - 1);
      for (std::size_t k = lo; k <= hi; ++k)
        if (frames[j][k] > m) m = frames[j][k];  // NaN is passed over
      filtered[j][b] = m;
    }
  }

  out.values.resize(frames.size());
  // Frame 0 has no predecessor; its 0 keeps value j matched to frame j.
  if (!frames.empty()) out.values[0] = 0.0f;
  for (std::size_t j = 1; j < frames.size(); ++j) {
    float sum = 0.0f;
    for (std::size_t b = 0; b < bands; ++b) {
      // Comparing with the widened previous frame hides a tone that drifts by one band. Previous
      // bands 1, 3, 2 widen to 3, 3, 3, so current bands 4, 2, 5 add 1 + 0 + 2 = 3. A band that
      // rises but stays at or below its local mean adds nothing, as the maximum is at least 0.
      const float d = frames[j][b] - filtered[j - 1][b];
      if (d > 0.0f) sum += d;
    }
    out.values[j] = sum;
  }
  return out;
}

}  // namespace auto_offset
