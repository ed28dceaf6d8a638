#pragma once
// Roles that the service gives an account, the permissions they grant on the device, and
// the tests the screens apply. Permissions are never sent or stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"

namespace tarvo::client {

struct Chart;

struct Permissions {
  static constexpr std::int64_t UPLOAD_CHART = 0x1;
  static constexpr std::int64_t SEE_UNREVIEWED = 0x2;
  static constexpr std::int64_t DELETE_UNSTABLE = 0x4;
  static constexpr std::int64_t REVIEW = 0x8;
  static constexpr std::int64_t SEE_STABLE_REQ = 0x10;
  static constexpr std::int64_t STABILIZE_CHART = 0x20;
  static constexpr std::int64_t EDIT_TAGS = 0x40;
  static constexpr std::int64_t STABILIZE_JUDGE = 0x80;
  static constexpr std::int64_t DELETE_STABLE = 0x100;
  static constexpr std::int64_t SEE_ALL_EVENTS = 0x200;
  static constexpr std::int64_t BAN_USER = 0x400;
  static constexpr std::int64_t SET_RANKED = 0x800;
  static constexpr std::int64_t SET_ALL_ROLE = 0x1000;
  static constexpr std::int64_t SET_REVIEWER = 0x2000;
  static constexpr std::int64_t SET_SUPERVISOR = 0x4000;
  static constexpr std::int64_t BAN_AVATAR = 0x8000;
  static constexpr std::int64_t REVIEW_DORAVE = 0x10000;
  static constexpr std::int64_t ALL = 0x1ffff;

  std::int64_t bits = 0;

  bool contains(std::int64_t b) const { return (bits & b) == b; }
  bool intersects(std::int64_t b) const { return (bits & b) != 0; }
  bool operator==(const Permissions&) const = default;

  std::string to_text() const;
  static support::Result<Permissions> from_text(std::string_view text);
};

struct Roles {
  static constexpr std::int32_t ADMIN = 0x1;
  static constexpr std::int32_t REVIEWER = 0x2;
  static constexpr std::int32_t SUPERVISOR = 0x4;
  static constexpr std::int32_t HEAD_SUPERVISOR = 0x8;
  static constexpr std::int32_t HEAD_REVIEWER = 0x10;
  static constexpr std::int32_t DORAVE_REVIEWER = 0x20;
  static constexpr std::int32_t MODERATOR = 0x40;

  std::int32_t bits = 0;  // `User::roles`; unnamed bits are kept

  bool contains(std::int32_t b) const { return (bits & b) == b; }
  bool operator==(const Roles&) const = default;

  std::string to_text() const;
  static support::Result<Roles> from_text(std::string_view text);

  Permissions permissions() const;
  bool has_permissions(Permissions wanted) const;
};

// The song scene's menu for a chart of the service.
bool can_review(Permissions p, const Chart& chart);  // approve and deny
bool can_edit_tags(Permissions p);
bool can_stabilize(Permissions p, const Chart& chart);  // the four stabilization decisions
// `own_id`: the logged-in user's id, none when nobody is logged in.
bool can_delete(Permissions p, const Chart& chart, std::optional<std::int32_t> own_id);

// The library page's filter popup.
bool can_filter_review_state(Permissions p);
bool can_filter_stabilize_requests(Permissions p);

}  // namespace tarvo::client
