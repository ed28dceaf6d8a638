// One start over the data root given as its argument: the record from data.json, the
// start-up pass, the save. With "--die-in-load" the process kills itself inside the
// first chart load, as a crashing chart reader would.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "service/data/startup.h"
#include "support/runtime.h"

namespace {

class DyingLoader final : public tarvo::data::ChartLoader {
 public:
  support::Result<std::unique_ptr<engine::fs::FileSystem>> open(const std::string& path) override {
    return real_.open(path);
  }
  asio::awaitable<support::Result<chart::ChartInfo>> load_info(engine::fs::FileSystem& fs) override {
    ::raise(SIGKILL);
    auto r = co_await real_.load_info(fs);
    co_return r;
  }

 private:
  tarvo::data::DefaultChartLoader real_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <data root> [--die-in-load]\n", argv[0]);
    return 2;
  }
  tarvo::DataRoot root;
  root.set(argv[1]);
  DyingLoader dying;
  tarvo::data::DefaultChartLoader plain;
  tarvo::data::ChartLoader& loader = argc > 2 && std::strcmp(argv[2], "--die-in-load") == 0
                                         ? static_cast<tarvo::data::ChartLoader&>(dying)
                                         : plain;
  auto folder = root.data_dir();
  if (!folder) return 3;
  auto d = tarvo::data::load_data_file(*folder);
  if (!d) return 3;
  support::Runtime rt;
  auto job = tarvo::data::init_data(d->data, {root, loader, "Favorites"});
  auto r = asio::co_spawn(rt.executor(), std::move(job), asio::use_future).get();
  if (!r) {
    std::fprintf(stderr, "start-up pass failed: %s\n", r.error().one_line().c_str());
    return 4;
  }
  return tarvo::data::write_data_file(*folder, d->data) ? 0 : 5;
}
