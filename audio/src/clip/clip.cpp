#include "audio/clip.h"

#include <array>
#include <cmath>

#include "clip/decode.h"
#include "video/avformat.h"
#include "video/codec.h"
#include "video/frame.h"
#include "video/swr.h"

namespace audio {

namespace {

using support::ErrorKind;

support::Result<void> check_rate(int rate) {
  if (rate <= 0) return support::fail("unknown sample rate", ErrorKind::Unsupported);
  if (static_cast<std::uint32_t>(rate) > kMaxClipSampleRate)
    return support::fail("unsupported sample rate", ErrorKind::Unsupported);
  return {};
}

support::Result<void> check_length(std::size_t have, std::size_t more, std::size_t max_frames) {
  if (more > max_frames || have > max_frames - more)
    return support::fail("audio too long", ErrorKind::TooLarge);
  return {};
}

// The MPEG-audio decoders report a frame whose bit reservoir points before the stream's
// start (a file cut mid-stream) as invalid data; such a packet is skipped.
bool skippable(AVCodecID codec, const support::Error& error) {
  const bool mpeg_audio = codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP3 ||
                          codec == AV_CODEC_ID_MP3ADU || codec == AV_CODEC_ID_MP3ON4;
  const video::AVError* av = video::av_error(error);
  return mpeg_audio && av && av->code() == AVERROR_INVALIDDATA;
}

// The frames the stream says it holds, to reserve them once instead of growing the list
// through the whole decode. What a header claims is trusted only as far as the bytes
// there are could hold (no usable audio codec packs more than 16 frames into a byte), so a
// small file claiming hours reserves little; a stream longer than its claim still grows.
std::size_t expected_frames(const video::Stream& stream, std::uint32_t rate, std::size_t compressed_size,
                            std::size_t max_frames) {
  const std::int64_t duration = stream.duration();
  const AVRational base = stream.time_base();
  if (duration <= 0 || base.num <= 0 || base.den <= 0) return 0;
  const std::int64_t frames =
      av_rescale_q_rnd(duration, base, AVRational{1, static_cast<int>(rate)}, AV_ROUND_UP);
  if (frames <= 0) return 0;
  constexpr std::size_t kFramesPerByte = 16;
  const std::size_t bound =
      std::min(max_frames,
               compressed_size > max_frames / kFramesPerByte ? max_frames : compressed_size * kFramesPerByte);
  return std::min(static_cast<std::size_t>(frames), bound);
}

template <class T>
float to_float(T v) {
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    return (static_cast<float>(v) - 128.0f) / 128.0f;
  } else if constexpr (std::is_same_v<T, std::int16_t>) {
    return static_cast<float>(v) / 32768.0f;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return static_cast<float>(static_cast<double>(v) / 2147483648.0);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return static_cast<float>(static_cast<double>(v) / 9223372036854775808.0);
  } else {
    return static_cast<float>(v);
  }
}

// Converts the first one or two channels of a frame, from its own sample format, to
// planar floats.
template <class T>
void planes_from(const AVFrame* frame, bool planar, int used, std::array<std::vector<float>, 2>& out) {
  const int channels = frame->ch_layout.nb_channels;
  const auto n = static_cast<std::size_t>(frame->nb_samples);
  for (int c = 0; c < used; ++c) {
    auto& plane = out[static_cast<std::size_t>(c)];
    plane.resize(n);
    if (planar) {
      const auto* src = reinterpret_cast<const T*>(frame->extended_data[c]);
      for (std::size_t i = 0; i < n; ++i) plane[i] = to_float(src[i]);
    } else {
      const auto* src = reinterpret_cast<const T*>(frame->data[0]);
      for (std::size_t i = 0; i < n; ++i)
        plane[i] = to_float(src[i * static_cast<std::size_t>(channels) + c]);
    }
  }
}

support::Result<void> convert_frame(const AVFrame* frame, std::vector<StereoFrame>& frames,
                                    std::array<std::vector<float>, 2>& planes, std::size_t max_frames) {
  const int channels = frame->ch_layout.nb_channels;
  if (channels <= 0 || frame->nb_samples <= 0) return {};
  TRY(check_length(frames.size(), static_cast<std::size_t>(frame->nb_samples), max_frames));
  const int used = std::min(channels, 2);
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      planes_from<std::uint8_t>(frame, planar, used, planes);
      break;
    case AV_SAMPLE_FMT_S16:
      planes_from<std::int16_t>(frame, planar, used, planes);
      break;
    case AV_SAMPLE_FMT_S32:
      planes_from<std::int32_t>(frame, planar, used, planes);
      break;
    case AV_SAMPLE_FMT_S64:
      planes_from<std::int64_t>(frame, planar, used, planes);
      break;
    case AV_SAMPLE_FMT_FLT:
      planes_from<float>(frame, planar, used, planes);
      break;
    case AV_SAMPLE_FMT_DBL:
      planes_from<double>(frame, planar, used, planes);
      break;
    default:
      return support::failf(ErrorKind::Unsupported, "unsupported sample format {}", frame->format);
  }
  // A non-finite sample would poison the mix and the low-pass state of every player.
  for (int c = 0; c < used; ++c) {
    for (float v : planes[static_cast<std::size_t>(c)]) {
      if (!std::isfinite(v))
        return support::fail("audio holds a sample that is not a finite number", ErrorKind::InvalidData);
    }
  }
  std::array<std::span<const float>, 2> spans{planes[0], planes[1]};
  append_frames(frames, std::span(spans.data(), static_cast<std::size_t>(used)));
  return {};
}

}  // namespace

