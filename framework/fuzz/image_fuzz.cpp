// Decodes arbitrary bytes as a picture. The first byte picks the format (or sniffing);
// any outcome but a crash, a leak or a hang is fine, and a success must be consistent.

#include <cstdint>
#include <cstdlib>

#include "framework/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::optional<framework::ImageFormat> format;
  if (data[0] % 7 != 6) format = static_cast<framework::ImageFormat>(data[0] % 7);
  auto img = framework::Image::from_file_with_format({data + 1, size - 1}, format);
  if (img && img->bytes.size() != std::size_t{img->width} * img->height * 4) std::abort();
  return 0;
}
