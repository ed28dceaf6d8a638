/*
 * Turns a message's "type:param" action text into a typed command, with a warning in place of an
 * error for text it cannot use, and decides when a stored check time should move forward.
 */
#include "app/client/model/message.h"

#include <fmt/format.h>

namespace tarvo::client {

namespace {

// A 32-bit integer in decimal with an optional sign, and nothing else.
std::optional<std::int32_t> decimal_i32(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Stops before v can overflow, yet lets 2147483648 pass, which is valid after a minus sign.
    // The check after the loop refuses it without one.
    if (v > std::int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return std::int32_t(v);
}

}  // namespace

// Splits at the first colon only, so a url parameter may hold more of them: "url:a:b" gives "a:b".
MessageCommand parse_message_action(std::string_view action) {
  const auto colon = action.find(':');
  if (colon == std::string_view::npos) return ActionWarning{fmt::format("invalid action: {}", action)};
  const std::string_view type = action.substr(0, colon);
  const std::string_view param = action.substr(colon + 1);
  if (type == "url") return OpenUrl{std::string(param)};
  if (type == "user") {
    if (auto id = decimal_i32(param)) return OpenUser{*id};
    return ActionWarning{fmt::format("invalid user id: {}", param)};
  }
  if (type == "chart") {
    if (auto id = decimal_i32(param)) return OpenChart{*id};
    return ActionWarning{fmt::format("invalid chart id: {}", param)};
  }
  return ActionWarning{fmt::format("unknown action type: {}", type)};
}

// Empty means nothing to store, also when both times are equal.
std::optional<support::UtcTime> raise_check_time(std::optional<support::UtcTime> current,
                                                 support::UtcTime opened) {
  if (current && *current >= opened) return std::nullopt;
  return opened;
}

}  // namespace tarvo::client
