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

TEST_F(ElementsTest, ThePagesPicturesTogetherStopAtSixtyFourMebibytes) {
  const std::string picture = padded_png(png_bytes(h.root_dir, 4, 4, {1, 0, 0, 1}), 15 * kMiB);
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
  EXPECT_EQ(warning_field("failed to load image", "err"), "page images too large");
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
