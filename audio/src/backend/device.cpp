/*
 * Connects the shared mixer to the host's default output device. start() asks the device for its
 * ranges, picks one with choose_config, derives the stream settings, stores the rate in the mixer
 * and opens a stream whose callback fills each block under the mixer's lock. setup() must come
 * before start(). The stream's callbacks share ownership of the mixer and of the broken mark,
 * which consume_broken() reads and clears.
 */
#include "audio/backend/device.h"

#include <algorithm>

#include "audio/backend/portaudio.h"
#include "log/log.h"
#include "support/panic.h"

namespace audio {

namespace {

// Smaller is better. Formats outside the list rank after all of it.
int format_rank(SampleFormat f) {
  // Formats such as I8 and F64 share rank 7, so between them the rate tests of better_config
  // decide.
  switch (f) {
    case SampleFormat::F32:
      return 0;
    case SampleFormat::I32:
      return 1;
    case SampleFormat::U32:
      return 2;
    case SampleFormat::I24:
      return 3;
    case SampleFormat::U24:
      return 4;
    case SampleFormat::I16:
      return 5;
    case SampleFormat::U16:
      return 6;
    default:
      return 7;
  }
}

bool holds_44100(const ConfigRange& r) { return r.min_rate <= 44100 && r.max_rate >= 44100; }

template <SampleFormat F>
void fill_typed(SampleBlock block, unsigned channels, SharedMixer& shared, FillScratch& scratch,
                const CallbackInstants& when) {
  // Held for the whole block, so start() cannot change the sample rate halfway through one.
  std::lock_guard lock(shared.lock);
  fill_output<F>(std::span(static_cast<sample_t<F>*>(block.data), block.samples), channels, shared.mixer,
                 scratch, when);
}

void fill_any(SampleBlock block, unsigned channels, SharedMixer& shared, FillScratch& scratch,
              const CallbackInstants& when) {
  // Turns the run-time format into a template argument; a format without a case here would leave
  // the block unwritten.
  switch (block.format) {
#define TARVO_FILL_CASE(F)                                               \
  case SampleFormat::F:                                                  \
    fill_typed<SampleFormat::F>(block, channels, shared, scratch, when); \
    break;
    TARVO_FILL_CASE(I8)
    TARVO_FILL_CASE(U8)
    TARVO_FILL_CASE(I16)
    TARVO_FILL_CASE(U16)
    TARVO_FILL_CASE(I24)
    TARVO_FILL_CASE(U24)
    TARVO_FILL_CASE(I32)
    TARVO_FILL_CASE(U32)
    TARVO_FILL_CASE(I64)
    TARVO_FILL_CASE(U64)
    TARVO_FILL_CASE(F32)
    TARVO_FILL_CASE(F64)
#undef TARVO_FILL_CASE
  }
}

}  // namespace

// Each test answers only when the two differ, so equal ranges compare false both ways, as
// std::stable_sort requires. Channels outweigh format: stereo I16 beats eight-channel F32.
bool better_config(const ConfigRange& a, const ConfigRange& b) {
  if ((a.channels == 2) != (b.channels == 2)) return a.channels == 2;
  if ((a.channels == 1) != (b.channels == 1)) return a.channels == 1;
  if (a.channels != b.channels) return a.channels > b.channels;
  if (format_rank(a.format) != format_rank(b.format)) return format_rank(a.format) < format_rank(b.format);
  if (holds_44100(a) != holds_44100(b)) return holds_44100(a);
  return a.max_rate > b.max_rate;
}

std::optional<ConfigRange> choose_config(std::span<const ConfigRange> ranges) {
  if (ranges.empty()) return std::nullopt;
  std::vector<ConfigRange> sorted(ranges.begin(), ranges.end());
  // Stable, so of equally good ranges the one listed first wins.
  std::stable_sort(sorted.begin(), sorted.end(), better_config);
  return sorted.front();
}

StreamConfig stream_config(const ConfigRange& range, const DeviceSettings& settings) {
  StreamConfig config;
  config.channels = range.channels;
  // With 44100 to 48000 on offer, a request for 96000 gives 48000, and so does no request. The
  // inner max keeps the upper bound from falling below the lower, which std::clamp does not allow.
  config.sample_rate = settings.sample_rate ? std::clamp(*settings.sample_rate, range.min_rate,
                                                         std::max(range.min_rate, range.max_rate))
                                            : range.max_rate;
  config.buffer_frames = settings.buffer_size;
  return config;
}

DeviceBackend::DeviceBackend(DeviceSettings settings, std::shared_ptr<Host> host)
    : settings_(settings),
      host_(host ? std::move(host) : portaudio_host()),
      broken_(std::make_shared<std::atomic<bool>>(false)) {}

DeviceBackend::~DeviceBackend() = default;

support::Result<void> DeviceBackend::setup(MixerSetup setup) {
  mixer_ = std::make_shared<SharedMixer>(std::move(setup));
  return {};
}

support::Result<void> DeviceBackend::start() {
  auto device = TRY(host_->default_output_device());
  if (!device) return support::fail("no default output device is found", support::ErrorKind::NotFound);
  auto ranges = TRY(with_context(device->supported_output_configs(), "cannot get supported output configs"));
  const auto range = choose_config(ranges);
  if (!range) return support::fail("no supported output config is found", support::ErrorKind::Unsupported);
  const StreamConfig config = stream_config(*range, settings_);

  support::check(mixer_ != nullptr, "audio output started before it was set up");
  {
    std::lock_guard lock(mixer_->lock);
    mixer_->mixer.sample_rate = config.sample_rate;
  }

  const unsigned channels = std::max<unsigned>(config.channels, 1);
  // The scratch is new for each start, because the old stream may still be calling back while the
  // new one begins.
  auto data = [mixer = mixer_, scratch = std::make_shared<FillScratch>(), channels](
                  SampleBlock block, const CallbackInstants& when) {
    fill_any(block, channels, *mixer, *scratch, when);
  };
  auto error = [broken = broken_](const StreamError& e) {
    QUIL_ERROR("audio::device", "audio error: {}", e.text);
    if (e.kind == StreamErrorKind::DeviceNotAvailable) broken->store(true);
  };
  auto stream =
      TRY(with_context(device->build_output_stream(config, range->format, std::move(data), std::move(error)),
                       "failed to build stream"));
  // A failure up to here returns with stream_ untouched, so the previous stream stays in place.
  TRY(stream->play());
  // The old stream stops and goes; the mixer and its players carry over.
  stream_ = std::move(stream);
  return {};
}

bool DeviceBackend::consume_broken() {
  // Polling first lets a loss found now count in this call. The exchange reads and clears in one
  // step, so a mark set by a callback at that moment is not lost.
  if (stream_) stream_->poll();
  return broken_->exchange(false);
}

}  // namespace audio
