// Arbitrary bytes as a chart's illustration: loading ends in an error or in two textures of
// the picture's size and a colour inside 0..1, never in a crash.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/fs.h"
#include "play/scene/loading.h"
#include "engine/testing/headless.h"
#include "engine/testing/memory_fs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* world = new engine::testing::HeadlessContext(640, 360);
  world->gl.clear();
  // One file, "ill", holding the fuzz input.
  engine::testing::MemoryFs fs;
  fs.put("ill", engine::fs::Bytes(data, data + size));
  auto task = play::scene::load_illustration(fs, "ill");
  while (!task.poll()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  auto result = task.take_result();
  if (!result) return 0;
  for (float c : result->color)
    if (!(c >= 0.0f && c <= 1.0f)) std::abort();
  if (result->illustration.width() != result->background.width() ||
      result->illustration.height() != result->background.height() || result->illustration.width() <= 0)
    std::abort();
  return 0;
}
