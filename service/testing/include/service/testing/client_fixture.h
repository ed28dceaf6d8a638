#pragma once
// A fake service at the API root, a scope that puts it in force, and a runtime to send on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "service/client/client.h"
#include "service/client/session.h"
#include "service/data/data.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

namespace tarvo::testing {

inline constexpr const char* kLoginOk = R"({"id":7,"token":"tok-new","refreshToken":"ref-new"})";
inline constexpr const char* kMe = R"({"id":7,"name":"mira"})";

class ClientTest : public ::testing::Test {
 protected:
  ClientTest() : scope_(api.service_config()) {}

  // The stored pair installed the way start-up installs it.
  void log_in_as(const std::string& access, const std::string& refresh) {
    data::get_data_mut()->tokens = client::TokenPair{access, refresh};
    ASSERT_TRUE(client::set_token(access).has_value());
  }

  template <class T>
  T run(asio::awaitable<T> job) {
    return run_on(rt, std::move(job));
  }

  // The logins that used a refresh token.
  std::size_t refreshes() const {
    std::size_t n = 0;
    for (const auto& r : api.requests_to("/tarvo-api/login"))
      if (r.body.find("\"refreshToken\"") != std::string::npos) ++n;
    return n;
  }

  std::string stored_file() const {
    return support::testing::read_file(std::filesystem::path(test_data_folder()) / "data.json");
  }

  support::Runtime rt;
  FakeService api;

 private:
  ServiceScope scope_;
};

// Runs the test in a folder of its own, where the "flavor" file is looked for.
class InFolder {
 public:
  InFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
  ~InFolder() { std::filesystem::current_path(previous_); }
  const support::testing::TempDir& dir() const { return dir_; }

 private:
  support::testing::TempDir dir_;
  std::filesystem::path previous_;
};

}  // namespace tarvo::testing
