// Throughput of whole-entry reads from an in-memory zip source (inflate, CRC check, the
// hop to the blocking pool and back), by the path the reader picks and by each path forced.
#include <zip.h>

#include <array>
#include <random>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <benchmark/benchmark.h>

#include "engine/fs.h"
#include "fs/zip_inflate.h"
#include "support/runtime.h"

namespace {

engine::fs::Bytes archive_with(const std::string& name, const std::string& body) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  zip_source_keep(src);
  zip_source_t* entry = zip_source_buffer(z, body.data(), body.size(), 0);
  zip_file_add(z, name.c_str(), entry, 0);
  zip_close(z);
  zip_source_open(src);
  zip_source_seek(src, 0, SEEK_END);
  engine::fs::Bytes out(std::size_t(zip_source_tell(src)));
  zip_source_seek(src, 0, SEEK_SET);
  zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

void BM_ZipEntryRead(benchmark::State& state) {
  // Text-like content compresses the way chart JSON does.
  std::mt19937 rng(7);
  std::string body;
  while (body.size() < std::size_t(state.range(0)))
    body += fmt::format("{{\"startTime\":[{},{},{}],\"value\":{:.4f}}},", rng() % 500, rng() % 8, 8,
                        (rng() % 10000) / 7.0);
  auto fs = engine::fs::ZipFileSystem::open(archive_with("chart.json", body));
  if (!fs) {
    state.SkipWithError("cannot open archive");
    return;
  }
  support::Runtime runtime;
  // The second argument picks the path: 0 as the reader chooses, 1 streamed, 2 in one piece.
  const auto path = std::array{engine::fs::detail::EntryPath::Auto, engine::fs::detail::EntryPath::Streamed,
                               engine::fs::detail::EntryPath::Whole}[std::size_t(state.range(1))];
  engine::fs::detail::ForceEntryPath force(path);
  for (auto _ : state) {
    auto bytes = asio::co_spawn(runtime.executor(), fs->load_file("chart.json"), asio::use_future).get();
    if (!bytes || bytes->size() != body.size()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}
BENCHMARK(BM_ZipEntryRead)
    ->ArgsProduct({{64 << 10, 4 << 20}, {0, 1, 2}})
    ->ArgNames({"bytes", "path"})
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
