// Pictures made by hand against the decoders, as an attacker would make them: each row
// must end with its stated outcome, in well under a second, with peak memory in
// proportion to the picture its data really holds.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "framework/image.h"
#include "image/image_fixtures.h"
#include "support/testing/cost.h"
#include "support/testing/plain_text.h"

using fixtures::Bytes;
using framework::Image;
using framework::ImageFormat;

namespace {

void put_be16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void put_be32(Bytes& b, std::uint32_t v) {
  put_be16(b, v >> 16);
  put_be16(b, v & 0xFFFF);
}
void put_le16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_le32(Bytes& b, std::uint32_t v) {
  put_le16(b, v & 0xFFFF);
  put_le16(b, v >> 16);
}

// Bits for entropy-coded JPEG data, most significant first, with 0xFF bytes stuffed.
struct BitWriter {
  Bytes& out;
  unsigned acc = 0;
  int used = 0;
  void put(std::uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      acc = (acc << 1) | ((bits >> i) & 1);
      if (++used == 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        if (acc == 0xFF) out.push_back(0);
        acc = 0;
        used = 0;
      }
    }
  }
  void flush() {
    while (used) put(1, 1);
  }
};

// A progressive grey JPEG of side x side whose first scan gives every block its DC value,
// followed by `scans` AC scans that each cover the whole picture with a few end-of-band
// runs: a valid file in which every scan costs a pass over all blocks.
Bytes jpeg_scan_flood(unsigned side, unsigned scans) {
  Bytes b{0xFF, 0xD8};
  b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
  b.insert(b.end(), 64, 1);
  b.insert(b.end(), {0xFF, 0xC2, 0x00, 0x0B, 0x08});
  put_be16(b, side);
  put_be16(b, side);
  b.insert(b.end(), {0x01, 0x01, 0x11, 0x00});
  for (std::uint8_t table : {0x00, 0x10}) {  // one 1-bit code each: DC category 0, EOB run of 2^14+
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, table, 0x01});
    b.insert(b.end(), 15, 0);
    b.push_back(table == 0 ? 0x00 : 0xE0);
  }
  std::uint32_t blocks = (side / 8) * (side / 8);
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
  {
    BitWriter bits{b};
    for (std::uint32_t i = 0; i < blocks; ++i) bits.put(0, 1);
    bits.flush();
  }
  for (unsigned s = 0; s < scans; ++s) {
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00});
    BitWriter bits{b};
    for (std::uint32_t covered = 0; covered < blocks; covered += 32767) bits.put(0x3FFF, 15);
    bits.flush();
  }
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

void png_chunk(Bytes& b, const char* type, const Bytes& data) {
  put_be32(b, static_cast<std::uint32_t>(data.size()));
  std::size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put_be32(b, static_cast<std::uint32_t>(crc32(0, &b[start], static_cast<uInt>(b.size() - start))));
}

// An 8192 x 8192 RGBA PNG whose only image data is a few compressed zero bytes.
Bytes png_header_only(unsigned side) {
  Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put_be32(ihdr, side);
  put_be32(ihdr, side);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  png_chunk(b, "IHDR", ihdr);
  Bytes zeros(16, 0), idat(64);
  uLongf n = idat.size();
  compress(idat.data(), &n, zeros.data(), zeros.size());
  idat.resize(n);
  png_chunk(b, "IDAT", idat);
  png_chunk(b, "IEND", {});
  return b;
}

// A lossless WebP header declaring side x side, with no image data behind it.
Bytes webp_header_only(unsigned side) {
  Bytes b{'R', 'I', 'F', 'F'};
  put_le32(b, 18);
  b.insert(b.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
  put_le32(b, 5);
  b.push_back(0x2F);
  put_le32(b, (side - 1) | ((side - 1) << 14) | (1u << 28));
  b.push_back(0);  // chunk padding
  return b;
}

Bytes tga_header(unsigned side, bool rle) {
  Bytes b{0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put_le16(b, side);
  put_le16(b, side);
  b.insert(b.end(), {32, 0x28});
  return b;
}

Bytes bmp_header_only(unsigned side) {
  Bytes b{'B', 'M'};
  put_le32(b, 54);
  put_le32(b, 0);
  put_le32(b, 54);
  put_le32(b, 40);
  put_le32(b, side);
  put_le32(b, side);
  put_le16(b, 1);
  put_le16(b, 32);
  b.resize(54, 0);
  return b;
}

// A GIF whose logical screen is side x side around one frame of one pixel.
Bytes gif_wide_screen(unsigned side) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  put_le16(b, side);
  put_le16(b, side);
  b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0});
  b.insert(b.end(), {2, 2, 0x44, 0x01, 0, 0x3B});  // clear, index 0, end of data
  return b;
}

