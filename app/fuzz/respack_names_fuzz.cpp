// Pack names as data.json holds them and info.yml bytes as a pack folder holds them, through
// the resource-pack page's scan, the reading of each listed pack's files (what its load
// reads and decodes before the upload), its export and deletion on a temporary data folder. Input: one
// name per line, then a line "---", then the info.yml bytes every plain-named folder gets.
// A folder that is a link to outside the pack folder is always listed too. Nothing outside
// "data/respack" may change, and the scan may never keep a name that is not plain.

#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "app/page/respack.h"
#include "chart/core/respack.h"
#include "engine/fs.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

namespace rp = tarvo::page::respack;

std::filesystem::path root;
std::filesystem::path packs;
std::filesystem::path victim;
std::filesystem::path out;

void write(const std::filesystem::path& p, std::string_view bytes) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) return;  // a name the file system refuses
  if (!bytes.empty()) (void)std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void require(bool ok) {
  if (!ok) std::abort();
}

// The pack's files read and decoded on the runtime, as a load of the row does.
void read_pack(support::Runtime& runtime, const std::filesystem::path& folder) {
  std::promise<void> done;
  auto finished = done.get_future();
  runtime.spawn([&done, path = folder.string()]() -> asio::awaitable<void> {
    auto files = co_await chart::core::ResourcePack::read_files_at(path);
    (void)files;
    done.set_value();
  });
  require(finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed when the fuzzer exits.
  static const support::testing::TempDir dir;
  root = dir.path() / "root";
  packs = root / "data" / "respack";
  victim = root / "data" / "victim";
  out = dir.path() / "out";
  std::filesystem::create_directories(victim);
  std::filesystem::create_directories(out);
  write(victim / "keep.txt", "keep");
  write(root / "keep.txt", "keep");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n---\n");
  const std::string_view list = input.substr(0, split);
  const std::string_view info =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 5);
  std::vector<std::string> names;
  for (std::size_t at = 0; at <= list.size() && names.size() < 16;) {
    const std::size_t end = std::min(list.find('\n', at), list.size());
    names.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  names.emplace_back("linked");

  std::error_code ec;
  std::filesystem::remove_all(packs, ec);
  std::filesystem::create_directories(packs);
  std::filesystem::create_directory_symlink("../victim", packs / "linked", ec);
  for (const std::string& name : names) {
    if (!rp::is_plain_pack_name(name) || name == "linked") continue;
    if (!std::filesystem::create_directory(packs / name, ec)) continue;
    write(packs / name / "info.yml", info);
    write(packs / name / "click.png", "not a picture");
  }

  static support::Runtime runtime;
  std::vector<rp::ResPackItem> items;
  const auto kept = rp::load_installed_packs(packs, names, items);
  require(kept.size() == items.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    require(rp::is_plain_pack_name(kept[i]) && kept[i] != "linked");
    require(items[i].path && items[i].path->parent_path() == packs);
    read_pack(runtime, *items[i].path);
    auto target = tarvo::page::library::ExportTarget::create(out / "pack.zip");
    if (target) {
      auto [tx, rx] = support::channel<rp::ExportResult>();
      rp::respack_export_worker(std::move(tx), *items[i].path, std::move(*target));
    }
  }
  auto dir = engine::fs::Dir::open(packs);
  require(dir.has_value());
  for (const std::string& name : kept) (void)dir->remove_dir_all(name);
  (void)dir->remove_dir_all("linked");

  require(std::filesystem::exists(victim / "keep.txt"));
  require(std::filesystem::exists(root / "keep.txt"));
  for (const auto& entry : std::filesystem::directory_iterator(root / "data"))
    require(entry.path() == packs || entry.path() == victim);
  for (const auto& entry : std::filesystem::directory_iterator(out))
    require(entry.path() == out / "pack.zip");
  return 0;
}
