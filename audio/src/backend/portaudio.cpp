/*
 * Plays audio through PortAudio behind the Host, Device and Stream interfaces. The library is
 * started at most once per process, and only when ALSA looks usable; the host then picks a default
 * device, which probes its formats and opens streams. PortAudio's C callbacks reach the data and
 * error functions through a CallbackState that the stream object owns and that must outlive the
 * PortAudio stream. Probed ranges are cached in the single process-wide host.
 */
#include "audio/backend/portaudio.h"

#include <portaudio.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "backend/sound_libraries.h"
#include "log/log.h"

namespace audio {

namespace {

// How PortAudio's one start for the process went. It is never terminated: a restart
// reopens the default device while other outputs keep running.
struct Startup {
  AlsaSetup alsa;
  // Keeps this error value when Pa_Initialize is skipped, so started() answers false.
  PaError status = paNotInitialized;
  bool started() const { return alsa.kind == AlsaSetup::Kind::Usable && status >= paNoError; }
};

const Startup& startup() {
  // A function-local static runs its initialiser once even with several threads calling, and the
  // result stays for the process: a failed start is not tried again.
  static const Startup once = [] {
    // Comes before the ALSA inspection and Pa_Initialize, so that what the libraries print during
    // both already goes to the log.
    route_sound_library_messages();
    Startup s;
    s.alsa = inspect_alsa();
    if (s.alsa.kind != AlsaSetup::Kind::Usable) {
      QUIL_DEBUG("audio::device", "PortAudio is not started: {}", s.alsa.detail);
      return s;
    }
    s.status = Pa_Initialize();
    return s;
  }();
  return once;
}

support::Result<void> check_pa(PaError status) {
  // PortAudio's errors are negative; zero and positive results count as success.
  if (status >= paNoError) return {};
  return support::fail(Pa_GetErrorText(status), support::ErrorKind::Io);
}

struct FormatPair {
  SampleFormat ours;
  PaSampleFormat theirs;
};
// PortAudio's 24-bit format is packed into three bytes, so it is not offered.
constexpr FormatPair kFormats[] = {
    {SampleFormat::F32, paFloat32}, {SampleFormat::I32, paInt32}, {SampleFormat::I16, paInt16},
    {SampleFormat::I8, paInt8},     {SampleFormat::U8, paUInt8},
};
// Must stay in ascending order: ranges() takes the first accepted rate as the minimum and the last
// as the maximum.
constexpr double kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

PaSampleFormat pa_format(SampleFormat f) {
  for (const auto& p : kFormats) {
    if (p.ours == f) return p.theirs;
  }
  // 0 marks a format missing from kFormats; build_output_stream refuses it before opening
  // anything.
  return 0;
}

std::chrono::nanoseconds to_nanos(PaTime t) {
  // Rounds to the nearest nanosecond, since the product of a binary fraction and 1e9 can land just
  // below the whole number that truncation would miss.
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(t * 1e9)));
}

void write_silence(void* out, std::size_t samples, SampleFormat format) {
  // Unsigned 8-bit samples rest at the midpoint 128; zero bytes would be full negative deflection.
  if (format == SampleFormat::U8) {
    std::memset(out, 128, samples);
    return;
  }
  // The 4 covers F32 and I32, the other formats in kFormats. For example, 512 samples of I16 clear
  // 1024 bytes.
  std::size_t width = format == SampleFormat::I8 ? 1 : format == SampleFormat::I16 ? 2 : 4;
  std::memset(out, 0, samples * width);
}

// The state a PortAudio stream's callbacks reach through their user pointer.
struct CallbackState {
  DataCallback data;
  ErrorCallback error;
  SampleFormat format;
  int channels;
  // Atomic because the stream's owner sets it while finished_callback may read it on a PortAudio
  // thread.
  std::atomic<bool> stopping{false};
};

int stream_callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                    PaStreamCallbackFlags, void* user) {
  auto* state = static_cast<CallbackState*>(user);
  // PortAudio counts frames, the mixer side counts samples: 256 stereo frames are 512 samples.
  const std::size_t samples = frames * static_cast<std::size_t>(state->channels);
  // Nothing may leave a C callback: a failing block is played as silence.
  try {
    CallbackInstants when{to_nanos(time->currentTime), to_nanos(time->outputBufferDacTime)};
    state->data(SampleBlock{output, samples, state->format}, when);
  } catch (const std::exception& e) {
    write_silence(output, samples, state->format);
    QUIL_ERROR("audio::device", "audio error: {}", e.what());
  } catch (...) {
    write_silence(output, samples, state->format);
    QUIL_ERROR("audio::device", "audio error: unknown failure in the output callback");
  }
  // Returned after a failed block too, so one exception does not end the stream.
  return paContinue;
}

