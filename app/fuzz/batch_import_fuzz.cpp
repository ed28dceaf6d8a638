// Any bytes as an export archive, walked by the batch import on a temporary data root with
// the chart imports replaced by a recorder. The walk must end with a result or an error,
// every message must name a chart it was handed, and nothing may be written outside the
// root (and the folder of the temporary files).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/scene/batch_import.h"
#include "platform/testing/temp_files.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {
std::filesystem::path outside;
std::filesystem::path root_path;
std::filesystem::path archive;
tarvo::DataRoot* root = nullptr;
support::Runtime* runtime = nullptr;
platform::testing::FakeTempFiles* temp = nullptr;
std::vector<std::string>* handed = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed when the fuzzer exits.
  static const support::testing::TempDir dir;
  outside = dir.path();
  root_path = outside / "root";
  archive = outside / "export.zip";
  std::filesystem::create_directories(root_path / "data/charts/download");
  std::filesystem::create_directories(outside / "tmp");
  static tarvo::DataRoot r;
  r.set(root_path.string());
  root = &r;
  static support::Runtime rt(support::Runtime::Options{.workers = 1});
  runtime = &rt;
  static platform::testing::FakeTempFiles t(outside / "tmp");
  temp = &t;
  static std::vector<std::string> h;
  handed = &h;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
  }
  handed->clear();
  tarvo::scene::BatchImportOptions options;
  options.root = root;
  options.temp_files = temp;
  // Small enough to keep each run quick; the cap itself is what is being walked past.
  options.member_bytes = 1 << 20;
  options.import_into =
      [](std::string folder, std::string local_path, tarvo::scene::OwnedFile,
         tarvo::scene::ImportOptions) -> asio::awaitable<support::Result<tarvo::scene::ImportedChart>> {
    if (!std::filesystem::is_directory(folder)) std::abort();
    handed->push_back(local_path);
    tarvo::scene::ImportedChart chart;
    chart.chart.local_path = std::move(local_path);
    co_return chart;
  };
  options.import_file =
      [](tarvo::scene::OwnedFile,
         tarvo::scene::ImportOptions) -> asio::awaitable<support::Result<tarvo::scene::ImportedChart>> {
    handed->push_back("custom/x");
    tarvo::scene::ImportedChart chart;
    chart.chart.local_path = "custom/x";
    co_return chart;
  };

  auto [tx, rx] = support::channel<tarvo::scene::BatchItem>();
  std::promise<support::Result<void>> done;
  auto future = done.get_future();
  runtime->spawn([&]() -> asio::awaitable<void> {
    done.set_value(co_await tarvo::scene::batch_import_charts(archive.string(), std::move(tx), options));
  });
  (void)future.get();

  std::size_t imported = 0;
  for (auto got = rx.try_recv(); got.status == support::RecvStatus::Message; got = rx.try_recv()) {
    if (auto* i = std::get_if<tarvo::scene::batch_item::Imported>(&*got.message)) {
      if (imported >= handed->size() || (*handed)[imported] != i->chart.local_path) std::abort();
      ++imported;
    }
  }
  if (rx.try_recv().status != support::RecvStatus::Closed) std::abort();

  for (const auto& e : std::filesystem::recursive_directory_iterator(outside)) {
    if (e.path() == archive || e.path() == outside / "tmp") continue;
    const auto rel = std::filesystem::relative(e.path(), root_path);
    if (rel.empty() || rel.native().starts_with("..")) std::abort();
  }
  std::filesystem::remove_all(root_path / "data/charts/download");
  std::filesystem::create_directories(root_path / "data/charts/download");
  return 0;
}
