// Illustrations: lazy loading, sharing between copies, the fade, the thumbnail cache of
// local charts and collection covers.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/kit/illustration.h"
#include "app/testing/page_harness.h"
#include "service/testing/run.h"
#include "chart_fixture.h"
#include "support/panic.h"

namespace {

using framework::Image;
using pagetest::ReadCounts;
using tarvo::page::Illustration;
using tarvo::testing::PageHarness;

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IllustrationTest : public ::testing::Test {
 protected:
  IllustrationTest()
      : counts(std::make_shared<ReadCounts>()), env(pagetest::counting_env(h.root, h.root_dir, counts)) {}

  // Waits until the routine has a result, then settles at t.
  void settle_when_done(Illustration& ill, float t) {
    ASSERT_TRUE(PageHarness::wait_until([&] { return ill.task->peek()->has_value(); }));
    ill.settle(t);
  }
  std::filesystem::path cache_file(const std::string& key) {
    return support::must(tarvo::page::image_cache_path(key, h.root), "cache path");
  }
  tarvo::page::IllustrationResult run_local(const std::string& path, bool full) {
    return tarvo::testing::run_on(h.runtime, tarvo::page::load_local_chart_images(path, full, env));
  }

  PageHarness h;
  std::shared_ptr<ReadCounts> counts;
  tarvo::page::LocalChartEnv env;
};

TEST_F(IllustrationTest, NothingIsReadBeforeTheFirstSignal) {
  pagetest::make_chart(h.root_dir, "custom/a", 100, 50);
  std::atomic<int> fetches{0};
  auto remote_loader = [&fetches](tarvo::client::RemoteFile) -> asio::awaitable<support::Result<Image>> {
    ++fetches;
    co_return Image::gen_image_color(4, 4, {1, 0, 0, 1});
  };
  Illustration local = Illustration::load("custom/a", tarvo::page::default_illustration(), false, env);
  Illustration remote =
      Illustration::from_url(tarvo::client::RemoteFile{"https://img.example/x.png"}, remote_loader);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  local.settle(1);
  remote.settle(1);
  EXPECT_EQ(counts->total(), 0);
  EXPECT_EQ(fetches.load(), 0);
  EXPECT_FALSE(local.loaded());
  EXPECT_FLOAT_EQ(local.alpha(1), 0.0f);

  remote.notify();
  remote.notify();  // a second signal changes nothing
  settle_when_done(remote, 2);
  EXPECT_EQ(fetches.load(), 1);
  EXPECT_EQ(remote.texture.width(), 4);
}

TEST_F(IllustrationTest, CopiesShareOneLoad) {
  pagetest::make_chart(h.root_dir, "custom/a", 100, 50);
  Illustration first = Illustration::load("custom/a", tarvo::page::default_illustration(), false, env);
  Illustration second = first;
  second.notify();
  settle_when_done(first, 3);
  EXPECT_TRUE(first.loaded());
  EXPECT_FALSE(second.loaded());
  second.settle(4);
  EXPECT_TRUE(second.loaded());
  EXPECT_EQ(second.texture.id(), first.texture.id());
  EXPECT_FLOAT_EQ(second.loaded_at, 4);
  // Without full, both textures are the one thumbnail.
  EXPECT_EQ(first.texture.id(), first.full_texture.id());
  EXPECT_EQ(first.texture.height(), 200);
  EXPECT_EQ(counts->of("bg.png"), 1);
}

TEST_F(IllustrationTest, FullLoadKeepsTheWholePicture) {
  pagetest::make_chart(h.root_dir, "custom/a", 640, 320);
  Illustration ill = Illustration::load("custom/a", tarvo::page::default_illustration(), true, env);
  ill.notify();
  settle_when_done(ill, 1);
  EXPECT_EQ(ill.texture.width(), 400);
  EXPECT_EQ(ill.full_texture.width(), 640);
  EXPECT_NE(ill.texture.id(), ill.full_texture.id());
}

TEST_F(IllustrationTest, FadesInOverFourTenthsUnlessMotionIsReduced) {
  Illustration ill = Illustration::from_texture(tarvo::page::default_illustration());
  EXPECT_FLOAT_EQ(ill.alpha(5), 0.0f);
  ill.settle(5);
  EXPECT_FLOAT_EQ(ill.alpha(5), 0.0f);
  EXPECT_NEAR(ill.alpha(5.2f), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(ill.alpha(6), 1.0f);
  ui::REDUCED_MOTION = true;
  EXPECT_FLOAT_EQ(ill.alpha(5), 1.0f);
  ui::REDUCED_MOTION = false;
}

TEST_F(IllustrationTest, AFailedLoadKeepsThePlaceholderAndFadesIn) {
  Illustration ill = Illustration::load("custom/missing", tarvo::page::default_illustration(), false, env);
  const auto placeholder = ill.texture.id();
  ill.notify();
  settle_when_done(ill, 2);
  EXPECT_TRUE(ill.loaded());
  EXPECT_EQ(ill.texture.id(), placeholder);
  EXPECT_FALSE(ill.task);
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "failed to load illustration"));
}

