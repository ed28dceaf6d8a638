// Our own reader of uncompressed and bit-field BMP pictures (1, 4, 8, 16, 24 and 32 bits).

#include <bit>
#include <cstring>

#include "image/decoders.h"

namespace framework::detail {

namespace {

std::unexpected<support::Error> bad(std::string_view why) {
  return std::unexpected(
      support::Error(fmt::format("invalid BMP: {}", why), support::ErrorKind::InvalidData));
}

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
// Widened to unsigned before shifting, since a top byte of 0x80 or more would otherwise reach the
// sign bit of int.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// Extracts one colour channel by its bit mask and scales it to 0..255. The mask 0x7C00 gives shift
// 10 and max 31, so a field value of 16 becomes 16 * 255 / 31 = 131.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  std::uint8_t get(std::uint32_t v) const {
    // Without a mask max is 0, so this also prevents a division by zero.
    if (!mask) return 0;
    // 64 bits, because a wide mask times 255 does not fit in 32.
    std::uint64_t x = (v & mask) >> shift;
    return static_cast<std::uint8_t>(x * 255 / max);
  }
};

}  // namespace

support::Result<Decoded> decode_bmp(std::span<const std::uint8_t> d, const ImageSizeCheck& admit) {
  // 26 bytes are the 14-byte file header plus the smallest information header of 12, which covers
  // the fixed reads below.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return bad("missing header");
  std::uint32_t pixel_offset = le32(&d[10]);
  std::uint32_t header_size = le32(&d[14]);
  if (header_size < 12 || 14 + std::uint64_t{header_size} > d.size()) return bad("truncated header");
  const std::uint8_t* h = &d[14];
  std::int64_t width = 0, height = 0;
  std::uint32_t bpp = 0, compression = 0, colors_used = 0;
  std::size_t palette_entry = 4;
  // The oldest header has 16-bit sizes, no compression field and palette entries of three bytes
  // instead of four.
  if (header_size == 12) {
    width = le16(h + 4);
    height = le16(h + 6);
    bpp = le16(h + 10);
    palette_entry = 3;
  } else {
    if (header_size < 40) return bad("unknown header");
    width = static_cast<std::int32_t>(le32(h + 4));
    height = static_cast<std::int32_t>(le32(h + 8));
    bpp = le16(h + 14);
    compression = le32(h + 16);
    colors_used = le32(h + 32);
  }
  // A negative height marks rows stored from the top down. The 64-bit type lets even the smallest
  // 32-bit value be negated.
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0) return bad("bad width");
  // Also refuses a height of 0, and runs before the pixel buffer is allocated.
  TRY(check_image_size(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), admit));

  std::uint32_t rmask = 0, gmask = 0, bmask = 0, amask = 0;
  std::size_t after_header = 14 + header_size;
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) return bad("bit fields need 16 or 32 bits per pixel");
    const std::uint8_t* m = h + 40;
    std::size_t need = compression == 6 ? 16 : 12;
    // The masks start 40 bytes into the header either way: a 40-byte header is followed by them, a
    // longer one contains them. Only in the first case do they push the palette back.
    if (header_size == 40) {
      if (after_header + need > d.size()) return bad("truncated bit fields");
      after_header += need;
    } else if (header_size < 40 + need) {
      return bad("truncated bit fields");
    }
    rmask = le32(m);
    gmask = le32(m + 4);
    bmask = le32(m + 8);
    if (compression == 6 || header_size >= 56) amask = le32(m + 12);
  } else if (compression != 0) {
    return std::unexpected(
        support::Error("BMP compression is not supported", support::ErrorKind::Unsupported));
  } else if (bpp == 16) {
    rmask = 0x7C00;
    gmask = 0x03E0;
    bmask = 0x001F;
  } else if (bpp == 32) {
    // No alpha mask is set, so the fourth byte is ignored and the pixels come out opaque.
    rmask = 0x00FF0000;
    gmask = 0x0000FF00;
    bmask = 0x000000FF;
  }

  std::vector<std::uint8_t> palette;  // RGB triples
  if (bpp <= 8) {
    if (bpp != 1 && bpp != 4 && bpp != 8) return bad("unsupported bit depth");
    // Zero means a full palette, such as 16 entries at 4 bits per pixel.
    std::uint64_t count = colors_used ? colors_used : (1u << bpp);
    if (count > 256) return bad("palette too large");
    if (after_header + count * palette_entry > d.size()) return bad("truncated palette");
    palette.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = &d[after_header + i * palette_entry];
      palette[i * 3 + 0] = e[2];
      palette[i * 3 + 1] = e[1];
      palette[i * 3 + 2] = e[0];
    }
  } else if (bpp != 16 && bpp != 24 && bpp != 32) {
    return bad("unsupported bit depth");
  }

  auto w = static_cast<std::size_t>(width), hgt = static_cast<std::size_t>(height);
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 9 bytes of data in a stride of
  // 12.
  std::size_t stride = ((std::size_t{bpp} * w + 31) / 32) * 4;
  // Dividing the remaining bytes avoids an overflow in stride * height; the offset is tested first
  // so that the subtraction cannot wrap.
  if (pixel_offset > d.size() || (d.size() - pixel_offset) / stride < hgt) return bad("truncated pixel data");

  Channel rc(rmask), gc(gmask), bc(bmask), ac(amask);
  Decoded out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(hgt);
  out.rgba.resize(w * hgt * 4);
  for (std::size_t row = 0; row < hgt; ++row) {
    const std::uint8_t* src = &d[pixel_offset + row * stride];
    // The output starts with the top row, so files stored bottom-up are turned over here.
    std::size_t y = top_down ? row : hgt - 1 - row;
    std::uint8_t* dst = out.rgba.data() + y * w * 4;
    for (std::size_t x = 0; x < w; ++x, dst += 4) {
      if (bpp <= 8) {
        std::size_t bit = x * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 gives bit = 4 and a shift
        // of 0, which selects the low half of the first byte.
        unsigned idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // A short palette can leave indices without an entry; they take the first colour, which
        // exists because count is at least 1.
        if (idx * 3 >= palette.size()) idx = 0;
        std::memcpy(dst, &palette[idx * 3], 3);
        dst[3] = 255;
      } else if (bpp == 24) {
        dst[0] = src[x * 3 + 2];
        dst[1] = src[x * 3 + 1];
        dst[2] = src[x * 3 + 0];
        dst[3] = 255;
      } else {
        std::uint32_t v = bpp == 16 ? le16(src + x * 2) : le32(src + x * 4);
        dst[0] = rc.get(v);
        dst[1] = gc.get(v);
        dst[2] = bc.get(v);
        dst[3] = amask ? ac.get(v) : 255;
      }
    }
  }
  return out;
}

}  // namespace framework::detail
