// Arbitrary bytes as a chart's illustration: loading ends in an error or in two textures of
// the picture's size and a colour inside 0..1, never in a crash.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/fs.h"
#include "play/scene/loading.h"
#include "engine/testing/headless.h"

namespace {

// One file, "ill", holding the fuzz input.
class OneFile final : public quil::fs::FileSystem {
 public:
  explicit OneFile(quil::fs::Bytes bytes) : bytes_(std::move(bytes)) {}
  asio::awaitable<support::Result<quil::fs::Bytes>> load_file(std::string path) override {
    if (path != "ill") co_return support::fail("No such file: " + path, support::ErrorKind::NotFound);
    co_return bytes_;
  }
  asio::awaitable<support::Result<bool>> exists(std::string path) override { co_return path == "ill"; }
  support::Result<std::vector<std::string>> list_root() override { return std::vector<std::string>{"ill"}; }
  std::unique_ptr<FileSystem> clone_box() const override { return std::make_unique<OneFile>(bytes_); }

 private:
  quil::fs::Bytes bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* world = new quil::testing::HeadlessContext(640, 360);
  world->gl.clear();
  OneFile fs(quil::fs::Bytes(data, data + size));
  auto task = quil::scene::load_illustration(fs, "ill");
  while (!task.poll()) std::this_thread::sleep_for(std::chrono::microseconds(50));
  auto result = task.take_result();
  if (!result) return 0;
  for (float c : result->color)
    if (!(c >= 0.0f && c <= 1.0f)) std::abort();
  if (result->illustration.width() != result->background.width() ||
      result->illustration.height() != result->background.height() || result->illustration.width() <= 0)
    std::abort();
  return 0;
}
