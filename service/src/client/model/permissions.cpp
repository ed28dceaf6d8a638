/*
 * Turns roles into permission bits, turns both flag sets into text and back, and answers what
 * those bits allow for a given chart. Roles::permissions is the place where roles gain their
 * meaning. The can_ functions look only at the resulting bits, the chart's state and, for
 * deletion, the user's own id.
 */
#include "service/client/model/permissions.h"

#include <array>

#include "service/client/model/chart.h"
#include "support/flags.h"

namespace tarvo::client {

namespace {

using P = Permissions;

// Serves both directions, so renaming an entry makes text written under the old name unreadable
// under it. The size is part of the type and must grow with the list.
constexpr std::array<support::FlagName, 17> kPermissionNames{{
    {"UPLOAD_CHART", P::UPLOAD_CHART},
    {"SEE_UNREVIEWED", P::SEE_UNREVIEWED},
    {"DELETE_UNSTABLE", P::DELETE_UNSTABLE},
    {"REVIEW", P::REVIEW},
    {"SEE_STABLE_REQ", P::SEE_STABLE_REQ},
    {"STABILIZE_CHART", P::STABILIZE_CHART},
    {"EDIT_TAGS", P::EDIT_TAGS},
    {"STABILIZE_JUDGE", P::STABILIZE_JUDGE},
    {"DELETE_STABLE", P::DELETE_STABLE},
    {"SEE_ALL_EVENTS", P::SEE_ALL_EVENTS},
    {"BAN_USER", P::BAN_USER},
    {"SET_RANKED", P::SET_RANKED},
    {"SET_ALL_ROLE", P::SET_ALL_ROLE},
    {"SET_REVIEWER", P::SET_REVIEWER},
    {"SET_SUPERVISOR", P::SET_SUPERVISOR},
    {"BAN_AVATAR", P::BAN_AVATAR},
    {"REVIEW_DORAVE", P::REVIEW_DORAVE},
}};

constexpr std::array<support::FlagName, 7> kRoleNames{{
    {"ADMIN", Roles::ADMIN},
    {"REVIEWER", Roles::REVIEWER},
    {"SUPERVISOR", Roles::SUPERVISOR},
    {"HEAD_SUPERVISOR", Roles::HEAD_SUPERVISOR},
    {"HEAD_REVIEWER", Roles::HEAD_REVIEWER},
    {"DORAVE_REVIEWER", Roles::DORAVE_REVIEWER},
    {"MODERATOR", Roles::MODERATOR},
}};

// REVIEW, or REVIEW_DORAVE and anything above it.
constexpr std::int64_t kReviewBits = P::REVIEW | ~(P::REVIEW_DORAVE - 1);

}  // namespace

std::string Permissions::to_text() const {
  // Passed as unsigned so that the top bit is carried as an ordinary flag and not as a sign.
  return support::flags_to_text64(static_cast<std::uint64_t>(bits), kPermissionNames);
}

support::Result<Permissions> Permissions::from_text(std::string_view text) {
  auto b = support::flags_from_text64(text, kPermissionNames);
  if (!b) return std::unexpected(std::move(b).error());
  return Permissions{static_cast<std::int64_t>(*b)};
}

std::string Roles::to_text() const {
  return support::flags_to_text(static_cast<std::uint32_t>(bits), kRoleNames);
}

support::Result<Roles> Roles::from_text(std::string_view text) {
  auto b = support::flags_from_text(text, kRoleNames);
  if (!b) return std::unexpected(std::move(b).error());
  return Roles{static_cast<std::int32_t>(*b)};
}

// Roles add up. Everyone starts with UPLOAD_CHART, ADMIN with all bits. A head role does not bring
// the plain role along: HEAD_REVIEWER alone gives UPLOAD_CHART, BAN_USER and SET_REVIEWER, but not
// REVIEW.
Permissions Roles::permissions() const {
  std::int64_t p = contains(ADMIN) ? P::ALL : P::UPLOAD_CHART;
  if (contains(REVIEWER)) p |= P::SEE_UNREVIEWED | P::DELETE_UNSTABLE | P::REVIEW | P::EDIT_TAGS;
  if (contains(HEAD_REVIEWER)) p |= P::BAN_USER | P::SET_REVIEWER;
  if (contains(SUPERVISOR)) p |= P::SEE_UNREVIEWED | P::SEE_STABLE_REQ | P::STABILIZE_CHART | P::EDIT_TAGS;
  if (contains(HEAD_SUPERVISOR))
    p |= P::STABILIZE_JUDGE | P::DELETE_STABLE | P::SET_RANKED | P::SET_SUPERVISOR;
  if (contains(DORAVE_REVIEWER)) p |= P::REVIEW_DORAVE;
  return Permissions{p};
}

// Clears the held bits from the wanted ones; whatever remains is missing. Wanted 0110 with held
// 0010 leaves 0100, so the answer is no. Wanting nothing is always granted.
bool Roles::has_permissions(Permissions wanted) const { return (wanted.bits & ~permissions().bits) == 0; }

// One bit of kReviewBits is enough. Its mask takes a flag and everything above it: for a flag of
// 8, 8 - 1 is 7, and the complement of 7 keeps 8, 16 and so on. A chart already reviewed or
// waiting for a stable decision is not open to review.
bool can_review(Permissions p, const Chart& chart) {
  return p.intersects(kReviewBits) && !chart.reviewed && !chart.stable_request;
}

bool can_edit_tags(Permissions p) { return p.intersects(kReviewBits); }

bool can_stabilize(Permissions p, const Chart& chart) {
  return p.contains(P::STABILIZE_CHART) && chart.stable_request;
}

// Once a chart is stable, its uploader can no longer delete it without DELETE_STABLE. Before that,
// ownership is enough, and a missing own_id matches no uploader.
bool can_delete(Permissions p, const Chart& chart, std::optional<std::int32_t> own_id) {
  if (chart.stable) return p.contains(P::DELETE_STABLE);
  return p.contains(P::DELETE_UNSTABLE) || (own_id && *own_id == chart.uploader.id);
}

bool can_filter_review_state(Permissions p) { return p.contains(P::SEE_UNREVIEWED); }

bool can_filter_stabilize_requests(Permissions p) { return p.contains(P::SEE_STABLE_REQ); }

}  // namespace tarvo::client
