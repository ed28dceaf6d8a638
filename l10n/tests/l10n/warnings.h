#pragma once
// Captures the library's warnings, as logged, for the duration of a test.

#include <string>
#include <string_view>
#include <vector>

#include "log/log.h"

namespace l10n::testing {

struct Warning {
  std::string target;
  std::string message;
  friend bool operator==(const Warning&, const Warning&) = default;
};

class CapturedWarnings {
 public:
  CapturedWarnings() = default;
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;

  // The library's warnings since the last take.
  std::vector<Warning> take() {
    std::vector<Warning> out;
    for (const tarvo_log::LogRecord& r : capture_.records())
      if (r.level == tarvo_log::Level::Warn && r.target.starts_with("quil_l10n::"))
        out.push_back({r.target, r.message.value_or("")});
    capture_.clear();
    return out;
  }
  void clear() { capture_.clear(); }

 private:
  tarvo_log::LogCapture capture_;
};

}  // namespace l10n::testing
