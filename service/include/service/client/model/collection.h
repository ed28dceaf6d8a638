#pragma once
// Favourites collections on the service, events, event leaderboard rows and the player's
// standing in an event.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/client/model/chart.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

struct Collection {
  std::int32_t id = 0;
  std::optional<std::string> cover;  // URL; an empty text is a cover text, not "no cover"
  std::int32_t owner = 0;
  std::string name;
  std::string description;
  support::ServiceTime created;
  support::ServiceTime updated;
  std::vector<Chart> charts;  // one bad chart fails the whole collection
  bool is_public = false;

  bool operator==(const Collection&) const = default;

  static constexpr auto fields() {
    using S = Collection;
    using support::required;
    return support::record("Collection", required("id", &S::id), support::optional("cover", &S::cover),
                           required("owner", &S::owner), required("name", &S::name),
                           required("description", &S::description), required("created", &S::created),
                           required("updated", &S::updated), required("charts", &S::charts),
                           required("public", &S::is_public));
  }
};

struct Event {
  // The word of its paths on the service ("/event/{id}", "/event?page=…").
  static constexpr const char* QUERY_PATH = "event";

  std::int32_t id = 0;
  std::int32_t creator = 0;
  std::string name;
  std::string illustration;  // URL of the card picture
  support::ServiceTime time_start;
  support::ServiceTime time_end;

  bool operator==(const Event&) const = default;

  static constexpr auto fields() {
    using S = Event;
    using support::required;
    return support::record("Event", required("id", &S::id), required("creator", &S::creator),
                           required("name", &S::name), required("illustration", &S::illustration),
                           required("timeStart", &S::time_start), required("timeEnd", &S::time_end));
  }
};

// One row of an event's leaderboard.
struct LdbItem {
  std::int32_t player = 0;
  std::int32_t rank = 0;
  std::int32_t score = 0;

  bool operator==(const LdbItem&) const = default;

  static constexpr auto fields() {
    using S = LdbItem;
    using support::required;
    return support::record("LdbItem", required("player", &S::player), required("rank", &S::rank),
                           required("score", &S::score));
  }
};

// The logged-in player's standing in an event.
struct Status {
  bool joined = false;
  std::optional<std::int32_t> rank;
  std::optional<std::int32_t> score;

  bool operator==(const Status&) const = default;

  static constexpr auto fields() {
    using S = Status;
    return support::record("Status", support::required("joined", &S::joined),
                           support::optional("rank", &S::rank), support::optional("score", &S::score));
  }
};

}  // namespace tarvo::client