TEST_F(IllustrationTest, ThumbnailSizes) {
  struct Case {
    std::uint32_t w, h, width;
  };
  const std::vector<Case> cases = {
      {1000, 600, 334},
      {1920, 1080, 356},
      {600, 1000, 121},
      {200, 200, 200},
      // Outside pictures cannot ask for an unbounded buffer.
      {16384, 1, 2048},
      {16384, 200, 2048},
      {2048 * 10, 1000, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const auto [w, hh] = tarvo::page::thumbnail_size(c.w, c.h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(hh, 200u);
  }
}

TEST_F(IllustrationTest, WidePicturesAreCutToTheirCentre) {
  // Red on the outer quarters, green in the middle half: the 2048:200 centre is green.
  Image wide = Image::gen_image_color(8192, 100, {1, 0, 0, 1});
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 2048; x < 6144; ++x) {
      std::uint8_t* px = &wide.bytes[(std::size_t{y} * 8192 + x) * 4];
      px[0] = 0;
      px[1] = 255;
    }
  const Image thumb = tarvo::page::make_thumbnail(wide);
  EXPECT_EQ(thumb.width, 2048);
  EXPECT_EQ(thumb.height, 200);
  for (std::uint32_t x : {0u, 1024u, 2047u}) {
    const std::uint8_t* px = &thumb.bytes[(std::size_t{100} * 2048 + x) * 4];
    EXPECT_EQ(px[0], 0) << x;
    EXPECT_EQ(px[1], 255) << x;
  }
  // Area averaging: a two-colour picture halved keeps the mean.
  Image stripes = Image::gen_image_color(400, 400, {0, 0, 0, 1});
  for (std::size_t i = 0; i < stripes.bytes.size(); i += 8) stripes.bytes[i] = 200;
  const Image half = tarvo::page::make_thumbnail(stripes);
  EXPECT_EQ(half.width, 200);
  EXPECT_NEAR(half.bytes[0], 100, 1);
}

TEST_F(IllustrationTest, FirstRunWritesTheCacheAndTheSecondReadsIt) {
  pagetest::make_chart(h.root_dir, "custom/My Chart", 1000, 600);
  const auto cache = cache_file("custom/My Chart");
  EXPECT_EQ(cache.filename(), "custom_My Chart");
  EXPECT_EQ(cache.parent_path(), h.root_dir / "cache/image");

  auto first = run_local("custom/My Chart", false);
  ASSERT_TRUE(first.has_value()) << first.error().one_line();
  EXPECT_EQ(first->primary.width, 334);
  EXPECT_EQ(first->primary.height, 200);
  EXPECT_FALSE(first->full);
  const auto bytes = read_bytes(cache);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(framework::sniff_image_format(bytes), framework::ImageFormat::Jpeg);
  const auto written = support::must(Image::from_file_with_format(bytes, std::nullopt), "cache decodes");
  EXPECT_EQ(written.width, 334);
  EXPECT_EQ(written.height, 200);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.parent_path()), {}), 1);
  EXPECT_EQ(counts->of("bg.png"), 1);

  auto second = run_local("custom/My Chart", false);
  ASSERT_TRUE(second.has_value()) << second.error().one_line();
  EXPECT_EQ(second->primary.width, 334);
  EXPECT_EQ(counts->of("bg.png"), 1);  // the cache, not the illustration

  auto full = run_local("custom/My Chart", true);
  ASSERT_TRUE(full.has_value()) << full.error().one_line();
  ASSERT_TRUE(full->full);
  EXPECT_EQ(full->full->width, 1000);
}

