#pragma once
// Update offers, one-against-one challenges, presence and friendship.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/datetime.h"
#include "support/error.h"
#include "support/record.h"
#include "support/semver.h"

namespace tarvo::client {

struct Version {
  support::SemVer version;
  support::CivilDate date;
  std::string description;
  std::string url;  // the update package
  // May be missing, null or left off the array. The updater, not this record, decides what
  // a package without a digest means.
  std::optional<std::string> sha256;

  bool operator==(const Version&) const = default;

  static constexpr auto fields() {
    using S = Version;
    using support::required;
    return support::record("Version", required("version", &S::version), required("date", &S::date),
                           required("description", &S::description), required("url", &S::url),
                           support::defaulted("sha256", &S::sha256));
  }
};

// The update check's answer: null (no offer) or one `Version`, white space around it.
support::Result<std::optional<Version>> read_update_answer(std::string_view body);

struct ChallengeInfo {
  std::int32_t id = 0;
  std::int32_t from_id = 0;
  std::int32_t to_id = 0;
  std::optional<std::int32_t> chart_id;
  std::string room_id;
  std::string status;  // only "accepted" means anything to the program
  std::string from_name;
  std::string to_name;

  bool operator==(const ChallengeInfo&) const = default;

  static constexpr auto fields() {
    using S = ChallengeInfo;
    using support::defaulted;
    using support::required;
    return support::record("ChallengeInfo", required("id", &S::id), required("from_id", &S::from_id),
                           required("to_id", &S::to_id), support::optional("chart_id", &S::chart_id),
                           required("room_id", &S::room_id), required("status", &S::status),
                           defaulted("from_name", &S::from_name), defaulted("to_name", &S::to_name));
  }
};

support::Result<std::vector<ChallengeInfo>> read_challenge_list(std::string_view body);

struct PresenceInfo {
  std::int32_t id = 0;
  std::optional<std::string> status;
  bool online = false;
  std::optional<std::string> last_seen;  // the service's own text, kept as it is

  bool operator==(const PresenceInfo&) const = default;

  static constexpr auto fields() {
    using S = PresenceInfo;
    using support::optional;
    using support::required;
    return support::record("PresenceInfo", required("id", &S::id), optional("status", &S::status),
                           required("online", &S::online), optional("last_seen", &S::last_seen));
  }
};

struct FriendStatus {
  bool is_friend = false;
  bool pending_out = false;  // the player's request awaits an answer
  bool pending_in = false;   // the other user's request awaits the player's

  bool operator==(const FriendStatus&) const = default;

  static constexpr auto fields() {
    using S = FriendStatus;
    using support::required;
    return support::record("FriendStatus", required("friend", &S::is_friend),
                           required("pending_out", &S::pending_out), required("pending_in", &S::pending_in));
  }
};

}  // namespace tarvo::client
