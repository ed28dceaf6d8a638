// Mixing and decoding speed, as multiples of real time.
//
//   mix:    one second of 48 kHz stereo in 480-frame blocks (the null back end's 10 ms)
//           through the output callback: one looping Music with a running fade and the
//           low-pass on, and 64 sound-effect instances. Counter rt_factor: seconds of
//           audio mixed per second.
//   decode: AudioClip::create on a three-minute 44.1 kHz MP3 and Ogg Vorbis file, made
//           with the ffmpeg tool on first use. Counter x_realtime.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "audio/clip.h"
#include "audio/fill.h"
#include "audio/music.h"
#include "audio/sfx.h"
#include "support/testing/temp_dir.h"

namespace {

// One benchmark iteration is exactly one second of audio because kBlock divides kRate evenly:
// 48000 / 480 = 100 callbacks. The rt_factor counter relies on that.
constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kBlock = 480;

// The fixed seed gives the same samples on every run, so timings stay comparable. Values lie in
// [-0.5, 0.5); 3.0 s at 44100 Hz makes 132300 frames.
audio::AudioClip noise(double seconds, std::uint32_t rate) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<audio::StereoFrame> frames(static_cast<std::size_t>(seconds * rate));
  for (auto& f : frames) f = {d(rng), d(rng)};
  return audio::AudioClip::from_frames(std::move(frames), rate);
}

void BM_Mix(benchmark::State& state) {
  const auto song = noise(3.0, 44100);
  // Longer than the one second mixed per iteration, so the clip does not run out partway through
  // the measurement.
  const auto hit = noise(1.5, 44100);
  std::vector<float> block(2 * kBlock);
  audio::FillScratch scratch;
  for (auto _ : state) {
    state.PauseTiming();
    // Queue, mixer and renderers are rebuilt with the clock paused, so every iteration starts from
    // the same state, with the fade at its beginning.
    auto [sender, receiver] = audio::bounded_queue<audio::RendererBox>(audio::kMixerQueueCapacity);
    audio::Mixer mixer(audio::MixerSetup{std::move(receiver),
                                         audio::LatencyRecorder(std::make_shared<std::atomic<float>>(0.0f))});
    mixer.sample_rate = kRate;
    auto [music_renderer, music] = audio::new_music_renderer(song, {.loop_mix_time = 0.5});
    (void)music.fade_in(100.0);
    (void)music.set_low_pass(0.5f);
    auto [sfx_renderer, sfx] = audio::new_sfx_renderer(hit, 64);
    // The argument must stay within the capacity of 64 given above, since all requests are made
    // before the first block is rendered.
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) (void)sfx.play({0.1f});
    (void)sender.send(std::move(music_renderer), "add renderer");
    (void)sender.send(std::move(sfx_renderer), "add renderer");
    state.ResumeTiming();

    for (std::size_t done = 0; done < kRate; done += kBlock) {
      // Default instants are equal, so fill_output still pushes a latency of 0 for each block and
      // that cost is measured too.
      audio::fill_output<audio::SampleFormat::F32>(std::span(block), 2, mixer, scratch, {});
    }
    benchmark::DoNotOptimize(block.data());
  }
  // Iterations divided by elapsed time: 200 iterations in 0.5 s give 400.
  state.counters["rt_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// The static folder outlives the call, so later calls with the same name reuse the file. Only the
// name is the key: different codec_args need a different name. An empty result means failure.
std::vector<std::uint8_t> long_file(const char* name, const char* codec_args) {
  static const support::testing::TempDir scratch;
  const auto path = scratch / name;
  if (!std::filesystem::exists(path)) {
    const std::string cmd = std::string(
                                "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
                                "\"sine=frequency=440:sample_rate=44100:duration=180\" -ac 2 ") +
                            codec_args + " '" + path.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
  }
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void decode(benchmark::State& state, const char* name, const char* codec_args) {
  const auto bytes = long_file(name, codec_args);
  if (bytes.empty()) {
    state.SkipWithError("the ffmpeg tool could not make the input");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    // create takes its vector by value, so copying the encoded bytes is part of the measured time.
    auto clip = audio::AudioClip::create(bytes);
    if (!clip) {
      state.SkipWithError(clip.error().one_line().c_str());
      return;
    }
    seconds = clip->duration();
    benchmark::DoNotOptimize(clip->frames().data());
  }
  // Ten decodes of a 180 s clip in 2 s give 900.
  state.counters["x_realtime"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeMp3(benchmark::State& state) {
  decode(state, "tarvo-bench-3min.mp3", "-c:a libmp3lame -b:a 192k");
}
void BM_DecodeOgg(benchmark::State& state) { decode(state, "tarvo-bench-3min.ogg", "-c:a libvorbis -q:a 5"); }
// UseRealTime makes the rate counter divide by wall time instead of CPU time.
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOgg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