TEST_F(IllustrationTest, BrokenCacheIsMadeAgainOnce) {
  pagetest::make_chart(h.root_dir, "custom/b", 300, 100);
  const auto cache = cache_file("custom/b");
  pagetest::write_file(cache, "not a picture");
  auto result = run_local("custom/b", false);
  ASSERT_TRUE(result.has_value()) << result.error().one_line();
  EXPECT_EQ(result->primary.width, 600);
  EXPECT_TRUE(h.log.contains(tarvo_log::Level::Warn, "does not decode"));
  EXPECT_EQ(framework::sniff_image_format(read_bytes(cache)), framework::ImageFormat::Jpeg);
  EXPECT_EQ(counts->of("bg.png"), 1);

  // A broken illustration behind a broken cache ends the routine, without looping.
  pagetest::write_file(cache, "still not a picture");
  pagetest::write_file(h.root_dir / "data/charts/custom/b/bg.png", "nor this");
  EXPECT_FALSE(run_local("custom/b", false).has_value());
  EXPECT_EQ(counts->of("bg.png"), 2);
}

TEST_F(IllustrationTest, CacheKeysThatNameNoFileAreRefused) {
  const std::vector<std::string> bad = {"", ".", "..", std::string("a\0b", 3)};
  for (const auto& key : bad) {
    auto path = tarvo::page::image_cache_path(key, h.root);
    ASSERT_FALSE(path.has_value()) << key;
    EXPECT_EQ(path.error().message(), "invalid image cache key");
  }
  EXPECT_EQ(cache_file("download/123").filename(), "download_123");
  EXPECT_EQ(cache_file("/").filename(), "_");
}

TEST_F(IllustrationTest, CollectionCovers) {
  std::atomic<int> fetches{0};
  auto remote_loader = [&fetches](tarvo::client::RemoteFile) -> asio::awaitable<support::Result<Image>> {
    ++fetches;
    co_return Image::gen_image_color(8, 8, {1, 1, 1, 1});
  };
  auto no_folder = [](const tarvo::data::ChartRef&) -> support::Result<std::optional<std::string>> {
    return std::optional<std::string>();
  };

  tarvo::data::LocalCollection unset;
  unset.charts.push_back(tarvo::data::ChartRef{"download/5", std::nullopt});
  Illustration black = tarvo::page::collection_cover_illustration(unset, no_folder, remote_loader, env);
  EXPECT_FALSE(black.task);
  EXPECT_EQ(black.texture.id(), tarvo::page::default_illustration().id());
  black.settle(7);
  EXPECT_FLOAT_EQ(black.loaded_at, 7);

  tarvo::data::LocalCollection online_first = unset;
  online_first.charts[0].info = tarvo::data::ChartRefChartInfo{{}, "https://img.example/5.png"};
  Illustration remote =
      tarvo::page::collection_cover_illustration(online_first, no_folder, remote_loader, env);
  ASSERT_TRUE(remote.task);
  remote.notify();
  settle_when_done(remote, 1);
  EXPECT_EQ(fetches.load(), 1);

  pagetest::make_chart(h.root_dir, "custom/c", 100, 100);
  tarvo::data::LocalCollection chosen;
  chosen.cover = tarvo::data::CoverChart{"custom/c"};
  Illustration local = tarvo::page::collection_cover_illustration(chosen, no_folder, remote_loader, env);
  local.notify();
  settle_when_done(local, 1);
  EXPECT_EQ(local.texture.height(), 200);
  EXPECT_EQ(counts->of("bg.png"), 1);
}

}  // namespace