int write_gif(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  return len;
}

// A screen x screen GIF with one opaque frame of `frame` x `frame` at (left, top).
Bytes gif_framed(unsigned screen, unsigned frame, unsigned left, unsigned top) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, write_gif, &err);
  GifColorType colours[2] = {{0, 0, 0}, {10, 200, 30}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, int(screen), int(screen), 1, 0, map);
  EGifPutImageDesc(gif, int(left), int(top), int(frame), int(frame), false, nullptr);
  std::vector<GifPixelType> line(frame, 1);
  for (unsigned y = 0; y < frame; ++y) EGifPutLine(gif, line.data(), int(frame));
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

// Deterministic noise, so that encoded files are large enough to cut.
Bytes noise_rgba(unsigned w, unsigned h) {
  Bytes b(std::size_t{w} * h * 4);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < b.size(); ++i) {
    x = x * 1103515245 + 12345;
    b[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(x >> 24);
  }
  return b;
}

Bytes head(Bytes b, std::size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}
Bytes half(const Bytes& b) { return head(b, b.size() / 2); }

struct Row {
  std::string name;
  Bytes file;
  std::optional<ImageFormat> format;
  std::string outcome;         // the error text, or "WxH" for a picture
  std::uint64_t really_holds;  // bytes of the picture the data can really deliver
};

}  // namespace

TEST(HostileImages, EveryReaderEndsQuicklyWithMemoryInProportionToItsData) {
  const Bytes small = noise_rgba(96, 96);
  const Bytes big = noise_rgba(512, 512);
  const Bytes png = fixtures::encode_png(small, 96, 96);
  const Bytes gif = fixtures::encode_gif(fixtures::pattern_rgba(16, 16), 16, 16);
  const Bytes jpeg = fixtures::encode_jpeg(big, 512, 512, 90);

  const std::vector<Row> rows = {
      {"progressive JPEG of 4096^2 with 2000 full-picture scans", jpeg_scan_flood(4096, 2000), std::nullopt,
       "invalid JPEG: more than 100 scans", 4096ull * 4096 * 4},
      {"progressive JPEG with 100 scans still decodes", jpeg_scan_flood(256, 99), std::nullopt, "256x256",
       256 * 256 * 4},
      {"2 KB head of a progressive JPEG of 8192^2", head(jpeg_scan_flood(8192, 0), 2048), std::nullopt,
       "truncated image", 0},
      {"2 KB head of a 512^2 JPEG", head(jpeg, 2048), std::nullopt, "truncated image", 0},
      {"JPEG cut in its last rows", head(jpeg, jpeg.size() - 400), std::nullopt, "truncated image",
       512 * 512 * 4},
      {"JPEG without its end marker", head(jpeg, jpeg.size() - 2), std::nullopt, "truncated image",
       512 * 512 * 4},
      {"progressive JPEG cut in half", half(fixtures::encode_jpeg(big, 512, 512, 75, true)), std::nullopt,
       "truncated image", 512 * 512 * 4},
      {"PNG of 8192^2 with 16 bytes of image data", png_header_only(8192), std::nullopt, "truncated image",
       0},
      {"PNG cut in half", half(png), std::nullopt, "truncated image", 96 * 96 * 4},
      {"PNG without its end chunk", head(png, png.size() - 12), std::nullopt, "truncated image", 96 * 96 * 4},
      {"WebP header of 8192^2 without data", webp_header_only(8192), std::nullopt,
       "invalid WebP: the picture does not decode", 0},
      {"run-length TGA header of 8192^2", tga_header(8192, true), ImageFormat::Tga,
       "invalid TGA: truncated run-length data", 0},
      {"raw TGA header of 8192^2", tga_header(8192, false), ImageFormat::Tga,
       "invalid TGA: truncated pixel data", 0},
      {"BMP header of 8192^2", bmp_header_only(8192), std::nullopt, "invalid BMP: truncated pixel data", 0},
      {"GIF screen of 8192^2 around one pixel", gif_wide_screen(8192), std::nullopt, "1x1", 4},
      {"GIF screen of 8192^2 around a 100^2 frame at its far corner", gif_framed(8192, 100, 8092, 8092),
       std::nullopt, "100x100", 100 * 100 * 4},
      {"GIF screen of 300^2 around a 100^2 frame", gif_framed(300, 100, 100, 100), std::nullopt, "300x300",
       300 * 300 * 4},
      {"GIF cut in its image data", head(gif, gif.size() - 40), std::nullopt, "truncated image", 0},
      {"GIF screen of 8192^2 around a cut frame of 1100^2", head(gif_framed(8192, 1100, 0, 0), 300),
       std::nullopt, "truncated image", 0},
  };
  for (const Row& row : rows) {
    auto cost = support::testing::measure_in_child([&] {
      auto img = Image::from_file_with_format(row.file, row.format);
      if (!img) return img.error().message();
      if (img->bytes.size() != std::size_t{img->width} * img->height * 4) return std::string("bad size");
      return fmt::format("{}x{}", img->width, img->height);
    });
    ASSERT_TRUE(cost.finished) << row.name;
    EXPECT_EQ(cost.outcome, row.outcome) << row.name;
    EXPECT_LT(cost.cpu_seconds, 1.0) << row.name;
    EXPECT_LT(cost.peak_bytes, support::testing::peak_bound(row.really_holds))
        << row.name << " (" << row.file.size() << " bytes)";
  }
}

