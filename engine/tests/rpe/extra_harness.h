// The headless setting of the extras tests: files in memory, a runtime for their reads,
// frame tasks polled as the window thread would, and a builder that records what it is
// handed instead of making GL objects.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/video.h"
#include "engine/fs.h"
#include "engine/parse/extra.h"
#include "support/frame_task.h"
#include "support/runtime.h"

namespace extra_test {

// Files in memory; every load_file is remembered, and a missing file is NotFound.
class MemoryFs final : public quil::fs::FileSystem {
 public:
  struct Shared {
    std::map<std::string, quil::fs::Bytes> files;
    std::vector<std::string> reads;
  };
  explicit MemoryFs(std::shared_ptr<Shared> s = std::make_shared<Shared>()) : shared(std::move(s)) {}

  asio::awaitable<support::Result<quil::fs::Bytes>> load_file(std::string path) override {
    shared->reads.push_back(path);
    auto it = shared->files.find(path);
    if (it == shared->files.end())
      co_return support::fail("No such file or directory: " + path, support::ErrorKind::NotFound);
    co_return it->second;
  }
  asio::awaitable<support::Result<bool>> exists(std::string path) override {
    co_return shared->files.count(path) != 0;
  }
  support::Result<std::vector<std::string>> list_root() override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : shared->files) names.push_back(name);
    return names;
  }
  std::unique_ptr<FileSystem> clone_box() const override { return std::make_unique<MemoryFs>(shared); }

  void put(const std::string& name, std::string_view text) {
    shared->files[name] = {text.begin(), text.end()};
  }

  std::shared_ptr<Shared> shared;
};

// Polls a frame task until it completes (at most 20 s).
template <class T>
T run_frames(support::FrameTask<T> task) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!task.poll()) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "frame task did not complete";
      std::abort();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if constexpr (!std::is_void_v<T>) return task.take_result();
}

// What the recording builder was handed. Videos also go into the extras, without a
// decoder, so the chart's link check sees them.
struct Built {
  std::vector<quil::parse::EffectSpec> effects;
  std::vector<quil::parse::VideoSpec> videos;
};

inline quil::parse::ExtraBuilder recording(std::shared_ptr<Built> built) {
  quil::parse::ExtraBuilder b;
  b.effect = [built](quil::parse::EffectSpec spec, quil::core::ChartExtra&) -> support::Result<void> {
    built->effects.push_back(std::move(spec));
    return {};
  };
  b.video = [built](quil::parse::VideoSpec spec, quil::core::ChartExtra& out) -> support::Result<void> {
    out.videos.emplace_back(nullptr, spec.attach, spec.path);
    built->videos.push_back(std::move(spec));
    return {};
  };
  return b;
}

}  // namespace extra_test
