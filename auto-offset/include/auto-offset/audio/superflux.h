// Onset-strength signals: one value per analysis frame, large where a new sound begins
// and near zero where the sound only sustains. The offset estimate builds one from a
// chart's music and reads it back at arbitrary times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace auto_offset {

// Workers that compute the spectra of one analysis: the size of the runtime's pool, so an
// analysis takes about what one job may take.
inline constexpr std::size_t kSpectrumWorkers = 4;

struct OnsetSignal {
  std::vector<float> values;
  double hop = 0.0;    // seconds between two consecutive values
  double start = 0.0;  // the time value 0 stands for; value i stands for start + i * hop

  // The signal at each time, interpolated linearly between frame times; before `start`
  // the first value, at or past the last frame time the last value, 0 when empty.
  std::vector<float> sample(std::span<const double> times) const;
};

// Triangular band weights over the FFT bins 0 .. frame size / 2 - 1 (the Nyquist bin has
// no row). A bin carries weights of at most two neighbouring bands.
struct Filterbank {
  std::vector<std::vector<float>> rows;  // rows[bin][band]
  std::size_t band_count = 0;

  // Band energies of one magnitude spectrum; bins beyond the last row are not read.
  std::vector<float> apply(std::span<const float> magnitudes) const;
};

// Bands on a grid of `bands_per_octave` steps per octave referenced to 440 Hz, from the
// first grid frequency below `lowest` to the first above `highest` (or the Nyquist
// frequency), merged where they fall on the same FFT bin.
Filterbank log_filterbank(std::uint32_t sample_rate, std::size_t frame_size, std::size_t bands_per_octave,
                          float lowest, float highest, bool normalise);

struct LogSpectrogram {
  std::vector<std::vector<float>> frames;  // frames[frame][band], in frame order
  float frame_rate = 0.0f;                 // frames per second
};

// log10(multiplier * e + addend) of every band energy e of every Hann-windowed frame.
// Frames are computed on up to `workers` threads; the result is in frame order.
LogSpectrogram log_spectrogram(std::span<const float> samples, std::uint32_t sample_rate,
                               std::size_t frame_size, std::size_t hop_size, const Filterbank& filterbank,
                               float multiplier, float addend, std::size_t workers = kSpectrumWorkers);

// Spectral flux with a maximum filter across frequency over a log-band spectrogram of the
// high-passed signal. Value j stands for the centre of frame j. A hop, frame size or rate
// of 0 gives an empty signal.
OnsetSignal superflux(std::span<const float> samples, std::uint32_t sample_rate, std::size_t frame_size,
                      std::size_t hop_size, std::size_t workers = kSpectrumWorkers);

}  // namespace auto_offset