AudioClip AudioClip::from_frames(std::vector<StereoFrame> frames, std::uint32_t sample_rate) {
  return AudioClip(std::make_shared<const std::vector<StereoFrame>>(std::move(frames)), sample_rate);
}

void append_frames(std::vector<StereoFrame>& frames, std::span<const std::span<const float>> channels) {
  if (channels.empty()) return;
  const std::span<const float> left = channels[0];
  const std::span<const float> right = channels.size() == 1 ? channels[0] : channels[1];
  const std::size_t n = std::min(left.size(), right.size());
  // resize grows the list geometrically (an exact reserve per decoded buffer would copy the
  // whole list each time); the decoder reserves the stream's known length up front.
  const std::size_t at = frames.size();
  frames.resize(at + n);
  StereoFrame* out = frames.data() + at;
  for (std::size_t i = 0; i < n; ++i) out[i] = {left[i], right[i]};
}

support::Result<AudioClip> AudioClip::create(std::vector<std::uint8_t> bytes) {
  return detail::decode_clip(std::move(bytes), kMaxClipFrames);
}

support::Result<std::optional<AudioClip>> decode_audio_with_ffmpeg(const std::string& path) {
  return detail::decode_media_audio(path, kMaxClipFrames);
}

namespace detail {

support::Result<AudioClip> decode_clip(std::vector<std::uint8_t> bytes, std::size_t max_frames) {
  const std::size_t compressed_size = bytes.size();
  auto input = TRY(video::FormatContext::create());
  TRY(input.open_memory(std::move(bytes), video::Containers::Audio));
  TRY(input.find_stream_info());
  const int index = av_find_best_stream(input.raw(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (index < 0) return support::fail("default track not found", ErrorKind::InvalidData);
  const video::Stream stream(input.raw()->streams[index]);
  const AVCodecParameters* params = stream.parameters();
  TRY(check_rate(params->sample_rate));
  const auto rate = static_cast<std::uint32_t>(params->sample_rate);

  const AVCodec* codec = TRY(video::find_decoder(stream.codec_id()));
  auto decoder = TRY(video::CodecContext::create(codec, params, {.thread_count = 1}));
  auto packet = TRY(video::Packet::create());
  auto frame = TRY(video::Frame::create());

  std::vector<StereoFrame> frames;
  frames.reserve(expected_frames(stream, rate, compressed_size, max_frames));
  std::array<std::vector<float>, 2> planes;
  // Takes every frame the decoder has ready; false once it has no more for good.
  auto receive_all = [&]() -> support::Result<bool> {
    for (;;) {
      auto got = decoder.receive_frame(frame);
      if (!got) {
        if (video::is_av(got.error(), video::AVError::Kind::EndOfFile)) return false;
        if (skippable(stream.codec_id(), got.error())) continue;
        return std::unexpected(std::move(got).error());
      }
      if (!*got) return true;
      TRY(convert_frame(frame.raw(), frames, planes, max_frames));
    }
  };

  for (;;) {
    const bool more = TRY(input.read_frame(packet));
    if (!more) break;
    // Only the chosen track reaches the decoder: cover art and other streams would not decode.
    if (packet.stream_index() != index) {
      packet.unref();
      continue;
    }
    auto sent = decoder.send_packet(&packet);
    packet.unref();
    if (!sent && !skippable(stream.codec_id(), sent.error())) return std::unexpected(std::move(sent).error());
    TRY(receive_all());
  }
  // Decoders may still hold frames at the end of the input.
  if (decoder.send_packet(nullptr)) TRY(receive_all());
  return AudioClip::from_frames(std::move(frames), rate);
}

support::Result<std::optional<AudioClip>> decode_media_audio(const std::string& path,
                                                             std::size_t max_frames) {
  constexpr int kOutRate = 44100;
  auto input = TRY(video::FormatContext::create());
  TRY(input.open_input(path, video::Containers::Media));
  TRY(input.find_stream_info());
  std::optional<video::Stream> stream;
  for (const auto& s : input.streams()) {
    if (s.codec_type() == AVMEDIA_TYPE_AUDIO) {
      stream = s;
      break;
    }
  }
  if (!stream) return std::optional<AudioClip>();
  const AVCodec* codec = TRY(video::find_decoder(stream->codec_id()));
  auto decoder = TRY(video::CodecContext::create(codec, stream->parameters(), {.thread_count = 1}));

  video::AudioFormat out_format;
  av_channel_layout_default(&out_format.channel_layout, 2);  // native order, mask 3
  out_format.sample_format = AV_SAMPLE_FMT_FLT;
  out_format.sample_rate = kOutRate;

  // The resampler follows the frames: one whose format, layout or rate differs from its
  // input is rebuilt for it, so that it never reads planes the frame does not have.
  struct InputFormat : video::AudioFormat {
    ~InputFormat() { av_channel_layout_uninit(&channel_layout); }
  } in_format;
  std::optional<video::SwrContext> resampler;
  auto matches = [&](const AVFrame* f) {
    return resampler && f->format == in_format.sample_format && f->sample_rate == in_format.sample_rate &&
           av_channel_layout_compare(&f->ch_layout, &in_format.channel_layout) == 0;
  };

  auto frame = TRY(video::Frame::create());
  auto packet = TRY(video::Packet::create());
  std::vector<StereoFrame> frames;
  std::size_t count = 0;
  for (;;) {
    const bool more = TRY(input.read_frame(packet));
    if (!more) {
      frames.resize(count);
      return std::optional(AudioClip::from_frames(std::move(frames), kOutRate));
    }
    if (packet.stream_index() != stream->index()) {
      packet.unref();
      continue;
    }
    auto sent = decoder.send_packet(&packet);
    packet.unref();
    TRY(std::move(sent));
    for (;;) {
      const bool got = TRY(decoder.receive_frame(frame));
      if (!got) break;
      const AVFrame* f = frame.raw();
      TRY(check_rate(f->sample_rate));
      if (!matches(f)) {
        resampler.reset();
        av_channel_layout_uninit(&in_format.channel_layout);
        if (av_channel_layout_copy(&in_format.channel_layout, &f->ch_layout) < 0)
          return std::unexpected(video::AVError::alloc_failed().to_error());
        in_format.sample_format = f->format;
        in_format.sample_rate = f->sample_rate;
        auto made = TRY(video::SwrContext::create(in_format, out_format));
        TRY(made.init());
        resampler.emplace(std::move(made));
      }
      const std::int64_t out = av_rescale_rnd(resampler->delay(f->sample_rate) + f->nb_samples, kOutRate,
                                              f->sample_rate, AV_ROUND_ZERO);
      if (out <= 0) continue;
      TRY(check_length(count, static_cast<std::size_t>(out), max_frames));
      frames.resize(count + static_cast<std::size_t>(out));
      auto* dst = reinterpret_cast<std::uint8_t*>(frames.data() + count);
      const int n = TRY(resampler->convert(&dst, static_cast<int>(out), frame));
      const std::size_t before = count;
      count = std::min(count + static_cast<std::size_t>(n), frames.size());
      frames.resize(count);
      for (std::size_t i = before; i < count; ++i) {
        if (!std::isfinite(frames[i].left) || !std::isfinite(frames[i].right))
          return support::fail("audio holds a sample that is not a finite number", ErrorKind::InvalidData);
      }
    }
  }
}

}  // namespace detail

}  // namespace audio
