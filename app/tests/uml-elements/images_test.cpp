// Where a page may load pictures from, how much it may load, and how many images and
// collections start work at all.

#include <zlib.h>

#include <atomic>

#include "fixture.h"

namespace umltest {
namespace {

// `png` grown to `size` bytes by a private ancillary chunk before its end, which decoders
// skip: a picture of that many bytes that still decodes.
std::string padded_png(const std::string& png, std::size_t size) {
  const std::size_t iend = png.size() - 12;
  const std::size_t pad = size - png.size() - 12;
  std::string chunk;
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<char>((pad >> shift) & 0xff));
  std::string body = "prVt" + std::string(pad, 'x');
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  chunk += body;
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<char>((crc >> shift) & 0xff));
  return png.substr(0, iend) + chunk + png.substr(iend);
}

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A black 1-bit grey PNG of w x h: a few kilobytes that decode to w * h * 4 bytes of RGBA.
std::string declared_png(std::uint32_t w, std::uint32_t h) {
  auto be32 = [](std::string& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((v >> shift) & 0xff));
  };
  auto chunk = [&](std::string& out, const std::string& type, const std::string& body) {
    be32(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = type + body;
    out += typed;
    be32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  };
  std::string ihdr;
  be32(ihdr, w);
  be32(ihdr, h);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, no interlace
  const std::string rows(std::size_t{h} * (1 + (w + 7) / 8), '\0');
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
  packed.resize(packed_size);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  return png;
}

