// The input is an index file and a content file of one cache entry, split at the first
// 0xFF byte (the index's own text never holds one). The content file is stored under the
// hash the index names when it names one, so reads reach the length and hash checks. A
// read gives bytes that match what the index names, a miss, or an error; never a crash.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "service/client/disk_cache.h"
#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
  static const support::testing::TempDir dir;
  return dir.path();
}

void put(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool is_hex64(std::string_view text) {
  if (text.size() < 64) return false;
  for (char c : text.substr(0, 64))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\xff');
  const std::string_view index = input.substr(0, cut);
  const std::string_view content = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const std::string key = "https://files.example/entry";
  const tarvo::client::DiskCache cache(folder());
  fs::remove_all(folder() / "index");
  fs::remove_all(folder() / "content");
  fs::create_directories(folder() / "index");
  fs::create_directories(folder() / "content");
  put(folder() / "index" / tarvo::client::sha256_hex(key), index);
  const std::string content_name =
      is_hex64(index) ? std::string(index.substr(0, 64)) : tarvo::client::sha256_hex(content);
  put(folder() / "content" / content_name, content);

  auto read = cache.read(key);
  if (read && *read) {
    if (!is_hex64(index) || tarvo::client::sha256_hex(**read) != index.substr(0, 64)) std::abort();
  }
  return 0;
}
