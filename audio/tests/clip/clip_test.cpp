#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "audio/clip.h"
#include "clip/decode.h"
#include "support/testing/cost.h"
#include "support/testing/plain_text.h"
#include "support/testing/temp_dir.h"
#include "video/ffmpeg.h"

using audio::AudioClip;
using audio::StereoFrame;
using testing::HasSubstr;

namespace {

std::string data_path(const std::string& name) { return std::string(TARVO_TEST_DATA) + "/" + name; }

std::vector<std::uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(data_path(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> text_bytes(const std::string& s) { return {s.begin(), s.end()}; }

void put_le(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A canonical WAV file: format 1 (integer PCM) or 3 (float).
std::vector<std::uint8_t> wav(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                              std::uint16_t bits, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out;
  out.reserve(44 + data.size());
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  put_le(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  tag("WAVE");
  tag("fmt ");
  put_le(out, 16, 4);
  put_le(out, format, 2);
  put_le(out, channels, 2);
  put_le(out, rate, 4);
  put_le(out, rate * channels * bits / 8, 4);
  put_le(out, channels * bits / 8, 2);
  put_le(out, bits, 2);
  tag("data");
  put_le(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The same file in the big-endian RIFX form: every field and sample byte-swapped.
std::vector<std::uint8_t> rifx(std::uint16_t channels, std::uint32_t rate,
                               const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint8_t> out;
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  auto put_be = [&](std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFX");
  put_be(36 + data_size, 4);
  tag("WAVE");
  tag("fmt ");
  put_be(16, 4);
  put_be(1, 2);
  put_be(channels, 2);
  put_be(rate, 4);
  put_be(rate * channels * 2, 4);
  put_be(channels * 2, 2);
  put_be(16, 2);
  tag("data");
  put_be(data_size, 4);
  for (std::uint16_t v : samples) put_be(v, 2);
  return out;
}

std::vector<std::uint8_t> floats(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

float peak(const AudioClip& clip) {
  float p = 0;
  for (const auto& f : clip.frames()) p = std::max({p, std::abs(f.left), std::abs(f.right)});
  return p;
}

}  // namespace

TEST(ClipDecoding, EveryMusicContainerDecodesWhole) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    float peak;
  };
  // One second of a sine at FFmpeg's default amplitude of 1/8; the stereo files were
  // upmixed from it at -3 dB.
  const float stereo = 0.125f * static_cast<float>(M_SQRT1_2);
  for (const Case& c :
       {Case{"tone.mp3", 44100, stereo}, Case{"tone.ogg", 44100, stereo}, Case{"tone.flac", 44100, stereo},
        Case{"tone.m4a", 44100, stereo}, Case{"tone.wav", 22050, 0.125f}}) {
    SCOPED_TRACE(c.file);
    auto clip = AudioClip::create(read_fixture(c.file));
    ASSERT_TRUE(clip) << clip.error().display();
    EXPECT_EQ(clip->sample_rate(), c.rate);
    EXPECT_GT(clip->duration(), 0.95);
    EXPECT_LT(clip->duration(), 1.1);
    EXPECT_NEAR(peak(*clip), c.peak, 0.01);
  }
}

TEST(ClipDecoding, ChannelsBecomeStereoFrames) {
  // Mono: both sides carry the one channel.
  auto mono = AudioClip::create(read_fixture("mono.wav"));
  ASSERT_TRUE(mono) << mono.error().display();
  EXPECT_EQ(mono->sample_rate(), 22050u);
  EXPECT_EQ(mono->frame_count(), 4410u);
  EXPECT_TRUE(
      std::ranges::all_of(mono->frames(), [](StereoFrame f) { return f == StereoFrame{0.25f, 0.25f}; }));

  // 5.1 holding 0.1 ... 0.6 per channel: only the front pair stays.
  auto six = AudioClip::create(read_fixture("six.wav"));
  ASSERT_TRUE(six) << six.error().display();
  EXPECT_EQ(six->frame_count(), 800u);
  EXPECT_TRUE(std::ranges::all_of(six->frames(), [](StereoFrame f) { return f == StereoFrame{0.1f, 0.2f}; }));

  // Integer and float samples of other widths go through their own conversions.
  auto u8 = AudioClip::create(wav(1, 2, 8000, 8, {192, 64, 128, 0}));
  ASSERT_TRUE(u8) << u8.error().display();
  EXPECT_THAT(std::vector(u8->frames().begin(), u8->frames().end()),
              testing::ElementsAre(StereoFrame{0.5f, -0.5f}, StereoFrame{0.0f, -1.0f}));
}

TEST(ClipDecoding, DamagedAndDecoratedMp3sDecode) {
  auto whole = AudioClip::create(read_fixture("tone.mp3"));
  ASSERT_TRUE(whole);

  // The cover picture is a stream of its own and must not reach the audio decoder.
  auto cover = AudioClip::create(read_fixture("cover.mp3"));
  ASSERT_TRUE(cover) << cover.error().display();
  EXPECT_EQ(cover->frame_count(), whole->frame_count());

  // Cut mid-stream: the frames before the cut.
  auto bytes = read_fixture("tone.mp3");
  bytes.resize(bytes.size() * 3 / 5);
  auto cut = AudioClip::create(bytes);
  ASSERT_TRUE(cut) << cut.error().display();
  EXPECT_GT(cut->frame_count(), whole->frame_count() / 3);
  EXPECT_LT(cut->frame_count(), whole->frame_count());

  // The first packets point into a bit reservoir that is not in the file.
  auto reservoir = AudioClip::create(read_fixture("reservoir.mp3"));
  ASSERT_TRUE(reservoir) << reservoir.error().display();
  EXPECT_GT(reservoir->duration(), 0.7);
  EXPECT_GT(peak(*reservoir), 0.1);
}

TEST(ClipDecoding, RefusesWhatItCannotOrMustNotDecode) {
  const std::string tone = data_path("tone.wav");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;  // a part of the outermost message; "" for any error
  };
  const Case cases[] = {
      {"no bytes", {}, ""},
      {"not audio", text_bytes("this is not a sound file at all, only some text"), ""},
      // Both would decode the local file they name if the demuxers were allowed.
      {"HLS playlist",
       text_bytes("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\nfile:" + tone +
                  "\n#EXT-X-ENDLIST\n"),
       ""},
      {"ffconcat script", text_bytes("ffconcat version 1.0\nfile 'file:" + tone + "'\n"), ""},
      // FFmpeg's WAV reader refuses this one before the rate check sees it.
      {"rate 0", wav(1, 1, 0, 16, {0, 0, 0, 0}), ""},
      {"rate beyond 768 kHz", wav(1, 1, 800000, 16, {0, 0, 0, 0}), "unsupported sample rate"},
      {"NaN sample", wav(3, 1, 8000, 32, floats({0.5f, nan, 0.25f})), "not a finite number"},
      {"infinite sample", wav(3, 2, 8000, 32, floats({0.5f, 0.5f, 0.0f, -INFINITY})), "not a finite number"},
      {"big-endian RIFX", rifx(1, 8000, {0, 0x4000, 0xC000, 0}),
       "big-endian (RIFX) WAV files are not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto clip = AudioClip::create(c.bytes);
    ASSERT_FALSE(clip);
    EXPECT_THAT(clip.error().message(), HasSubstr(c.message));
  }
}

// A WAV whose LIST/INFO entry declares far more bytes than the file has once made FFmpeg
// allocate and zero that much (2 GB for 33 bytes). A chunk that overruns the file is
// refused before FFmpeg sees it, and quickly; a LIST that fits still decodes.
TEST(ClipDecoding, ChunksDeclaringMoreThanTheFileHoldsAreRefusedQuickly) {
  auto riff = [](std::uint32_t list_size, std::uint32_t entry_size, std::string entry, bool with_audio) {
    std::vector<std::uint8_t> body = text_bytes("WAVELIST");
    put_le(body, list_size, 4);
    const std::vector<std::uint8_t> info = text_bytes("INFOINAM");
    body.insert(body.end(), info.begin(), info.end());
    put_le(body, entry_size, 4);
    body.insert(body.end(), entry.begin(), entry.end());
    if (with_audio) {
      const std::vector<std::uint8_t> tone = wav(1, 1, 8000, 16, {0, 0, 0x40, 0});
      body.insert(body.end(), tone.begin() + 12, tone.end());
    }
    std::vector<std::uint8_t> out = text_bytes("RIFF");
    put_le(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;  // empty: decodes
  };
  const Case cases[] = {
      {"the fuzzer's 33 bytes", riff(0x7ffffff0u, 0x7fffff00u, "x", false), "its \"LIST\" chunk declares"},
      {"an entry beyond its LIST", riff(13, 0x40000000u, "x", false), "its \"INAM\" chunk declares"},
      {"a LIST that fits", riff(16, 4, "name", true), ""},
  };
  ASSERT_EQ(cases[0].bytes.size(), 33u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const support::testing::Cost cost = support::testing::measure_in_child([&] {
      auto clip = AudioClip::create(c.bytes);
      return clip ? std::string() : clip.error().message();
    });
    ASSERT_TRUE(cost.finished);
    EXPECT_LT(cost.peak_bytes, std::uint64_t{16} << 20);
    EXPECT_LT(cost.cpu_seconds, 1.0);
    if (*c.message == '\0') {
      EXPECT_EQ(cost.outcome, "");
    } else {
      EXPECT_THAT(cost.outcome, HasSubstr("damaged WAV"));
      EXPECT_THAT(cost.outcome, HasSubstr(c.message));
    }
  }
}

// The id of an overrunning chunk is outside bytes: the message quotes it escaped, so an
// escape sequence, a NUL or bytes that are no UTF-8 reach no log line or dialog as they are.
TEST(ClipDecoding, ChunkIdsAreQuotedEscaped) {
  struct Case {
    std::string id;
    const char* quoted;
  };
  const Case cases[] = {
      {"\xff\x1b[2", "its \"\\xFF\\x1B[2\" chunk declares 2146435072 bytes, 1 remain"},
      {std::string("ISF\0", 4), "its \"ISF\\x00\" chunk declares"},
      {"\xc3\xa9\x80\x7f", "its \"\u00e9\\x80\\x7F\" chunk declares"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    std::vector<std::uint8_t> bytes = text_bytes("RIFF");
    put_le(bytes, 25, 4);
    const std::vector<std::uint8_t> wave = text_bytes("WAVE");
    bytes.insert(bytes.end(), wave.begin(), wave.end());
    bytes.insert(bytes.end(), c.id.begin(), c.id.end());
    put_le(bytes, 0x7ff00000u, 4);
    bytes.push_back('x');
    ASSERT_EQ(bytes.size(), 21u);
    auto clip = AudioClip::create(bytes);
    ASSERT_FALSE(clip);
    EXPECT_THAT(clip.error().one_line(), HasSubstr(c.quoted));
    EXPECT_TRUE(support::testing::is_plain_text(clip.error().one_line()));
  }
}

// FFmpeg refuses any one allocation beyond the cap the first open sets, whatever asks.
TEST(ClipDecoding, OneFfmpegAllocationIsCapped) {
  ASSERT_TRUE(AudioClip::create(wav(1, 1, 8000, 16, {0, 0})));
  void* big = av_malloc(std::size_t{512} << 20);
  EXPECT_EQ(big, nullptr);
  av_free(big);
  void* small = av_malloc(std::size_t{1} << 20);
  EXPECT_NE(small, nullptr);
  av_free(small);
}

TEST(ClipDecoding, FrameCapRefusesLongerAudio) {
  // tone.wav holds exactly one second at 22,050 Hz.
  EXPECT_TRUE(audio::detail::decode_clip(read_fixture("tone.wav"), 22050));
  auto refused = audio::detail::decode_clip(read_fixture("tone.wav"), 22049);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "audio too long");
}

class MediaDecoding : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(data_path("tone.wav"), folder_ / "tone.wav",
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  support::testing::TempDir folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(MediaDecoding, ResamplesTheFirstAudioStreamToStereo44100) {
  // Half a second of 48 kHz mono at 0.5.
  auto clip = audio::decode_audio_with_ffmpeg(data_path("mono48k.mkv"));
  ASSERT_TRUE(clip) << clip.error().display();
  ASSERT_TRUE(clip->has_value());
  const AudioClip& c = **clip;
  EXPECT_EQ(c.sample_rate(), 44100u);
  // The resampler is not drained: its last few samples are not part of the clip.
  EXPECT_NEAR(static_cast<double>(c.frame_count()), 24000.0 * 44100 / 48000, 64);
  EXPECT_TRUE(std::ranges::all_of(c.frames(), [](StereoFrame f) { return f.left == f.right; }));
  // The resampler spreads mono over both sides at -3 dB.
  EXPECT_NEAR(c.frames()[c.frame_count() / 2].left, 0.5 * M_SQRT1_2, 1e-3);

  auto silent = audio::decode_audio_with_ffmpeg(data_path("silent.mkv"));
  ASSERT_TRUE(silent) << silent.error().display();
  EXPECT_FALSE(silent->has_value());

  auto missing = audio::decode_audio_with_ffmpeg((dir_ / "missing.mkv").string());
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message(), HasSubstr("AVError #-2"));
}

TEST_F(MediaDecoding, PlaylistsAndScriptsAreRefused) {
  // The file they name decodes on its own...
  auto direct = audio::decode_audio_with_ffmpeg((dir_ / "tone.wav").string());
  ASSERT_TRUE(direct) << direct.error().display();
  ASSERT_TRUE(direct->has_value());
  // ...but never through a demuxer that opens other inputs.
  const std::string hls = write("list.m3u8",
                                "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\ntone.wav\n"
                                "#EXT-X-ENDLIST\n");
  const std::string concat = write("list.ffconcat", "ffconcat version 1.0\nfile tone.wav\n");
  for (const auto& path : {hls, concat}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(audio::decode_audio_with_ffmpeg(path));
  }
}
