#pragma once
// The service's chart record, its short description for the data file, and the two one-key
// answers of chart endpoints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/client/model/object.h"
#include "service/client/model/user.h"
#include "service/data/records.h"
#include "service/real.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

struct Chart {
  // The word of its paths on the service ("/chart/{id}", "/chart?page=…").
  static constexpr const char* QUERY_PATH = "chart";

  std::int32_t id = 0;
  std::string name;
  std::string level;
  F32 difficulty;
  std::string charter;
  std::string composer;
  std::string illustrator;
  std::optional<std::string> description;
  bool ranked = false;
  bool reviewed = false;
  bool stable = false;
  bool stable_request = false;
  RemoteFile illustration;
  RemoteFile preview;
  RemoteFile file;
  ObjectRef<User> uploader;
  support::ServiceTime created;
  support::ServiceTime updated;
  support::ServiceTime chart_updated;
  std::vector<std::string> tags;
  std::optional<F32> rating;  // a fraction of the full mark

  bool operator==(const Chart&) const = default;

  // What the data file keeps of a downloaded chart.
  data::BriefChartInfo to_brief_info() const;

  static constexpr auto fields() {
    using S = Chart;
    using support::defaulted;
    using support::optional;
    using support::required;
    // `description` and `rating` may be null but are never left off the array form, so an
    // array needs all 21 values.
    return support::record("Chart", required("id", &S::id), required("name", &S::name),
                           required("level", &S::level), required("difficulty", &S::difficulty),
                           required("charter", &S::charter), required("composer", &S::composer),
                           required("illustrator", &S::illustrator), optional("description", &S::description),
                           required("ranked", &S::ranked), required("reviewed", &S::reviewed),
                           required("stable", &S::stable), required("stableRequest", &S::stable_request),
                           required("illustration", &S::illustration), required("preview", &S::preview),
                           required("file", &S::file), required("uploader", &S::uploader),
                           required("created", &S::created), required("updated", &S::updated),
                           required("chartUpdated", &S::chart_updated), defaulted("tags", &S::tags),
                           optional("rating", &S::rating));
  }
};

// The answer to a stabilization decision: non-zero when it concluded the stabilization.
struct StableR {
  std::int8_t status = 0;
  bool operator==(const StableR&) const = default;
  static constexpr auto fields() {
    return support::record("StableR", support::required("status", &StableR::status));
  }
};

// The answer to a checksum check.
struct VerifyR {
  bool ok = false;
  bool operator==(const VerifyR&) const = default;
  static constexpr auto fields() { return support::record("VerifyR", support::required("ok", &VerifyR::ok)); }
};

enum class ChartUpdateKind {
  none,         // the downloaded copy is current
  description,  // only the chart's description changed
  file,         // the chart file changed (and with it the leaderboard)
};

// How a downloaded copy stands against the service's chart. A copy that lacks `updated` or
// `chartUpdated` counts as holding its `created`.
ChartUpdateKind chart_update_kind(const data::BriefChartInfo& copy, const Chart& chart);

}  // namespace tarvo::client
