#pragma once
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/testing/scoped_env.h"
#include "support/testing/temp_dir.h"

namespace testutil {

using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;

// Sets TZ for the scope and restores it; the C library reads it again each way.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    tz_.emplace("TZ", tz);
    tzset();
  }
  ~ScopedTz() {
    tz_.reset();
    tzset();
  }

 private:
  std::optional<support::testing::ScopedEnv> tz_;
};

}  // namespace testutil