// A stream that ends without being stopped has lost its device.
void finished_callback(void* user) {
  auto* state = static_cast<CallbackState*>(user);
  if (!state->stopping.load())
    state->error(StreamError{StreamErrorKind::DeviceNotAvailable, "the output stream ended"});
}

// Owns the open PortAudio stream and its callback state. Members are destroyed after the
// destructor body, so state_ is freed only once Pa_CloseStream has returned and no callback can
// use it.
class PaOutputStream final : public Stream {
 public:
  PaOutputStream(PaStream* stream, std::unique_ptr<CallbackState> state)
      : stream_(stream), state_(std::move(state)) {}
  ~PaOutputStream() override {
    // Set before the abort, which makes PortAudio call finished_callback; otherwise an intended
    // stop would be reported as a lost device. Aborting does not wait for queued audio to play
    // out.
    state_->stopping.store(true);
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
  }

  support::Result<void> play() override { return check_pa(Pa_StartStream(stream_)); }

  void poll() override {
    // reported_ limits this path to one error per stream, however often the owner polls.
    if (state_->stopping.load() || reported_) return;
    const PaError status = Pa_IsStreamActive(stream_);
    // Only negative values are errors. A result of 0 means the stream is inactive, and
    // finished_callback reports a stream that ended by itself.
    if (status < 0) {
      reported_ = true;
      state_->error(StreamError{StreamErrorKind::DeviceNotAvailable, Pa_GetErrorText(status)});
    }
  }

 private:
  PaStream* stream_;
  std::unique_ptr<CallbackState> state_;
  bool reported_ = false;
};

class PaHost;

class PaDevice final : public Device {
 public:
  PaDevice(PaHost* host, PaDeviceIndex index) : host_(host), index_(index) {}
  support::Result<std::vector<ConfigRange>> supported_output_configs() override;
  support::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& config,
                                                               SampleFormat format, DataCallback data,
                                                               ErrorCallback error) override;

 private:
  // Not owning: the host is the static one from portaudio_host(), which outlives the devices it
  // hands out.
  PaHost* host_;
  PaDeviceIndex index_;
};

class PaHost final : public Host, public std::enable_shared_from_this<PaHost> {
 public:
  // A null device with a successful result means there is no output, which DeviceBackend::start
  // turns into NotFound; an error means the sound system could not be read or started.
  support::Result<std::shared_ptr<Device>> default_output_device() override {
    const Startup& start = startup();
    // Nothing could play on it: as a machine without an output device.
    if (start.alsa.kind == AlsaSetup::Kind::NoOutput) return std::shared_ptr<Device>();
    if (start.alsa.kind == AlsaSetup::Kind::Unreadable)
      return support::fail("cannot read the ALSA configuration: " + start.alsa.detail,
                           support::ErrorKind::Io);
    TRY(with_context(check_pa(start.status), "cannot initialise PortAudio"));
    PaDeviceIndex chosen = paNoDevice;
    // ALSA's "default" PCM goes through the sound server or dmix, so several outputs mix;
    // the hardware devices PortAudio may name its default are often exclusive.
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    // Negative when this PortAudio has no ALSA support; the search is then skipped and PortAudio's
    // own default is used.
    if (alsa >= 0) {
      const PaHostApiInfo* api = Pa_GetHostApiInfo(alsa);
      for (int i = 0; api && i < api->deviceCount; ++i) {
        const PaDeviceIndex d = Pa_HostApiDeviceIndexToDeviceIndex(alsa, i);
        const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
        if (info && info->maxOutputChannels > 0 && std::strcmp(info->name, "default") == 0) {
          chosen = d;
          break;
        }
      }
    }
    if (chosen == paNoDevice) chosen = Pa_GetDefaultOutputDevice();
    if (chosen == paNoDevice) return std::shared_ptr<Device>();
    return std::shared_ptr<Device>(std::make_shared<PaDevice>(this, chosen));
  }

