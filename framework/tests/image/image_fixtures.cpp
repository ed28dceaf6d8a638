/*
 * Encodes small images in memory as test input. Most functions take RGBA bytes, top row first,
 * while write_png takes raw samples and so reaches depths and colour types that RGBA cannot
 * express. PNG, JPEG, WebP and GIF go through their libraries, and BMP and TGA are written byte by
 * byte. Input sizes are not checked: the caller must supply w * h * 4 bytes, or a full set of
 * samples.
 */
#include "image_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace fixtures {

// Each channel varies differently, so swapped channels or flipped rows show up. Pixel (1, 2) is
// 50, 140, 80, 255. Values wrap at 256: x = 7 gives 290, stored as 34.
Bytes pattern_rgba(unsigned w, unsigned h) {
  Bytes b(std::size_t{w} * h * 4);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      std::uint8_t* p = &b[(std::size_t{y} * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 40 + 10);
      p[1] = static_cast<std::uint8_t>(y * 60 + 20);
      p[2] = static_cast<std::uint8_t>((x + y) * 25 + 5);
      p[3] = 255;
    }
  return b;
}

Bytes encode_png(const Bytes& rgba, unsigned w, unsigned h) {
  png_image img;
  // The simplified API requires the struct to be zeroed before its version is set.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only reports the size needed; the second call writes the data.
  png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
  Bytes out(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr))
    throw std::runtime_error("png encode failed");
  // The second call stores the number of bytes really written, which sets the final length.
  out.resize(size);
  return out;
}

namespace {
void png_write_mem(png_structp png, png_bytep data, png_size_t len) {
  // The pointer is the output buffer registered with png_set_write_fn. libpng delivers the file in
  // pieces, so each is appended.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + len);
}
}  // namespace