// A chunk's type or a marker is outside bytes: whatever a decoder says about one, the
// message is valid UTF-8 without a control character.
TEST(HostileImages, MessagesAboutOddChunksAndMarkersArePlainText) {
  const auto png_with = [](const char* type) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put_be32(ihdr, 1);
    put_be32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    png_chunk(b, "IHDR", ihdr);
    png_chunk(b, type, {'x'});
    const Bytes pixel{0, 1, 2, 3, 4};
    Bytes idat(64);
    uLongf n = idat.size();
    compress(idat.data(), &n, pixel.data(), pixel.size());
    idat.resize(n);
    png_chunk(b, "IDAT", idat);
    png_chunk(b, "IEND", {});
    return b;
  };
  Bytes jpeg = fixtures::encode_jpeg(fixtures::pattern_rgba(8, 8), 8, 8);
  jpeg.insert(jpeg.begin() + 2, {0xFF, 0x02, 0x00, 0x04, 0x1B, 0x00});
  const std::vector<std::pair<const char*, Bytes>> files = {
      {"PNG chunk of an escape sequence", png_with("\x1b[2J")},
      {"PNG chunk of bytes that are no UTF-8", png_with("\xff\xfe\x80\x01")},
      {"PNG chunk holding a NUL", png_with("IS\0F")},
      {"JPEG with a reserved marker", jpeg},
  };
  for (const auto& [name, file] : files) {
    auto img = Image::from_file_with_format(file, std::nullopt);
    ASSERT_FALSE(img) << name;
    EXPECT_TRUE(support::testing::is_plain_text(img.error().one_line()))
        << name << ": " << img.error().one_line();
  }
}

TEST(HostileImages, AGifFirstFrameKeepsItsPlaceUnlessItsScreenIsFarLarger) {
  // Encoders may place the first frame inside a larger screen (ImageMagick's optimised
  // animations do); it keeps its place on a transparent canvas of the screen's size.
  auto img = Image::from_file_with_format(gif_framed(300, 100, 100, 100), std::nullopt);
  ASSERT_TRUE(img) << img.error().one_line();
  ASSERT_EQ(img->width, 300);
  auto px = [&](unsigned x, unsigned y) {
    const std::uint8_t* p = &img->bytes[(std::size_t{y} * 300 + x) * 4];
    return std::vector<std::uint8_t>(p, p + 4);
  };
  EXPECT_EQ(px(99, 150), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(px(100, 100), (std::vector<std::uint8_t>{10, 200, 30, 255}));
  EXPECT_EQ(px(199, 199), (std::vector<std::uint8_t>{10, 200, 30, 255}));
  EXPECT_EQ(px(200, 150), (std::vector<std::uint8_t>{0, 0, 0, 0}));

  // A frame of less than 1/64 of a large screen (a picture trimmed without resetting its
  // page) is the picture: its own pixels, without the empty screen around them.
  auto trimmed = Image::from_file_with_format(gif_framed(2000, 21, 400, 400), std::nullopt);
  ASSERT_TRUE(trimmed) << trimmed.error().one_line();
  ASSERT_EQ(trimmed->width, 21);
  ASSERT_EQ(trimmed->height, 21);
  EXPECT_EQ(std::vector<std::uint8_t>(trimmed->bytes.begin(), trimmed->bytes.begin() + 4),
            (std::vector<std::uint8_t>{10, 200, 30, 255}));
}
