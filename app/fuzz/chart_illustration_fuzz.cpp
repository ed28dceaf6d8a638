// Any bytes as a local chart's illustration and as its cached thumbnail: the routine ends
// with a picture 200 pixels high and at most 2048 wide, or with an error.
//
// The first byte's lowest bit asks for the whole picture too; the next two give the length
// of the cached file (big-endian, 0 for none), which the illustration follows.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/kit/illustration.h"
#include "service/paths.h"
#include "engine/fs.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

std::filesystem::path root_dir;
tarvo::DataRoot* root = nullptr;

// A chart source holding an info.yml and the illustration.
class Source final : public engine::fs::FileSystem {
 public:
  explicit Source(std::shared_ptr<const std::vector<std::uint8_t>> picture) : picture_(std::move(picture)) {}
  asio::awaitable<engine::fs::Result<engine::fs::Bytes>> load_file(std::string path) override {
    if (path == "info.yml") {
      const std::string_view info = "name: Fuzz\nchart: chart.json\nillustration: bg.png\n";
      co_return engine::fs::Bytes(info.begin(), info.end());
    }
    if (path == "bg.png") co_return *picture_;
    co_return support::fail("not found", support::ErrorKind::NotFound);
  }
  asio::awaitable<engine::fs::Result<bool>> exists(std::string path) override {
    co_return path == "info.yml" || path == "bg.png";
  }
  engine::fs::Result<std::vector<std::string>> list_root() override {
    return std::vector<std::string>{"info.yml", "bg.png"};
  }
  std::unique_ptr<engine::fs::FileSystem> clone_box() const override {
    return std::make_unique<Source>(picture_);
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> picture_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const support::testing::TempDir scratch;
  root_dir = scratch.path();
  root = new tarvo::DataRoot();
  root->set(root_dir.string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static support::Runtime runtime(support::Runtime::Options{.workers = 1, .max_blocking_threads = 1});
  if (size < 3) return 0;
  const bool full = data[0] & 1;
  const std::size_t split = std::min<std::size_t>(size - 3, std::size_t{data[1]} << 8 | data[2]);
  const std::span<const std::uint8_t> cached(data + 3, split);
  auto picture = std::make_shared<const std::vector<std::uint8_t>>(data + 3 + split, data + size);

  const std::string cache = *tarvo::page::image_cache_path("custom/fuzz", *root);
  std::filesystem::remove(cache);
  if (!cached.empty()) {
    std::ofstream out(cache, std::ios::binary);
    out.write(reinterpret_cast<const char*>(cached.data()), static_cast<std::streamsize>(cached.size()));
  }
  tarvo::page::LocalChartEnv env;
  env.root = root;
  env.open_chart = [picture](std::string_view) -> support::Result<std::unique_ptr<engine::fs::FileSystem>> {
    return std::make_unique<Source>(picture);
  };

  std::promise<tarvo::page::IllustrationResult> done;
  auto future = done.get_future();
  runtime.spawn([&done, env, full]() -> asio::awaitable<void> {
    auto result = co_await tarvo::page::load_local_chart_images("custom/fuzz", full, env);
    done.set_value(std::move(result));
  });
  auto result = future.get();
  if (result) {
    // A fresh thumbnail keeps to the cap; one read from the cache is whatever decoded there.
    if (cached.empty() && (result->primary.height != 200 || result->primary.width > 2048)) std::abort();
    if (full && !result->full) std::abort();
  }
  return 0;
}
