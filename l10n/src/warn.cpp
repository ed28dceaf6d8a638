/*
 * Passes warnings to a replaceable process-wide sink that starts as stderr; the atomic pointer
 * lets one thread swap the sink while others warn.
 */
#include "l10n/warn.h"

#include <atomic>
#include <cstdio>

#include <fmt/format.h>

namespace quil_l10n {
namespace {

void to_stderr(std::string_view target, std::string_view message) {
  fmt::print(stderr, "WARN {}: {}\n", target, message);
}

std::atomic<WarningSink> g_sink{&to_stderr};

}  // namespace

WarningSink set_warning_sink(WarningSink sink) {
  // Null restores stderr; the previous sink is returned, so a caller can put it back.
  return g_sink.exchange(sink != nullptr ? sink : &to_stderr);
}

void warn(std::string_view target, std::string_view message) { g_sink.load()(target, message); }

}  // namespace quil_l10n
