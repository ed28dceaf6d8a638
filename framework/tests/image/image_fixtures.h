#pragma once
// Encoders for tiny pictures of every decoded format, so tests can check exact pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A w x h RGBA picture with distinct, fully opaque pixel values.
Bytes pattern_rgba(unsigned w, unsigned h);

Bytes encode_png(const Bytes& rgba, unsigned w, unsigned h);

// A PNG written sample for sample through libpng's row API: `samples` holds the channels
// of `colour_type` for every pixel (palette indices for palette pictures), each at most
// 2^depth - 1. `palette` is RGB triples; `trns` is the tRNS chunk's values (one grey or
// RGB colour, or one alpha per palette entry).
struct PngSpec {
  unsigned width = 1, height = 1;
  int depth = 8;
  int colour_type = 0;
  bool interlaced = false;
  std::vector<unsigned> samples;
  std::vector<std::uint8_t> palette;
  std::vector<unsigned> trns;
};
Bytes write_png(const PngSpec& spec);
// `progressive` writes the scans of a progressive JPEG instead of one baseline scan.
Bytes encode_jpeg(const Bytes& rgba, unsigned w, unsigned h, int quality = 100, bool progressive = false);
Bytes encode_webp_lossless(const Bytes& rgba, unsigned w, unsigned h);
// Palette GIF with up to 256 distinct colours; `transparent` marks index 0 transparent.
Bytes encode_gif(const Bytes& rgba, unsigned w, unsigned h, bool transparent = false);
Bytes encode_bmp24(const Bytes& rgba, unsigned w, unsigned h, bool top_down = false);
Bytes encode_bmp32_bitfields(const Bytes& rgba, unsigned w, unsigned h);
Bytes encode_tga(const Bytes& rgba, unsigned w, unsigned h, bool rle, bool top_down);

}  // namespace fixtures
