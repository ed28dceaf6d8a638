// Opens arbitrary bytes as a zip chart source, lists its root and loads every entry.
#include <cstdint>
#include <future>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "engine/fs.h"
#include "support/runtime.h"

namespace {

asio::awaitable<void> load_all(engine::fs::ZipFileSystem& fs) {
  auto names = fs.list_root();
  if (!names) co_return;
  for (const std::string& name : *names) {
    (void)co_await fs.exists(name);
    (void)co_await fs.load_file(name);
  }
  (void)co_await fs.load_file("info.yml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static support::Runtime runtime;
  auto fs = engine::fs::ZipFileSystem::open(engine::fs::Bytes(data, data + size));
  if (!fs) return 0;
  asio::co_spawn(runtime.executor(), load_all(*fs), asio::use_future).get();
  return 0;
}
