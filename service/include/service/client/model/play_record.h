#pragma once
// Play records as the service keeps them, leaderboard entries, and the body of a play
// upload.

#include <cstdint>
#include <optional>
#include <string>

#include "service/real.h"
#include "engine/config.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

using Mods = engine::config::Mods;

struct Record {
  std::int32_t id = 0;
  std::int32_t player = 0;
  std::int32_t chart = 0;
  std::int32_t score = 0;
  F32 accuracy;  // a fraction of 1
  std::int32_t perfect = 0;
  std::int32_t good = 0;
  std::int32_t bad = 0;
  std::int32_t miss = 0;
  F32 speed;
  std::int32_t max_combo = 0;
  bool full_combo = false;
  bool best = false;
  std::int32_t mods = 0;  // the `Mods` bits; the service sends the plain integer, not the flag text
  support::ServiceTime time;
  std::optional<F32> std_dev;    // spread of the hit timing, in seconds
  std::optional<F32> std_score;  // the purity score

  bool operator==(const Record&) const = default;

  static constexpr auto fields() {
    using S = Record;
    using support::optional;
    using support::required;
    return support::record(
        "Record", required("id", &S::id), required("player", &S::player), required("chart", &S::chart),
        required("score", &S::score), required("accuracy", &S::accuracy), required("perfect", &S::perfect),
        required("good", &S::good), required("bad", &S::bad), required("miss", &S::miss),
        required("speed", &S::speed), required("max_combo", &S::max_combo),
        required("full_combo", &S::full_combo), required("best", &S::best), required("mods", &S::mods),
        required("time", &S::time), optional("std", &S::std_dev), optional("std_score", &S::std_score));
  }
};

// A leaderboard row: `rank` beside the record's own keys in one object. The other keys are
// read as a `Record` once the object has ended, so a repeated `rank` and a missing one are
// told apart from the record's own errors. Never an array.
struct RankedRecord {
  std::uint32_t rank = 0;
  Record record;

  bool operator==(const RankedRecord&) const = default;

  static constexpr auto fields() {
    using S = RankedRecord;
    return support::record("RankedRecord", support::required("rank", &S::rank),
                           support::rest("record", &S::record));
  }
};

// The body of POST "/play/upload".
struct PlayUploadBody {
  std::int32_t chart = 0;
  std::string token;  // the finished play's record data, raw bytes; sent as Base64
  std::optional<support::UtcTime> chart_updated;  // of the downloaded copy that was played

  // {"chart":…,"token":…,"chartUpdated":… or null}, compact.
  std::string serialize() const;
};

// Standard Base64 with padding, on one line.
std::string base64(std::string_view bytes);

}  // namespace tarvo::client
