#pragma once
// The headless setting of the chart-drawing tests: a framework context over the recording GL
// table and a fake window, a runtime for file reads and decoding, an in-memory file system
// that remembers the order of reads, and small encoders for pictures and sounds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs.h"
#include "framework/context.h"
#include "framework/image.h"
#include "support/frame_task.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"
#include "window/graphics/context.h"
#include "window/testing/fake_display.h"
#include "window/testing/recording_gl.h"
#include "engine/testing/memory_fs.h"

namespace drawtest {

using engine::testing::MemoryFs;

inline engine::fs::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A PNG of the picture (rows top first), through a file of the temporary folder.
inline engine::fs::Bytes png(const framework::Image& image) {
  support::testing::TempDir dir;
  // The writer puts the bottom row first; hand it the rows reversed so the file reads top first.
  framework::Image flipped = image;
  const std::size_t row = std::size_t{image.width} * 4;
  for (std::size_t y = 0; y < image.height; ++y)
    std::memcpy(flipped.bytes.data() + y * row, image.bytes.data() + (image.height - 1 - y) * row, row);
  const auto path = dir.path() / "picture.png";
  EXPECT_TRUE(flipped.export_png(path.string()));
  const std::string text = support::testing::read_file(path);
  return {text.begin(), text.end()};
}

inline engine::fs::Bytes png_of_size(std::uint16_t w, std::uint16_t h) {
  return png(framework::Image::gen_image_color(w, h, framework::WHITE));
}

// A 16-bit mono WAV of `frames` zero samples at 48 kHz.
inline engine::fs::Bytes wav(std::uint32_t frames) {
  const std::uint32_t data = frames * 2;
  engine::fs::Bytes b;
  auto put = [&b](const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  put("RIFF", 4);
  u32(36 + data);
  put("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(48000);
  u32(96000);
  u16(2);
  u16(16);
  put("data", 4);
  u32(data);
  b.resize(b.size() + data, 0);
  return b;
}

using engine::testing::run_frames;

struct FakeDisplay : window::testing::FakeDisplay {
  FakeDisplay() : window::testing::FakeDisplay(1280, 720) {}
};

// The framework's context over the recording table, with a runtime entered.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::reset_global_context_for_tests();
    ctx = std::make_unique<window::GraphicsContext>(false);
    ctx->set_display(&display);
    stage = framework::make_stage(*ctx);
    gl.clear();
  }
  void TearDown() override { framework::reset_global_context_for_tests(); }

  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  window::testing::RecordingGl gl;
  FakeDisplay display;
  std::unique_ptr<window::GraphicsContext> ctx;
  std::unique_ptr<window::EventHandler> stage;
};

}  // namespace drawtest