Bytes write_png(const PngSpec& spec) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png write failed");
  }
  png_set_write_fn(png, &out, png_write_mem, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // The palette is a flat list of triples; one or two values left over at the end are ignored.
  for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  std::vector<png_byte> alphas;
  png_color_16 colour{};
  if (!spec.trns.empty()) {
    // For palette images transparency is one alpha per entry, and entries past the end of the list
    // stay opaque. Otherwise it is a single colour that counts as transparent: one grey sample or
    // three for RGB.
    if (spec.colour_type == PNG_COLOR_TYPE_PALETTE) {
      for (unsigned a : spec.trns) alphas.push_back(static_cast<png_byte>(a));
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    } else {
      if (spec.trns.size() == 1) {
        colour.gray = static_cast<png_uint_16>(spec.trns[0]);
      } else {
        colour.red = static_cast<png_uint_16>(spec.trns[0]);
        colour.green = static_cast<png_uint_16>(spec.trns[1]);
        colour.blue = static_cast<png_uint_16>(spec.trns[2]);
      }
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  // Writes the chunks that come before the pixels, so palette and transparency must be set by now.
  png_write_info(png, info);
  int channels = png_get_channels(png, info);
  std::size_t per_row = std::size_t{spec.width} * static_cast<std::size_t>(channels);
  // Rounds up to whole bytes: 5 samples of 2 bits are 10 bits, and (10 + 7) / 8 = 2 bytes.
  std::size_t row_bytes = (per_row * static_cast<std::size_t>(spec.depth) + 7) / 8;
  std::vector<Bytes> rows(spec.height, Bytes(row_bytes, 0));
  for (unsigned y = 0; y < spec.height; ++y)
    for (std::size_t i = 0; i < per_row; ++i) {
      unsigned v = spec.samples[y * per_row + i];
      if (spec.depth == 16) {
        // PNG stores 16-bit samples with the high byte first.
        rows[y][i * 2] = static_cast<std::uint8_t>(v >> 8);
        rows[y][i * 2 + 1] = static_cast<std::uint8_t>(v);
      } else {
        std::size_t bit = i * static_cast<std::size_t>(spec.depth);
        // Packs samples from the high bit down. At depth 2, sample 1 starts at bit 2 and is
        // shifted left by 8 - 2 - 2 = 4. The rows must start zeroed because bits are ORed in; at
        // depth 8 the shift is 0.
        rows[y][bit / 8] |= static_cast<std::uint8_t>(v << (8 - spec.depth - bit % 8));
      }
    }
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  // Taking all the rows at once lets libpng run the interlace passes itself.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes encode_jpeg(const Bytes& rgba, unsigned w, unsigned h, int quality, bool progressive) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 4;
  // A libjpeg-turbo extension that takes four-byte pixels directly; JPEG has no alpha, so the
  // fourth byte is dropped.
  c.in_color_space = JCS_EXT_RGBA;
  // The defaults depend on the input colour space, so that is set first; quality and progression
  // then adjust them and must follow.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    // The library's row type is not const, though the row is only read. next_scanline moves on
    // with each row written, which ends the loop.
    JSAMPROW row = const_cast<std::uint8_t*>(&rgba[std::size_t{c.next_scanline} * w * 4]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The memory destination fixes its pointer and size only on finishing, so the copy comes after
  // that. The buffer was allocated by the library and is ours to free.
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

Bytes encode_webp_lossless(const Bytes& rgba, unsigned w, unsigned h) {
  std::uint8_t* mem = nullptr;
  std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(w), static_cast<int>(h),
                                            static_cast<int>(w * 4), &mem);
  // A failed encode reports size 0 and so gives an empty result.
  Bytes out(mem, mem + size);
  WebPFree(mem);
  return out;
}

namespace {
int write_mem(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  // giflib takes any other count as a write error.
  return len;
}
}  // namespace

// Builds the palette from the exact colours in order of first appearance, without reducing them.
// The image may need at most 256 entries, including the one for transparency.
Bytes encode_gif(const Bytes& rgba, unsigned w, unsigned h, bool transparent) {
  std::map<std::uint32_t, int> index;
  std::vector<GifColorType> colors;
  // Reserves index 0 for transparent pixels, so the first opaque colour gets index 1. An opaque
  // black still gets an entry of its own.
  if (transparent) colors.push_back({0, 0, 0});
  std::vector<GifPixelType> pixels(std::size_t{w} * h);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    if (transparent && p[3] == 0) {
      pixels[i] = 0;
      continue;
    }
    std::uint32_t key = (p[0] << 16) | (p[1] << 8) | p[2];
    // The candidate index is the current palette size. It is kept only for a new colour, which is
    // then appended at just that position.
    auto [it, fresh] = index.try_emplace(key, static_cast<int>(colors.size()));
    if (fresh) colors.push_back({p[0], p[1], p[2]});
    pixels[i] = static_cast<GifPixelType>(it->second);
  }
  // GIF colour tables hold a power of two entries, at least 2: five colours give a table of 8,
  // padded with black.
  int size = 2;
  while (size < static_cast<int>(colors.size())) size *= 2;
  colors.resize(static_cast<std::size_t>(size));
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, write_mem, &err);
  ColorMapObject* map = GifMakeMapObject(size, colors.data());
  // The graphics extension below belongs to the later GIF version, which has to be chosen before
  // the header is written.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, static_cast<int>(w), static_cast<int>(h), 8, 0, map);
  if (transparent) {
    GifByteType ext[4] = {1, 0, 0, 0};
    // Names index 0 as transparent; it applies to the image that follows and so must precede it.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(gif, 0, 0, static_cast<int>(w), static_cast<int>(h), false, nullptr);
  for (unsigned y = 0; y < h; ++y) EGifPutLine(gif, &pixels[std::size_t{y} * w], static_cast<int>(w));
  // Closing writes the trailer through write_mem, so out is complete only after this. giflib keeps
  // its own copy of the colour map, so ours is freed separately.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

namespace {
// Low byte first, as both BMP and TGA require.
void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Writes the 14-byte file header and the 40 common bytes of the info header. A caller that asks
// for a larger header_size must append the rest before the pixels.
Bytes bmp_headers(unsigned w, int h, unsigned bpp, unsigned compression, unsigned header_size,
                  std::size_t pixel_bytes) {
  Bytes b{'B', 'M'};
  // Pixels start after the full header: 14 + 40 = 54 for the plain form and 14 + 108 = 122 with
  // masks.
  std::uint32_t offset = 14 + header_size;
  put32(b, static_cast<std::uint32_t>(offset + pixel_bytes));
  put32(b, 0);
  put32(b, offset);
  put32(b, header_size);
  put32(b, w);
  // A negative height, stored as two's complement, marks rows that run from top to bottom.
  put32(b, static_cast<std::uint32_t>(h));
  put16(b, 1);
  put16(b, bpp);
  put32(b, compression);
  put32(b, static_cast<std::uint32_t>(pixel_bytes));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  return b;
}
}  // namespace

Bytes encode_bmp24(const Bytes& rgba, unsigned w, unsigned h, bool top_down) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and the stride is 16.
  std::size_t stride = (w * 3 + 3) / 4 * 4;
  Bytes b = bmp_headers(w, top_down ? -static_cast<int>(h) : static_cast<int>(h), 24, 0, 40, stride * h);
  for (unsigned r = 0; r < h; ++r) {
    // r counts rows in the file and y rows in the source. Bottom-up with h = 4, the first row
    // written is y = 3.
    unsigned y = top_down ? r : h - 1 - r;
    std::size_t start = b.size();
    for (unsigned x = 0; x < w; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(start + stride, 0);
  }
  return b;
}

Bytes encode_bmp32_bitfields(const Bytes& rgba, unsigned w, unsigned h) {
  // BITMAPV4-sized header carrying R, G, B and A masks.
  Bytes b = bmp_headers(w, static_cast<int>(h), 32, 3, 108, std::size_t{w} * h * 4);
  // With red in the lowest byte the file's pixel layout equals the input's, so rows are copied
  // unchanged below. Four-byte pixels need no padding.
  put32(b, 0x000000FF);  // red in the low byte
  put32(b, 0x0000FF00);
  put32(b, 0x00FF0000);
  put32(b, 0xFF000000);
  // Fills the rest of the header with zeros, so that the pixels begin at the offset already
  // written, 122.
  b.resize(14 + 108, 0);
  for (unsigned r = 0; r < h; ++r) {
    unsigned y = h - 1 - r;
    const std::uint8_t* row = &rgba[std::size_t{y} * w * 4];
    b.insert(b.end(), row, row + std::size_t{w} * 4);
  }
  return b;
}

Bytes encode_tga(const Bytes& rgba, unsigned w, unsigned h, bool rle, bool top_down) {
  // Image type 10 is run-length encoded true colour and 2 is uncompressed. With the size, depth
  // and descriptor added below, the header comes to 18 bytes.
  Bytes b{0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(b, w);
  put16(b, h);
  b.push_back(32);
  // The low bits give 8 bits of alpha; 0x20 says that the first row is the top one.
  b.push_back(static_cast<std::uint8_t>(8 | (top_down ? 0x20 : 0)));
  auto px = [&](unsigned x, unsigned y) {
    const std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
    // TGA stores blue first, so red and blue change places.
    return std::array<std::uint8_t, 4>{p[2], p[1], p[0], p[3]};
  };
  for (unsigned r = 0; r < h; ++r) {
    unsigned y = top_down ? r : h - 1 - r;
    if (!rle) {
      for (unsigned x = 0; x < w; ++x) {
        auto v = px(x, y);
        b.insert(b.end(), v.begin(), v.end());
      }
      continue;
    }
    // One run packet for the first pixel repeated twice when the row allows it, raw after.
    unsigned x = 0;
    while (x < w) {
      // Runs end with the row and at 128 pixels, the most that a packet's 7-bit count can hold.
      unsigned run = 1;
      while (x + run < w && run < 128 && px(x + run, y) == px(x, y)) ++run;
      if (run > 1) {
        // The high bit marks a run and the rest holds its length less one: three equal pixels give
        // 0x82 and one pixel value.
        b.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
        auto v = px(x, y);
        b.insert(b.end(), v.begin(), v.end());
      } else {
        // A zero byte heads a raw packet of one pixel, so each pixel without an equal neighbour
        // after it takes 5 bytes.
        b.push_back(0);
        auto v = px(x, y);
        b.insert(b.end(), v.begin(), v.end());
      }
      x += run;
    }
  }
  return b;
}

}  // namespace fixtures
