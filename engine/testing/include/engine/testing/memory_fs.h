#pragma once
// Chart folders in memory for tests, benchmarks and fuzz targets of the readers and
// loaders, and the window thread's way of driving a frame task to its end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/fs.h"
#include "support/frame_task.h"
#include "support/utf8_text.h"

namespace engine::testing {

// Files in memory; every load_file is remembered, and a missing file is NotFound. Clones
// share the files, so a test can add to them after handing the folder over.
class MemoryFs final : public engine::fs::FileSystem {
 public:
  struct Shared {
    mutable std::mutex mutex;
    std::map<std::string, engine::fs::Bytes> files;
    std::vector<std::string> reads;
  };
  explicit MemoryFs(std::shared_ptr<Shared> s = std::make_shared<Shared>()) : shared(std::move(s)) {}

  asio::awaitable<support::Result<engine::fs::Bytes>> load_file(std::string path) override {
    std::lock_guard lock(shared->mutex);
    shared->reads.push_back(path);
    auto it = shared->files.find(path);
    if (it == shared->files.end())
      co_return support::fail("No such file or directory: " + support::escaped_excerpt(path),
                              support::ErrorKind::NotFound);
    co_return it->second;
  }
  asio::awaitable<support::Result<bool>> exists(std::string path) override {
    std::lock_guard lock(shared->mutex);
    co_return shared->files.count(path) != 0;
  }
  support::Result<std::vector<std::string>> list_root() override {
    std::lock_guard lock(shared->mutex);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : shared->files) names.push_back(name);
    return names;
  }
  std::unique_ptr<FileSystem> clone_box() const override { return std::make_unique<MemoryFs>(shared); }

  void put(const std::string& name, engine::fs::Bytes bytes) {
    std::lock_guard lock(shared->mutex);
    shared->files[name] = std::move(bytes);
  }
  void put_text(const std::string& name, std::string_view text) {
    put(name, engine::fs::Bytes(text.begin(), text.end()));
  }
  std::size_t reads_of(const std::string& name) const {
    std::lock_guard lock(shared->mutex);
    std::size_t n = 0;
    for (const auto& r : shared->reads) n += r == name;
    return n;
  }

  std::shared_ptr<Shared> shared;
};

// Polls a frame task as the window thread would, until it completes (at most 20 s).
template <class T>
T run_frames(support::FrameTask<T> task) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!task.poll()) {
    if (std::chrono::steady_clock::now() > until) {
      std::fputs("frame task did not complete within 20 s\n", stderr);
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if constexpr (!std::is_void_v<T>) return task.take_result();
}

}  // namespace engine::testing