  // Probing is slow on ALSA (each probe opens the device): once per device and process.
  support::Result<std::vector<ConfigRange>> ranges(PaDeviceIndex index) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (!info) return support::fail("the output device is gone", support::ErrorKind::NotFound);
    const std::string key = info->name;
    // Held during the probing as well, so a second caller waits and then finds the cached answer
    // instead of opening the device again.
    std::lock_guard lock(lock_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::vector<ConfigRange> out;
    // Wider devices are probed as stereo: 8 outputs give 2, 1 stays 1, and 0 leaves the list
    // empty.
    const int channels = info->maxOutputChannels >= 2 ? 2 : info->maxOutputChannels;
    if (channels > 0) {
      for (const auto& f : kFormats) {
        PaStreamParameters params{};
        params.device = index;
        params.channelCount = channels;
        params.sampleFormat = f.theirs;
        params.suggestedLatency = info->defaultLowOutputLatency;
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        for (double rate : kRates) {
          // If only 44100 and 48000 are accepted, lo becomes 44100 and hi 48000. If none is, hi
          // stays 0 and the format is left out.
          if (Pa_IsFormatSupported(nullptr, &params, rate) != paFormatIsSupported) continue;
          if (lo == 0) lo = static_cast<std::uint32_t>(rate);
          hi = static_cast<std::uint32_t>(rate);
        }
        if (hi > 0) out.push_back(ConfigRange{static_cast<std::uint16_t>(channels), lo, hi, f.ours});
      }
    }
    // An empty result is cached too, so a device that accepted nothing is not probed again.
    cache_.emplace(key, out);
    return out;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::vector<ConfigRange>> cache_;
};

support::Result<std::vector<ConfigRange>> PaDevice::supported_output_configs() {
  return host_->ranges(index_);
}

support::Result<std::unique_ptr<Stream>> PaDevice::build_output_stream(const StreamConfig& config,
                                                                       SampleFormat format, DataCallback data,
                                                                       ErrorCallback error) {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
  if (!info) return support::fail("the output device is gone", support::ErrorKind::NotFound);
  if (pa_format(format) == 0)
    return support::fail("sample format not offered by PortAudio", support::ErrorKind::Unsupported);
  // On the heap because PortAudio keeps its raw address: moving the unique_ptr into PaOutputStream
  // below leaves that address unchanged.
  auto state = std::make_unique<CallbackState>();
  state->data = std::move(data);
  state->error = std::move(error);
  state->format = format;
  state->channels = std::max<int>(config.channels, 1);
  PaStreamParameters params{};
  params.device = index_;
  params.channelCount = state->channels;
  params.sampleFormat = pa_format(format);
  params.suggestedLatency = info->defaultLowOutputLatency;
  PaStream* stream = nullptr;
  // Without a requested size PortAudio chooses the block length, which may then vary between
  // callbacks.
  const unsigned long frames = config.buffer_frames ? *config.buffer_frames : paFramesPerBufferUnspecified;
  TRY(check_pa(Pa_OpenStream(&stream, nullptr, &params, config.sample_rate, frames, paNoFlag,
                             &stream_callback, state.get())));
  // PortAudio accepts this callback only while the stream is stopped, so it is set before play().
  // On failure the stream is closed by hand, as no PaOutputStream owns it yet.
  if (auto set = check_pa(Pa_SetStreamFinishedCallback(stream, &finished_callback)); !set) {
    Pa_CloseStream(stream);
    return std::unexpected(set.error());
  }
  return std::unique_ptr<Stream>(std::make_unique<PaOutputStream>(stream, std::move(state)));
}

}  // namespace

std::shared_ptr<Host> portaudio_host() {
  static const std::shared_ptr<Host> host = std::make_shared<PaHost>();
  return host;
}

const std::vector<std::string>& output_device_names() {
  // Collected on the first call and kept, so devices plugged in later do not appear.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    // The calls below need an initialised PortAudio; without one the list is empty.
    if (!startup().started()) return out;
    const PaHostApiIndex api_index = Pa_GetDefaultHostApi();
    if (api_index < 0) return out;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(api_index);
    for (int i = 0; api && i < api->deviceCount; ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(Pa_HostApiDeviceIndexToDeviceIndex(api_index, i));
      if (info && info->name && info->maxOutputChannels > 0) out.emplace_back(info->name);
    }
    return out;
  }();
  return names;
}

}  // namespace audio
