#pragma once
// The loopback service under a scope, a runtime to run jobs on, and logins as a staff
// member or a plain player.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "service/testing/chart_record.h"
#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/chart.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "support/runtime.h"

namespace songtest {

inline constexpr const char* kApi = "/tarvo-api";

// A chart record with every required key; its illustration on `image_origin`.
inline std::string chart_json(int id, const std::string& image_origin = "https://s") {
  return tarvo::testing::chart_record_json(id, "x", image_origin + "/i.png");
}

using tarvo::testing::eventually;

class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() : scope_(api.service_config()) {}
  // The record cache outlives every test; each starts without the charts it uses.
  void SetUp() override {
    for (int id = 0; id < 100; ++id) tarvo::client::clear_cache<tarvo::client::Chart>(id);
  }

  void log_in(const std::string& token) { ASSERT_TRUE(tarvo::client::set_token(token).has_value()); }

  template <class T>
  T run(asio::awaitable<T> job) {
    return tarvo::testing::run_on(rt, std::move(job));
  }

  support::Runtime rt;
  tarvo::testing::FakeService api;

 private:
  tarvo::testing::ServiceScope scope_;
};

}  // namespace songtest
