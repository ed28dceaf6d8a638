#pragma once
// Chart folders below a harness's data root, opened through a source that counts the
// reads of each file.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/kit/illustration.h"
#include "engine/fs.h"
#include "framework/image.h"
#include "support/panic.h"

namespace pagetest {

struct ReadCounts {
  std::mutex mutex;
  std::map<std::string, int> reads;
  int of(const std::string& name) {
    std::lock_guard lock(mutex);
    return reads[name];
  }
  int total() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& [_, count] : reads) n += count;
    return n;
  }
};

class CountingSource final : public engine::fs::FileSystem {
 public:
  CountingSource(std::unique_ptr<engine::fs::FileSystem> inner, std::shared_ptr<ReadCounts> counts)
      : inner_(std::move(inner)), counts_(std::move(counts)) {}
  asio::awaitable<engine::fs::Result<engine::fs::Bytes>> load_file(std::string path) override {
    {
      std::lock_guard lock(counts_->mutex);
      ++counts_->reads[path];
    }
    co_return co_await inner_->load_file(std::move(path));
  }
  asio::awaitable<engine::fs::Result<bool>> exists(std::string path) override {
    co_return co_await inner_->exists(std::move(path));
  }
  engine::fs::Result<std::vector<std::string>> list_root() override { return inner_->list_root(); }
  std::unique_ptr<engine::fs::FileSystem> clone_box() const override {
    return std::make_unique<CountingSource>(inner_->clone_box(), counts_);
  }

 private:
  std::unique_ptr<engine::fs::FileSystem> inner_;
  std::shared_ptr<ReadCounts> counts_;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A chart folder "<root>/data/charts/<local_path>" with an info.yml naming "bg.png" and an
// illustration of w × h in `colour`.
inline void make_chart(const std::filesystem::path& root, const std::string& local_path, std::uint16_t w,
                       std::uint16_t h, framework::Color colour = {0.2f, 0.6f, 0.4f, 1}) {
  const auto folder = root / "data/charts" / local_path;
  std::filesystem::create_directories(folder);
  write_file(folder / "info.yml", "name: Fixture\nchart: chart.json\nillustration: bg.png\n");
  support::must(framework::Image::gen_image_color(w, h, colour).export_png((folder / "bg.png").string()),
                "fixture illustration");
}

inline tarvo::page::LocalChartEnv counting_env(const tarvo::DataRoot& root, std::filesystem::path root_dir,
                                               std::shared_ptr<ReadCounts> counts) {
  tarvo::page::LocalChartEnv env;
  env.root = &root;
  env.open_chart =
      [root_dir,
       counts](std::string_view local_path) -> support::Result<std::unique_ptr<engine::fs::FileSystem>> {
    auto dir = TRY(engine::fs::DirFileSystem::open(root_dir / "data/charts" / std::string(local_path)));
    return std::make_unique<CountingSource>(std::make_unique<engine::fs::DirFileSystem>(std::move(dir)),
                                            counts);
  };
  return env;
}

}  // namespace pagetest
