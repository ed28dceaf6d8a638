#pragma once
// Temporary files made in a folder the test chooses (so it can see that none is left
// there), or refused with the test's own failure.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/temp_file.h"

namespace platform::testing {

class FakeTempFiles final : public TempFiles {
 public:
  explicit FakeTempFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  support::Result<UniqueFd> create() override {
    ++asked;
    if (failure) return support::fail(*failure, support::ErrorKind::Io);
    return anonymous_file_in(folder_);
  }
  std::optional<std::string> failure;
  int asked = 0;

 private:
  std::filesystem::path folder_;
};

}  // namespace platform::testing
