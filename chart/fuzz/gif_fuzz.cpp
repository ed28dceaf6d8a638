// Arbitrary bytes through the gif frame decoder, charged to a chart budget; every frame
// it gives must be a whole picture of the screen.
#include <cstddef>
#include <cstdint>
#include <span>

#include "chart/parse/rpe/gif.h"
#include "support/panic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chart::parse::ImageBudget budget(std::uint64_t{256} << 20);
  auto frames = chart::parse::decode_gif_frames_now(std::span(data, size), &budget, "fuzz.gif");
  if (frames) {
    for (const auto& f : *frames) {
      support::check(f.image.bytes.size() == std::size_t{f.image.width} * f.image.height * 4,
                     "a frame is not a whole picture");
    }
  }
  return 0;
}
