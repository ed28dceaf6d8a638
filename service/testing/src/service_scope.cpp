#include "service/testing/service_scope.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "service/data/data.h"
#include "service/paths.h"
#include "service/testing/fake_service.h"
#include "support/testing/temp_dir.h"

namespace tarvo::testing {

namespace {

void prepare_process() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One data root per test process, never removed: the process may still be saving
    // into it while it ends.
    static const auto* const dir = new support::testing::TempDir;  // deliberately never destroyed
    data_root().set(dir->path().string());
    if (!data::DATA.installed()) data::install_data(data::Data{});
  });
}

void reset_record() {
  auto data = data::get_data_mut();
  data->tokens.reset();
  data->me.reset();
  data->login_source.reset();
  data->language.reset();
  data->accept_invalid_cert = false;
}

}  // namespace

const std::string& test_data_folder() {
  prepare_process();
  static const std::string folder = *data_root().data_dir();
  return folder;
}

ServiceScope::ServiceScope(client::ServiceConfig config) {
  isolate_from_proxies();
  prepare_process();
  reset_record();
  client::detail::install_service_config(std::move(config));
}

ServiceScope::~ServiceScope() {
  client::detail::install_service_config(std::nullopt);
  reset_record();
}

}  // namespace tarvo::testing
