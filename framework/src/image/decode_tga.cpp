// Our own reader of TGA pictures: colour-mapped, true-colour and grey, raw or run-length.

#include <cstring>

#include "image/decoders.h"

namespace framework::detail {

namespace {

// Every refusal in this reader except that of check_image_size leaves through here, so callers see
// one prefix and the InvalidData kind.
std::unexpected<support::Error> bad(std::string_view why) {
  return std::unexpected(
      support::Error(fmt::format("invalid TGA: {}", why), support::ErrorKind::InvalidData));
}

// One pixel value of `bits` bits to RGBA.
void to_rgba(const std::uint8_t* p, unsigned bits, bool grey, bool use_alpha, std::uint8_t* out) {
  // Grey ignores use_alpha: at 16 bits the second byte is taken as alpha whatever the descriptor
  // says.
  if (grey) {
    out[0] = out[1] = out[2] = p[0];
    out[3] = bits == 16 ? p[1] : 255;
    return;
  }
  switch (bits) {
    case 15:
    case 16: {
      // Low byte first; from the top bit down the value holds one alpha bit, then five bits each
      // of red, green and blue.
      unsigned v = p[0] | (p[1] << 8);
      // The top three bits are repeated at the bottom so that full scale stays full scale: 31
      // gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
      auto five = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
      out[0] = five((v >> 10) & 31);
      out[1] = five((v >> 5) & 31);
      out[2] = five(v & 31);
      out[3] = (bits == 16 && use_alpha) ? ((v & 0x8000) ? 255 : 0) : 255;
      break;
    }
    case 24:
      // The file stores blue, green, red, so the first and third bytes change places.
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = 255;
      break;
    default:
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      out[3] = use_alpha ? p[3] : 255;
      break;
  }
}

}  // namespace

// Validates the header, decodes the colour map if the pixels index it, expands the pixels in
// stored order, then mirrors and flips them in place.
support::Result<Decoded> decode_tga(std::span<const std::uint8_t> d, const ImageSizeCheck& admit) {
  if (d.size() < 18) return bad("truncated header");
  unsigned id_len = d[0], cmap_type = d[1], type = d[2];
  unsigned cmap_first = d[3] | (d[4] << 8), cmap_len = d[5] | (d[6] << 8), cmap_bits = d[7];
  unsigned width = d[12] | (d[13] << 8), height = d[14] | (d[15] << 8);
  unsigned bpp = d[16], desc = d[17];
  bool rle = type >= 9;
  unsigned base = rle ? type - 8 : type;
  // Run-length types are the plain ones plus 8: type 10 gives base 2, true-colour. Types 4 to 8
  // and anything above 11 are refused.
  if (base < 1 || base > 3 || (type > 3 && type < 9) || type > 11) return bad("unknown image type");
  bool mapped = base == 1, grey = base == 3;
  // The low four descriptor bits count the alpha bits. With none declared, the spare bits of a
  // true-colour pixel are filler and it comes out opaque.
  bool use_alpha = (desc & 0x0F) != 0;
  if (mapped) {
    // For mapped pictures bpp is the width of an index; the colour depth is cmap_bits.
    if (cmap_type != 1 || (bpp != 8 && bpp != 16)) return bad("bad colour map");
    if (cmap_bits != 15 && cmap_bits != 16 && cmap_bits != 24 && cmap_bits != 32)
      return bad("bad colour map entry size");
  } else if (grey) {
    if (bpp != 8 && bpp != 16) return bad("bad grey depth");
  } else if (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) {
    return bad("bad pixel depth");
  }
  // Must come before the allocations below, which are sized from the header's width and height.
  TRY(check_image_size(width, height, admit));

  std::size_t pos = 18 + id_len;
  std::vector<std::uint8_t> cmap;  // RGBA entries
  if (cmap_type > 1) return bad("unknown colour map type");
  if (cmap_type == 1) {
    // Rounds up to whole bytes, so a 15-bit entry takes 2.
    std::size_t entry = (cmap_bits + 7) / 8;
    if (pos + std::size_t{cmap_len} * entry > d.size()) return bad("truncated colour map");
    // A true-colour or grey picture may carry a colour map; it is skipped, not decoded.
    if (mapped) {
      cmap.resize(std::size_t{cmap_len} * 4);
      for (unsigned i = 0; i < cmap_len; ++i)
        to_rgba(&d[pos + i * entry], cmap_bits, false, use_alpha || cmap_bits == 32, &cmap[i * 4]);
    }
    pos += std::size_t{cmap_len} * entry;
  }

  std::size_t px_bytes = (bpp + 7) / 8;
  std::size_t count = std::size_t{width} * height;
  // An id field can put pos beyond the data; the min keeps the unsigned subtraction from wrapping.
  const std::size_t left = d.size() - std::min(pos, d.size());
  // Checked before the output is allocated. A 10 x 10 picture at 24 bits needs 300 bytes raw, but
  // run-length could do with (100 + 127) / 128 = 1 packet of 4 bytes.
  if (!rle && left / px_bytes < count) return bad("truncated pixel data");
  // A run-length packet covers at most 128 pixels and takes a head byte and one pixel, so
  // data shorter than that cannot hold the picture, however it is packed.
  if (rle && left / (1 + px_bytes) < (count + 127) / 128) return bad("truncated run-length data");

  Decoded out;
  out.width = width;
  out.height = height;
  out.rgba.resize(count * 4);
  auto decode_px = [&](const std::uint8_t* p, std::uint8_t* dst) {
    if (mapped) {
      // Indices count from cmap_first: with a first of 16 and a length of 4, index 17 reads entry
      // 1, while 15 and 20 fall outside and give transparent black.
      unsigned idx = bpp == 8 ? p[0] : (p[0] | (p[1] << 8));
      if (idx < cmap_first || idx - cmap_first >= cmap_len) {
        std::memset(dst, 0, 4);
        return;
      }
      std::memcpy(dst, &cmap[(idx - cmap_first) * 4], 4);
    } else {
      to_rgba(p, bpp, grey, use_alpha, dst);
    }
  };

  std::size_t i = 0;
  if (!rle) {
    for (; i < count; ++i) decode_px(&d[pos + i * px_bytes], &out.rgba[i * 4]);
  } else {
    while (i < count) {
      if (pos >= d.size()) return bad("truncated run-length data");
      unsigned head = d[pos++];
      // The low seven bits hold the length less one, so 1 to 128 pixels. Clipping to what is left
      // stops an overlong last packet from writing past the picture; packets may cross row ends.
      std::size_t n = std::min<std::size_t>((head & 0x7F) + 1, count - i);
      // The top bit marks a run: one stored pixel, decoded once and copied n times. Otherwise n
      // separate pixels follow.
      if (head & 0x80) {
        if (pos + px_bytes > d.size()) return bad("truncated run-length data");
        std::uint8_t px[4];
        decode_px(&d[pos], px);
        pos += px_bytes;
        for (std::size_t k = 0; k < n; ++k) std::memcpy(&out.rgba[(i + k) * 4], px, 4);
      } else {
        if (pos + n * px_bytes > d.size()) return bad("truncated run-length data");
        for (std::size_t k = 0; k < n; ++k) decode_px(&d[pos + k * px_bytes], &out.rgba[(i + k) * 4]);
        pos += n * px_bytes;
      }
      i += n;
    }
  }

  // Stored bottom-up unless the descriptor says top-down; bit 4 mirrors the rows.
  std::size_t row_bytes = std::size_t{width} * 4;
  // Swaps pixels from both ends inwards; width / 2 leaves the middle column of an odd width alone.
  if (desc & 0x10)
    for (std::size_t y = 0; y < height; ++y)
      for (std::size_t x = 0; x < width / 2; ++x)
        std::swap_ranges(&out.rgba[y * row_bytes + x * 4], &out.rgba[y * row_bytes + x * 4 + 4],
                         &out.rgba[y * row_bytes + (width - 1 - x) * 4]);
  if (!(desc & 0x20))
    for (std::size_t y = 0; y < height / 2; ++y)
      std::swap_ranges(&out.rgba[y * row_bytes], &out.rgba[(y + 1) * row_bytes],
                       &out.rgba[(height - 1 - y) * row_bytes]);
  return out;
}

}  // namespace framework::detail
