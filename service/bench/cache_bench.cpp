// The caches' hot paths: one frame of UserCache lookups (name and avatar of 200 known
// users), an object-cache hit, and a disk-cache hit of 256 KiB.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/disk_cache.h"
#include "service/client/model/user.h"
#include "service/client/user_cache.h"
#include "service/testing/fake_service.h"
#include "service/testing/service_scope.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace {

constexpr int kUsers = 200;

void BM_UserCacheFrame(benchmark::State& state) {
  support::Runtime rt;
  auto entered = rt.enter();
  tarvo::testing::FakeService fake;
  for (int id = 1; id <= kUsers; ++id)
    fake.route("GET", fmt::format("/tarvo-api/user/{}", id),
               tarvo::testing::FakeAnswer{200, fmt::format(R"({{"id":{},"name":"user {}"}})", id, id),
                                          "application/octet-stream"});
  tarvo::testing::ServiceScope scope(fake.service_config());
  tarvo::client::UserCache cache([](const framework::Image&) { return engine::SharedTexture(); });
  for (int id = 1; id <= kUsers; ++id) cache.request(id);
  // Every job handed over, as on a screen that has been showing the list for a while. A
  // request hands a failed job over and starts it again.
  for (int id = 1; id <= kUsers; ++id) {
    int frames = 0;
    while (!cache.avatar(id) && ++frames < 20000) {
      cache.request(id);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!cache.name(id)) {
      state.SkipWithError("a user did not load");
      return;
    }
  }
  for (auto _ : state) {
    for (int id = 1; id <= kUsers; ++id) {
      auto name = cache.name(id);
      auto avatar = cache.avatar(id);
      benchmark::DoNotOptimize(name);
      benchmark::DoNotOptimize(avatar);
    }
  }
}
BENCHMARK(BM_UserCacheFrame)->Unit(benchmark::kMicrosecond);

// What load() does before it would ask the service: the registry, then the cache.
void BM_ObjectCacheHit(benchmark::State& state) {
  tarvo::client::User user;
  user.id = 7;
  user.name = "seven";
  tarvo::client::object_cache<tarvo::client::User>()->put(7,
                                                          std::make_shared<const tarvo::client::User>(user));
  for (auto _ : state) {
    auto hit = tarvo::client::object_cache<tarvo::client::User>()->get(7);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_ObjectCacheHit)->Unit(benchmark::kNanosecond);

void BM_DiskCacheHit256K(benchmark::State& state) {
  const support::testing::TempDir dir;
  const tarvo::client::DiskCache cache(dir / "http-cache");
  std::string bytes(256 << 10, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 9));
  if (!cache.write("https://files.example/a.png", bytes)) state.SkipWithError("write failed");
  for (auto _ : state) {
    auto hit = cache.read("https://files.example/a.png");
    if (!hit || !*hit) state.SkipWithError("miss");
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_DiskCacheHit256K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
