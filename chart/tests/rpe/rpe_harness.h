#pragma once
// The setting of the RPE conversion tests: a chart's files in memory (reads remembered),
// media that make textures without a display and count the decodes, a runtime for the
// blocking pool, small writers of chart text, pictures and gifs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs.h"
#include "chart/parse/rpe/convert.h"
#include "chart/testing/resource.h"
#include "framework/image.h"
#include "l10n/global.h"
#include "l10n/langid.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "engine/testing/memory_fs.h"

namespace rpetest {

// "ok", or the error's layers, outermost first, joined by " | ".
template <class T>
std::string chain(const support::Result<T>& r) {
  if (r) return "ok";
  std::string out;
  for (auto layer : r.error().chain()) out += (out.empty() ? "" : " | ") + std::string(layer);
  return out;
}

using engine::testing::MemoryFs;

// Textures that are ids only (no display), and sounds that are silence; both counted.
struct FakeMedia {
  struct Counts {
    std::atomic<int> textures{0};
    std::atomic<int> mipmapped{0};
    std::atomic<int> sounds{0};
  };
  std::shared_ptr<Counts> counts = std::make_shared<Counts>();

  chart::parse::RpeMedia media() const {
    chart::parse::RpeMedia m;
    m.make_texture = [c = counts](const framework::Image& image, bool mipmap) {
      const int id = ++c->textures;
      if (mipmap) ++c->mipmapped;
      return chart::testing::fake_texture(std::uint32_t(100 + id), image.width, image.height);
    };
    m.decode_sound = [c = counts](engine::fs::Bytes bytes) -> support::Result<audio::AudioClip> {
      ++c->sounds;
      if (bytes.empty()) return support::fail("not a sound");
      return audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(bytes.size()), 48000);
    };
    return m;
  }
};

using engine::testing::run_frames;

// English messages and a runtime entered on the test's thread.
class RpeTest : public ::testing::Test {
 protected:
  void SetUp() override { l10n::set_preferred_locale(l10n::LanguageIdentifier::parse("en-US")); }

  support::Result<chart::core::ChartModel> convert(const std::string& text, bool rpe_170_speed = false,
                                                   chart::core::ChartExtra extra = {}) {
    return run_frames(chart::parse::parse_rpe(text, fs, std::move(extra), rpe_170_speed, media.media()));
  }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  MemoryFs fs;
  FakeMedia media;
};

// --- chart text -------------------------------------------------------------------------

inline std::string triple(int bar, int num = 0, int den = 1) {
  return "[" + std::to_string(bar) + "," + std::to_string(num) + "," + std::to_string(den) + "]";
}

// An event from beat `from` to beat `to` (whole beats) going from `a` to `b`.
inline std::string event(int from, int to, const std::string& a, const std::string& b,
                         const std::string& more = "") {
  return R"({"start":)" + a + R"(,"end":)" + b + R"(,"startTime":)" + triple(from) + R"(,"endTime":)" +
         triple(to) + more + "}";
}

// A note at beat `beat` (whole beats); keys in `more` (starting with a comma) take the
// place of the defaults.
inline std::string note(int beat, int type = 1, const std::string& more = "") {
  const std::pair<const char*, std::string> defaults[] = {
      {"above", "1"},
      {"startTime", triple(beat)},
      {"endTime", triple(beat)},
      {"positionX", "0"},
      {"yOffset", "0"},
      {"alpha", "255"},
      {"size", "1"},
      {"speed", "1"},
      {"isFake", "0"},
      {"visibleTime", "999999"},
  };
  std::string out = R"({"type":)" + std::to_string(type);
  for (const auto& [key, value] : defaults)
    if (more.find(std::string("\"") + key + "\"") == std::string::npos)
      out += std::string(",\"") + key + "\":" + value;
  return out + more + "}";
}

// A line with `more` added to its keys (starting with a comma); without layers and with
// isCover 1 unless `more` gives them.
inline std::string line(const std::string& more = "", const std::string& name = "l",
                        const std::string& texture = "line.png") {
  auto given = [&](const char* key) { return more.find(key) != std::string::npos; };
  return R"({"Name":")" + name + R"(","Texture":")" + texture + R"(")" +
         (given(R"("isCover")") ? "" : R"(,"isCover":1)") +
         (given(R"("eventLayers")") ? "" : R"(,"eventLayers":[])") + more + "}";
}

// A chart at 60 bpm (one beat a second) unless told otherwise.
inline std::string chart_text(const std::string& lines, const std::string& meta = R"({"offset":0})",
                              const std::string& bpm = R"([{"bpm":60,"startTime":[0,0,1]}])") {
  return R"({"META":)" + meta + R"(,"BPMList":)" + bpm + R"(,"judgeLineList":[)" + lines + "]}";
}

// --- files ----------------------------------------------------------------------------------

// A PNG of a plain picture, through a file of a temporary folder.
inline engine::fs::Bytes png(std::uint16_t w, std::uint16_t h) {
  support::testing::TempDir dir;
  const auto path = dir.path() / "picture.png";
  EXPECT_TRUE(framework::Image::gen_image_color(w, h, framework::WHITE).export_png(path.string()));
  const std::string text = support::testing::read_file(path);
  return {text.begin(), text.end()};
}

// A 16-bit mono WAV of `frames` zero samples at 48 kHz.
inline engine::fs::Bytes wav(std::uint32_t frames) {
  engine::fs::Bytes b;
  auto put = [&b](const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  put("RIFF", 4);
  u32(36 + frames * 2);
  put("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(48000);
  u32(96000);
  u16(2);
  u16(16);
  put("data", 4);
  u32(frames * 2);
  b.resize(b.size() + frames * 2, 0);
  return b;
}

// A 1 x 1 gif of `frames` frames of `delay_cs` hundredths of a second each.
inline engine::fs::Bytes gif(int frames, int delay_cs = 10) {
  engine::fs::Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int i = 0; i < frames; ++i) {
    const engine::fs::Bytes frame = {0x21, 0xF9, 4,    0,    std::uint8_t(delay_cs),
                                     0,    0,    0,  // graphics control
                                     0x2C, 0,    0,    0,    0,
                                     1,    0,    1,    0,    0,   // image descriptor
                                     2,    2,    0x44, 0x01, 0};  // clear, 0, end
    b.insert(b.end(), frame.begin(), frame.end());
  }
  b.push_back(0x3B);
  return b;
}

}  // namespace rpetest
