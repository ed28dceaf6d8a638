#pragma once
// Captures the library's warnings for the duration of a test.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "l10n/warn.h"

namespace quil_l10n::testing {

struct Warning {
  std::string target;
  std::string message;
  friend bool operator==(const Warning&, const Warning&) = default;
};

class CapturedWarnings {
 public:
  CapturedWarnings() {
    clear();
    previous_ = set_warning_sink(&record);
  }
  ~CapturedWarnings() { set_warning_sink(previous_); }
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  std::vector<Warning> take() {
    std::lock_guard lock(mutex());
    return std::exchange(store(), {});
  }
  void clear() { take(); }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<Warning>& store() {
    static std::vector<Warning> w;
    return w;
  }
  static void record(std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex());
    store().push_back({std::string(target), std::string(message)});
  }
  WarningSink previous_;
};

}  // namespace quil_l10n::testing
