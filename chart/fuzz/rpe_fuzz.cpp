// Chart text through the whole RPE conversion, over a chart folder in memory that holds a
// picture, a gif and a sound, with textures that are ids only: the reader, the builders'
// loops, the loads and the parent checks all run on what the text asks for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "chart/parse/rpe/convert.h"
#include "chart/testing/resource.h"
#include "engine/testing/memory_fs.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/exact_text.h"

namespace {

using engine::fs::Bytes;

// A 1 x 1 24-bit BMP.
Bytes bmp() {
  Bytes b = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
             0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  b.resize(54, 0);
  for (std::uint8_t v : {0x20, 0x40, 0x60, 0x00}) b.push_back(v);
  return b;
}

// A 1 x 1 gif of two frames of 50 ms.
Bytes gif() {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int i = 0; i < 2; ++i) {
    for (std::uint8_t v :
         {0x21, 0xF9, 4, 0, 5, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0})
      b.push_back(v);
  }
  b.push_back(0x3B);
  return b;
}

// A picture, an animated picture and a sound the chart may name.
engine::testing::MemoryFs fuzz_fs() {
  engine::testing::MemoryFs fs;
  fs.put("t.png", bmp());
  fs.put("g.gif", gif());
  fs.put("s.ogg", Bytes(16, 0));
  return fs;
}

chart::parse::RpeMedia fake_media() {
  chart::parse::RpeMedia m;
  m.make_texture = [](const framework::Image& image, bool) {
    return chart::testing::fake_texture(1, image.width, image.height);
  };
  m.decode_sound = [](Bytes bytes) -> support::Result<audio::AudioClip> {
    return audio::AudioClip::from_frames(std::vector<audio::StereoFrame>(bytes.size()), 48000);
  };
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static support::Runtime runtime;
  static support::Runtime::EnterGuard guard = runtime.enter();
  // The text is read as parse_rpe reads it, but over a block of its exact size, so that a
  // read past its end is reported; the record it gives is then converted as parse_rpe
  // converts it.
  const support::testing::ExactText text(data, size);
  (void)chart::parse::rpe_feature_flags(text.view());
  auto read = chart::parse::read_rpe_chart(text.view());
  if (!read) return 0;
  engine::testing::MemoryFs fs = fuzz_fs();  // fresh each run: it remembers its reads
  for (bool speed : {false, true}) {
    auto task = chart::parse::convert_rpe(*read, fs, chart::core::ChartExtra(), speed, fake_media());
    while (!task.poll()) {
    }
    auto model = task.take_result();
    (void)model;
  }
  return 0;
}
