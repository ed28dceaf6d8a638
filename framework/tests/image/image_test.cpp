/*
 * Drives the image decoders, the size check and the exporters, and compares the results with exact
 * bytes. Most decode tests build a file in memory with an encoder from the fixtures, hand it to
 * Image::from_file_with_format, and compare the RGBA result with the pattern or table row the file
 * was made from. One table of formats feeds the round-trip, truncation and size-check tests, so a
 * row added there is put through those three. Damaged input is made by shortening or patching a
 * good file, or by spelling out its bytes. The export test goes through a temporary folder and
 * reads its files back with the same decoder.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <array>
#include <filesystem>
#include <fstream>

#include "framework/image.h"
#include "support/panic.h"
#include "support/testing/temp_dir.h"
#include "image_fixtures.h"
#include "image/decoders.h"

using framework::Image;
using framework::ImageFormat;
using support::ErrorKind;

namespace {

// One encoder and the format its output is decoded as. The name labels failures, since the tests
// loop over the table inside a single TEST.
struct Case {
  const char* name;
  ImageFormat format;
  // A plain function pointer does not carry default arguments, so encoders that take more than
  // these three parameters go in through the small wrappers below.
  fixtures::Bytes (*encode)(const fixtures::Bytes&, unsigned, unsigned);
  // Largest allowed difference for a single channel byte; 0 demands an exact round trip.
  int tolerance;
};

// Uses the default quality of 100 and a single baseline scan.
fixtures::Bytes jpeg(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_jpeg(p, w, h);
}
fixtures::Bytes gif(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_gif(p, w, h);
}
fixtures::Bytes bmp24(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_bmp24(p, w, h);
}
fixtures::Bytes bmp24_top(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_bmp24(p, w, h, true);
}
fixtures::Bytes tga_raw(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_tga(p, w, h, false, false);
}
// Combines run-length packets with top-down rows, while tga_raw covers uncompressed bottom-up
// rows; between them both settings of each flag are decoded.
fixtures::Bytes tga_rle_top(const fixtures::Bytes& p, unsigned w, unsigned h) {
  return fixtures::encode_tga(p, w, h, true, true);
}

// JPEG alone gets a tolerance, because it is lossy; the other rows must come back byte for byte.
const Case kCases[] = {
    {"png", ImageFormat::Png, fixtures::encode_png, 0},
    {"jpeg", ImageFormat::Jpeg, jpeg, 48},
    {"gif", ImageFormat::Gif, gif, 0},
    {"webp", ImageFormat::WebP, fixtures::encode_webp_lossless, 0},
    {"bmp24", ImageFormat::Bmp, bmp24, 0},
    {"bmp24_top_down", ImageFormat::Bmp, bmp24_top, 0},
    {"bmp32_bitfields", ImageFormat::Bmp, fixtures::encode_bmp32_bitfields, 0},
    {"tga", ImageFormat::Tga, tga_raw, 0},
    {"tga_rle_top_down", ImageFormat::Tga, tga_rle_top, 0},
};

// The size is asserted first so that the loop cannot index past the decoded bytes. A failed ASSERT
// leaves only this helper, at the first wrong byte, and the calling test goes on.
void expect_pixels_near(const Image& img, const fixtures::Bytes& want, int tol, const char* what) {
  ASSERT_EQ(img.bytes.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_LE(std::abs(int(img.bytes[i]) - int(want[i])), tol) << what << " byte " << i;
}

}  // namespace

TEST(ImageDecode, EveryFormatDecodesToTheSameRgbaRowsFromTheTop) {
  // 5 x 3 is odd on purpose: BMP rows are padded, JPEG blocks are partial.
  const unsigned w = 5, h = 3;
  // At this size a 24-bit BMP row has 5 * 3 = 15 bytes of pixels and one of padding, and the whole
  // picture is smaller than one 8 x 8 JPEG block.
  fixtures::Bytes pattern = fixtures::pattern_rgba(w, h);
  for (const Case& c : kCases) {
    fixtures::Bytes file = c.encode(pattern, w, h);
    auto img = Image::from_file_with_format(file, c.format);
    ASSERT_TRUE(img) << c.name << ": " << img.error().one_line();
    EXPECT_EQ(img->width, w) << c.name;
    EXPECT_EQ(img->height, h) << c.name;
    expect_pixels_near(*img, pattern, c.tolerance, c.name);
    // TGA has no signature at its start to recognise it by, so it is decoded only with its format
    // named.
    if (c.format != ImageFormat::Tga) {
      auto sniffed = Image::from_file_with_format(file, std::nullopt);
      ASSERT_TRUE(sniffed) << c.name;
      // Exact even for JPEG, since both pictures come from decoding the same file.
      EXPECT_EQ(sniffed->bytes, img->bytes) << c.name;
    }
  }
}

TEST(ImageDecode, GifTransparencyAndFirstFrameCanvas) {
  fixtures::Bytes pattern = fixtures::pattern_rgba(4, 2);
  pattern[3] = 0;  // first pixel transparent
  // The colour is cleared along with the alpha because the comparison below is exact and a
  // transparent pixel is expected as four zero bytes.
  pattern[0] = pattern[1] = pattern[2] = 0;
  auto img = Image::from_file_with_format(fixtures::encode_gif(pattern, 4, 2, true), std::nullopt);
  ASSERT_TRUE(img) << img.error().one_line();
  EXPECT_EQ(img->bytes, pattern);
}

TEST(ImageDecode, TruncatedOrGarbageInputIsAnErrorNeverAPanic) {
  fixtures::Bytes pattern = fixtures::pattern_rgba(6, 4);
  for (const Case& c : kCases) {
    fixtures::Bytes file = c.encode(pattern, 6, 4);
    // Nothing at all, 8 bytes (for PNG just its signature), half the file, and all but the last
    // byte.
    for (std::size_t keep : {std::size_t{0}, std::size_t{8}, file.size() / 2, file.size() - 1}) {
      fixtures::Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
      auto img = Image::from_file_with_format(cut, c.format);
      // A GIF cut after its first frame still holds that frame whole; no cut may crash or
      // yield a picture of another size, and a cut into the pixel data is an error (the
      // hostile table shows each kind).
      if (img) {
        EXPECT_EQ(img->bytes.size(), std::size_t{img->width} * img->height * 4) << c.name;
      } else {
        EXPECT_FALSE(img.error().message().empty()) << c.name;
      }
    }
  }
  // Matches no known signature, so with no format named the answer is Unsupported rather than a
  // complaint about broken data.
  fixtures::Bytes noise(64, 0x5A);
  auto none = Image::from_file_with_format(noise, std::nullopt);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), ErrorKind::Unsupported);
}

// The caller's size check sees the picture's own size once the header is read, and its
// refusal comes before any pixel is decoded: a file missing its last byte is refused by it
// rather than found truncated.
TEST(ImageDecode, ACallersSizeCheckComesBeforeThePixels) {
  const unsigned w = 5, h = 3;
  const fixtures::Bytes pattern = fixtures::pattern_rgba(w, h);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fixtures::Bytes file = c.encode(pattern, w, h);
    for (const bool whole : {true, false}) {
      const fixtures::Bytes data(file.begin(), whole ? file.end() : file.end() - 1);
      std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
      // Records the size on each call, so the comparison with one {5, 3} entry below also proves
      // that the check runs exactly once. The error it returns must reach the caller with its
      // message and kind unchanged.
      auto refused = Image::from_file_with_format(data, c.format, [&](std::uint32_t sw, std::uint32_t sh) {
        seen.emplace_back(sw, sh);
        return support::Result<void>(support::fail("refused", ErrorKind::TooLarge));
      });
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().message(), "refused");
      EXPECT_EQ(refused.error().kind(), ErrorKind::TooLarge);
      EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{w, h}}));
    }
    // A check that agrees must leave the decoded pixels as they would be without one.
    auto admitted = Image::from_file_with_format(
        file, c.format, [](std::uint32_t, std::uint32_t) { return support::Result<void>(); });
    ASSERT_TRUE(admitted) << admitted.error().one_line();
    expect_pixels_near(*admitted, pattern, c.tolerance, c.name);
  }
}

TEST(ImageDecode, RawFormatsCutShortAreRefused) {
  fixtures::Bytes pattern = fixtures::pattern_rgba(6, 4);
  // Each tuple is taken by value because elements of an initializer list are const and the loop
  // shortens its file. A BMP row of 6 pixels is 18 bytes padded to 20, so the byte cut there is
  // mere padding, and the file is still refused.
  for (auto [name, fmt, file] :
       {std::tuple{"bmp", ImageFormat::Bmp, fixtures::encode_bmp24(pattern, 6, 4)},
        std::tuple{"tga", ImageFormat::Tga, fixtures::encode_tga(pattern, 6, 4, false, false)},
        std::tuple{"tga rle", ImageFormat::Tga, fixtures::encode_tga(pattern, 6, 4, true, false)}}) {
    file.resize(file.size() - 1);
    auto img = Image::from_file_with_format(file, fmt);
    ASSERT_FALSE(img) << name;
    EXPECT_EQ(img.error().kind(), ErrorKind::InvalidData) << name;
  }
}

namespace {
// Overwrites four existing bytes, highest first: 20000 is 0x4E20 and becomes 00 00 4E 20. The
// buffer must already reach past at + 3.
void patch32be(fixtures::Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Low byte first: 4097 is 0x1001 and becomes 01 10.
void patch16le(fixtures::Bytes& b, std::size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
}  // namespace

TEST(ImageDecode, OversizedHeadersAreRefusedBeforeDecoding) {
  fixtures::Bytes pattern = fixtures::pattern_rgba(2, 2);

  fixtures::Bytes png = fixtures::encode_png(pattern, 2, 2);
  // The width sits at 16, after the 8-byte signature and the chunk's 4-byte length and 4-byte
  // type.
  patch32be(png, 16, 20000);  // IHDR width, then a valid CRC so libpng reaches the size
  // The CRC covers the type and the 13 data bytes, 17 bytes from offset 12, and is stored right
  // behind them at 29.
  patch32be(png, 29, static_cast<std::uint32_t>(crc32(0, &png[12], 17)));

  fixtures::Bytes bmp = fixtures::encode_bmp24(pattern, 2, 2);
  // The width field follows the 14-byte file header and the 4-byte size of the info header; its
  // two upper bytes stay 0.
  bmp[18] = 0x01;  // width 16385 (little-endian 0x4001)
  bmp[19] = 0x40;

  fixtures::Bytes tga = fixtures::encode_tga(pattern, 2, 2, false, false);
  // 16384 * 4097 is 67125248, which is 16384 pixels over 2^26.
  patch16le(tga, 12, 16384);
  patch16le(tga, 14, 4097);  // each side allowed, but more than 2^26 pixels

  fixtures::Bytes gif = fixtures::encode_gif(pattern, 2, 2);
  // Widens only the logical screen, whose width follows the 6-byte signature; the frame inside
  // stays 2 x 2.
  patch16le(gif, 6, 30000);

  for (auto [name, fmt, file] :
       {std::tuple{"png", ImageFormat::Png, png}, std::tuple{"bmp", ImageFormat::Bmp, bmp},
        std::tuple{"tga", ImageFormat::Tga, tga}, std::tuple{"gif", ImageFormat::Gif, gif}}) {
    auto img = Image::from_file_with_format(file, fmt);
    ASSERT_FALSE(img) << name;
    // The files still hold only the data of a 2 x 2 picture, so TooLarge instead of a truncation
    // error shows that the size is judged before the pixels are read.
    EXPECT_EQ(img.error().kind(), ErrorKind::TooLarge) << name << ": " << img.error().one_line();
  }
}

TEST(ImageDecode, SizeLimits) {
  using framework::detail::check_image_size;
  EXPECT_TRUE(check_image_size(16384, 4096));  // exactly 2^26 pixels
  EXPECT_TRUE(check_image_size(1, 16384));
  // This one breaks the side limit alone and the next one the pixel limit alone, so neither check
  // can hide the loss of the other.
  EXPECT_EQ(check_image_size(16385, 1).error().kind(), ErrorKind::TooLarge);
  EXPECT_EQ(check_image_size(16384, 4097).error().kind(), ErrorKind::TooLarge);
  EXPECT_FALSE(check_image_size(0, 10));
}

TEST(ImageOps, SubImageUpdateAndColourBytes) {
  // Channels are clamped to 0..1, scaled by 255 and truncated: 0.999 gives 254.7 and so 254, 2.0
  // gives 255 and -1.0 gives 0.
  Image img = Image::gen_image_color(4, 3, {1.0f, 0.999f, 2.0f, -1.0f});
  EXPECT_EQ(img.bytes.size(), 48u);
  EXPECT_EQ((std::vector<std::uint8_t>(img.bytes.begin(), img.bytes.begin() + 4)),
            (std::vector<std::uint8_t>{255, 254, 255, 0}));

  std::vector<framework::Color> colors(12, framework::Color{0, 0, 0, 1});
  colors[1 * 4 + 2] = {1, 0.5f, 0.25f, 1};  // row 1, column 2
  img.update(colors);
  Image sub = img.sub_image({2.7f, 1.2f, 2.9f, 1.0f});  // truncated to (2, 1, 2, 1)
  ASSERT_EQ(sub.width, 2);
  ASSERT_EQ(sub.height, 1);
  // The first pixel of the cut is the one set above: 0.5 * 255 = 127.5 becomes 127 and 0.25 * 255
  // = 63.75 becomes 63.
  EXPECT_EQ((std::vector<std::uint8_t>(sub.bytes.begin(), sub.bytes.begin() + 4)),
            (std::vector<std::uint8_t>{255, 127, 63, 255}));

  // Columns 3 and 4 are asked of a picture whose last column is 3.
  EXPECT_THROW(img.sub_image({3, 0, 2, 1}), support::Panic);
  // One colour short of the 4 * 3 pixels.
  std::vector<framework::Color> wrong(11);
  try {
    img.update(wrong);
    // Reached only if update returns; the expected panic jumps past it to the handler.
    FAIL();
  } catch (const support::Panic& p) {
    EXPECT_EQ(p.payload(), "assertion failed: self.width as usize * self.height as usize == colors.len()");
  }
}

TEST(ImageOps, ExportWritesBottomRowFirstInTheFormatOfTheExtension) {
  // Red over blue, in blocks large enough for JPEG's chroma subsampling to keep each colour.
  Image img;
  img.width = 16;
  img.height = 32;
  img.bytes.resize(std::size_t{img.width} * img.height * 4);
  for (std::size_t p = 0; p < std::size_t{img.width} * img.height; ++p) {
    // The first 256 of the 512 pixels are red, a 16 x 16 half, which is one whole JPEG unit even
    // with chroma halved both ways.
    const bool top = p < std::size_t{img.width} * img.height / 2;
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(top ? 255 : 0), 0,
                                static_cast<std::uint8_t>(top ? 0 : 255), 128};
    std::copy(px, px + 4, img.bytes.begin() + static_cast<std::ptrdiff_t>(p * 4));
  }
  const support::testing::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  struct Case {
    const char* name;
    ImageFormat format;
    int tolerance;       // lossy formats may move a channel a little
    std::uint8_t alpha;  // what the file keeps of the alpha of 128
  };
  // The upper-case name shows that the extension's case does not matter. JPEG stores no alpha and
  // so reads back as 255.
  const Case cases[] = {
      {"out.png", ImageFormat::Png, 0, 128},   {"out.PNG", ImageFormat::Png, 0, 128},
      {"out.jpg", ImageFormat::Jpeg, 8, 255},  {"out.jpeg", ImageFormat::Jpeg, 8, 255},
      {"out.webp", ImageFormat::WebP, 0, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = (dir / c.name).string();
    ASSERT_TRUE(img.export_png(path));
    std::ifstream in(path, std::ios::binary);
    fixtures::Bytes file((std::istreambuf_iterator<char>(in)), {});
    // Looks at the written bytes, so a file in the wrong format under the right name would fail
    // here.
    EXPECT_EQ(framework::sniff_image_format(file), c.format);
    auto back = Image::from_file_with_format(file, std::nullopt);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, img.width);
    ASSERT_EQ(back->height, img.height);
    auto near = [&](std::size_t at, std::array<int, 4> want) {
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(back->bytes[at * 4 + k], want[k], c.tolerance) << "pixel " << at;
    };
    near(0, {0, 0, 255, c.alpha});                                        // the file's top row: blue
    near(std::size_t{img.width} * img.height - 1, {255, 0, 0, c.alpha});  // its bottom row: red
  }

  // BMP can be decoded but not exported, and the refusal must not leave a file behind.
  auto unknown = img.export_png((dir / "out.bmp").string());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind(), ErrorKind::Unsupported);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
  // The only dot is in the folder's name, which must not count as an extension. That folder does
  // not exist either, so Unsupported instead of Io shows that the extension is judged before the
  // file is opened.
  auto none = img.export_png((dir.string() + "/no.extension/out"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), ErrorKind::Unsupported);

  for (const char* name : {"x.png", "x.jpg", "x.webp"}) {
    auto failed = img.export_png((dir / "missing-dir" / name).string());
    ASSERT_FALSE(failed) << name;
    EXPECT_EQ(failed.error().kind(), ErrorKind::Io) << name;
  }
}

TEST(ImageDecode, TgaColourMapOfATrueColourPictureIsSkipped) {
  // Found by fuzzing: a colour map with 0-bit entries in front of a run-length true-colour
  // picture was decoded as if its entries had 32 bits.
  fixtures::Bytes file = {0, 1, 10, 0, 0, 28, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0, 0xff, 0xff, 0xff, 0xff};
  // With the 28 map entries taking no bytes, the data starts at the first 0xff: a run packet whose
  // 32-bit colour needs four bytes where three are left.
  auto img = Image::from_file_with_format(file, ImageFormat::Tga);
  ASSERT_FALSE(img);
  EXPECT_EQ(img.error().kind(), ErrorKind::InvalidData);

  // The same header with a valid map and pixels decodes; the map is ignored.
  fixtures::Bytes ok = {0, 1, 2, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 9, 9, 9,  // the map entry
                        3, 2, 1};                                                            // one BGR pixel
  auto px = Image::from_file_with_format(ok, ImageFormat::Tga);
  ASSERT_TRUE(px) << px.error().one_line();
  // Reading the map entry as the pixel would give 9, 9, 9 instead.
  EXPECT_EQ(px->bytes, (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

TEST(ImageDecode, PngSamplesKeepTheirValuesAtEveryDepthAndColourType) {
  // 16-bit samples are only rescaled, v * 255 / 65535 rounded: 64250 is 250 and 47031 is
  // 183 (not 253 and 219, as a gamma step would make them), 1000 is 4 (not 3, as
  // dropping the low byte would make it).
  using fixtures::PngSpec;
  // The braces in the table fill PngSpec in its declared order: width, height, depth, colour type,
  // interlaced, samples, palette, tRNS.
  struct Row {
    const char* name;
    PngSpec spec;
    std::vector<std::uint8_t> want;
  };
  std::vector<unsigned> ramp;
  std::vector<std::uint8_t> ramp_rgba;
  // Nine RGBA pixels with distinct samples up to 35 * 7 = 245, so a pixel put in the wrong place
  // by de-interlacing shows. At 3 x 3 two of the seven interlace passes are empty.
  for (unsigned i = 0; i < 9 * 4; ++i) {
    ramp.push_back(i * 7);
    ramp_rgba.push_back(static_cast<std::uint8_t>(i * 7));
  }
  // A tRNS colour match sets alpha to 0 but keeps the colour, so 1000, 2000, 3000 becomes 4, 8,
  // 12, 0. Palette entries beyond the tRNS values are opaque. Samples of fewer than 8 bits are
  // stretched to the full range: a 4-bit 5 becomes 5 * 255 / 15 = 85.
  const Row rows[] = {
      {"grey 16",
       {2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {64250, 1000}, {}, {}},
       {250, 250, 250, 255, 4, 4, 4, 255}},
      {"grey+alpha 16",
       {2, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, {47031, 32768, 0, 65535}, {}, {}},
       {183, 183, 183, 128, 0, 0, 0, 255}},
      {"rgb 16",
       {2, 1, 16, PNG_COLOR_TYPE_RGB, false, {65535, 0, 32768, 1000, 64250, 47031}, {}, {}},
       {255, 0, 128, 255, 4, 250, 183, 255}},
      {"rgba 16",
       {2, 1, 16, PNG_COLOR_TYPE_RGBA, false, {1000, 2000, 3000, 4000, 65535, 65535, 65535, 0}, {}, {}},
       {4, 8, 12, 16, 255, 255, 255, 0}},
      {"rgb 16 with tRNS",
       {2, 1, 16, PNG_COLOR_TYPE_RGB, false, {1000, 2000, 3000, 64250, 64250, 64250}, {}, {1000, 2000, 3000}},
       {4, 8, 12, 0, 250, 250, 250, 255}},
      {"grey 16 with tRNS",
       {2, 1, 16, PNG_COLOR_TYPE_GRAY, false, {64250, 47031}, {}, {64250}},
       {250, 250, 250, 0, 183, 183, 183, 255}},
      {"rgb 16 interlaced",
       {1, 2, 16, PNG_COLOR_TYPE_RGB, true, {64250, 47031, 1000, 0, 32768, 65535}, {}, {}},
       {250, 183, 4, 255, 0, 128, 255, 255}},
      {"rgb 8",
       {2, 1, 8, PNG_COLOR_TYPE_RGB, false, {10, 20, 30, 200, 100, 50}, {}, {}},
       {10, 20, 30, 255, 200, 100, 50, 255}},
      {"grey 4",
       {2, 1, 4, PNG_COLOR_TYPE_GRAY, false, {15, 5}, {}, {}},
       {255, 255, 255, 255, 85, 85, 85, 255}},
      {"palette 8 with tRNS",
       {2, 1, 8, PNG_COLOR_TYPE_PALETTE, false, {0, 1}, {1, 2, 3, 250, 251, 252}, {128}},
       {1, 2, 3, 128, 250, 251, 252, 255}},
      {"palette 2",
       {2, 1, 2, PNG_COLOR_TYPE_PALETTE, false, {1, 0}, {1, 2, 3, 250, 251, 252}, {}},
       {250, 251, 252, 255, 1, 2, 3, 255}},
      {"rgba 8 interlaced", {3, 3, 8, PNG_COLOR_TYPE_RGBA, true, ramp, {}, {}}, ramp_rgba},
  };
  for (const Row& row : rows) {
    auto img = Image::from_file_with_format(fixtures::write_png(row.spec), std::nullopt);
    ASSERT_TRUE(img) << row.name << ": " << img.error().one_line();
    EXPECT_EQ(img->width, row.spec.width) << row.name;
    EXPECT_EQ(img->height, row.spec.height) << row.name;
    EXPECT_EQ(img->bytes, row.want) << row.name;
  }
}