TEST_F(ElementsTest, ImagesLoadOnlyOverHttpsOrFromTheServiceHosts) {
  const std::string o = api.origin();
  struct Row {
    std::string url;
    bool allowed;
  };
  const Row rows[] = {
      {"https://pictures.example/a.png", true},
      {o + "/img/a.png", true},
      {o + "/fa/a.png", true},
      {o + "/fb/files/a.png", true},
      {o + "/tarvo-api/files/a.png", true},
      {o + "/tarvo-apix/a.png", false},
      {o + "/other/a.png", false},
      {"http://pictures.example/a.png", false},
      {"file:///etc/hosts", false},
      {"ftp://pictures.example/a.png", false},
      {"https:///a.png", false},
      {"", false},
  };
  for (const Row& row : rows) EXPECT_EQ(image_url_allowed(row.url), row.allowed) << row.url;

  Uml doc = parse(fmt::format("img(id: a, url: \"{}/other/a.png\", r: [0, 0, 0.1, 0.1])", o));
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(warnings("failed to load image"), 1u);
  EXPECT_EQ(warning_field("failed to load image", "err"), "unsupported image url");
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(ElementsTest, APictureOverSixteenMebibytesFailsAndOneBelowDraws) {
  const std::string png = png_bytes(h.root_dir, 4, 4, {1, 0, 0, 1});
  const std::string big = serve_image("big.png", padded_png(png, 17 * kMiB));
  const std::string fits = serve_image("fits.png", padded_png(png, 15 * kMiB));
  Uml doc = parse(fmt::format(
      "img(url: \"{}\", r: [0, 0, 0.1, 0.1])\nimg(url: \"{}\", r: [0.2, 0, 0.1, 0.1])", big, fits));
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  auto drawn = calls();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FLOAT_EQ(drawn[0].vertices[0].position[0], 0.2f);
  EXPECT_EQ(warnings("failed to load image"), 1u);
  EXPECT_EQ(warning_field("failed to load image", "err"), "image too large");
}

// A picture is held to 16 MiB by the size it decodes to, read from its header: a small
// file that declares 16384 x 4096 pixels (256 MiB of RGBA) is refused before a pixel is
// decoded, while one that decodes to exactly 16 MiB draws.
TEST_F(ElementsTest, APictureDecodingToOverSixteenMebibytesIsRefused) {
  struct Row {
    std::uint32_t w, h;
    const char* err;  // nullptr: draws
  };
  const Row rows[] = {
      {16384, 16384, "image of 16384x16384 pixels is larger than allowed"},
      {16384, 4096, "image too large: 16384x4096 pixels decode to 268435456 bytes, more than 16 MiB"},
      {2049, 2048, "image too large: 2049x2048 pixels decode to 16785408 bytes, more than 16 MiB"},
      {2048, 2048, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}x{}", row.w, row.h));
    const std::string png = declared_png(row.w, row.h);
    ASSERT_LT(png.size(), 64u << 10);
    PageSources s = sources();
    s.image = [&png](std::string, std::size_t) -> asio::awaitable<support::Result<ImageBytes>> {
      co_return std::make_shared<const std::string>(png);
    };
    PageElements f(stub_icons(), {}, s);
    h.log.clear();
    Uml doc = parse_with("img(url: \"https://a.example/p.png\", r: [0, 0, 0.1, 0.1])", f);
    wait_for_jobs(doc);
    ASSERT_TRUE(frame(doc));
    if (row.err) {
      EXPECT_EQ(warning_field("failed to load image", "err"), row.err);
      EXPECT_TRUE(calls().empty());
    } else {
      EXPECT_EQ(warnings("failed to load image"), 0u);
      EXPECT_EQ(calls().size(), 1u);
    }
  }
}

// The page's pictures together stop at 64 MiB of decoded pixels: four pictures that decode
// to 15 MiB each draw, the fifth is refused, though each file is only a few kilobytes.
TEST_F(ElementsTest, ThePagesPicturesTogetherStopAtSixtyFourMebibytes) {
  const std::string picture = declared_png(2048, 1920);
  ASSERT_LT(picture.size(), 64u << 10);
  PageSources s = sources();
  s.image = [&picture](std::string, std::size_t) -> asio::awaitable<support::Result<ImageBytes>> {
    co_return std::make_shared<const std::string>(picture);
  };
  PageElements f(stub_icons(), {}, s);
  std::string page;
  for (int i = 0; i < 5; ++i)
    page += fmt::format("img(url: \"https://a.example/{}.png\", r: [{}, 0, 0.1, 0.1])\n", i, i);
  Uml doc = parse_with(page, f);
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  std::size_t textured = 0;
  for (const auto& c : calls()) textured += c.vertices.size() / 4;
  EXPECT_EQ(textured, 4u);
  EXPECT_EQ(warnings("failed to load image"), 1u);
  EXPECT_EQ(warning_field("failed to load image", "err"),
            "page images too large: 2048x1920 pixels would take the page's pictures past 64 MiB");
}

TEST_F(ElementsTest, ImagesAndCollectionsBeyondThePageLimitStartNothing) {
  std::atomic<int> loads{0}, fetches{0};
  PageSources s = sources();
  s.image = [&loads](std::string, std::size_t) -> asio::awaitable<support::Result<ImageBytes>> {
    ++loads;
    co_return support::fail("not here");
  };
  s.collection = [&fetches](std::int32_t) -> asio::awaitable<support::Result<tarvo::client::Collection>> {
    ++fetches;
    co_return support::fail("not here");
  };
  PageElements f(stub_icons(), {}, s);
  std::string page;
  for (std::size_t i = 0; i < kMaxPageImages + 3; ++i)
    page += "img(url: \"https://a.example/p.png\", r: [0, 0, 1, 1])\n";
  for (std::size_t i = 0; i < kMaxPageCollections + 2; ++i) page += "col(cid: 1, r: [0, 0, 1, 1])\n";
  Uml doc = parse_with(page, f);
  wait_for_jobs(doc);
  ASSERT_TRUE(frame(doc));
  EXPECT_EQ(loads.load(), static_cast<int>(kMaxPageImages));
  EXPECT_EQ(fetches.load(), static_cast<int>(kMaxPageCollections));
  EXPECT_EQ(grid.made.size(), kMaxPageCollections);
  EXPECT_EQ(grid.renders.size(), kMaxPageCollections);
  EXPECT_EQ(warnings("images on the page"), 1u);
  EXPECT_EQ(warnings("collections on the page"), 1u);
  EXPECT_EQ(warnings("failed to load image"), kMaxPageImages);
}

}  // namespace
}  // namespace umltest
