#pragma once
// The small answers of single endpoints. Each is named "Resp" in read errors, as the
// endpoint's own answer; every key is required.

#include <cstdint>
#include <string>

#include "service/real.h"
#include "support/datetime.h"
#include "support/record.h"

namespace tarvo::client {

// POST "/play/upload".
struct PlayUploadResp {
  std::int32_t id = 0;  // the stored play record
  double exp_delta = 0;
  bool new_best = false;
  std::uint32_t improvement = 0;  // how much the best score rose
  F32 new_rks;

  bool operator==(const PlayUploadResp&) const = default;

  static constexpr auto fields() {
    using S = PlayUploadResp;
    using support::required;
    return support::record("Resp", required("id", &S::id), required("expDelta", &S::exp_delta),
                           required("newBest", &S::new_best), required("improvement", &S::improvement),
                           required("newRks", &S::new_rks));
  }
};

// GET "/chart/{}/rate": the player's own rating.
struct RateResp {
  std::int16_t score = 0;
  bool operator==(const RateResp&) const = default;
  static constexpr auto fields() {
    return support::record("Resp", support::required("score", &RateResp::score));
  }
};

// GET "/collection/{}/like".
struct LikeResp {
  bool like = false;
  bool operator==(const LikeResp&) const = default;
  static constexpr auto fields() {
    return support::record("Resp", support::required("like", &LikeResp::like));
  }
};

// POST "/upload/{}": the stored file's id, a JSON string.
struct UploadResp {
  std::string id;
  bool operator==(const UploadResp&) const = default;
  static constexpr auto fields() { return support::record("Resp", support::required("id", &UploadResp::id)); }
};

// POST "/me/web-ticket".
struct TicketResp {
  std::string ticket;
  bool operator==(const TicketResp&) const = default;
  static constexpr auto fields() {
    return support::record("Resp", support::required("ticket", &TicketResp::ticket));
  }
};

// GET "/message/has_new".
struct HasNewResp {
  bool has = false;
  bool operator==(const HasNewResp&) const = default;
  static constexpr auto fields() {
    return support::record("Resp", support::required("has", &HasNewResp::has));
  }
};

// POST "/chart/{}/review" approving.
struct ReviewResp {
  bool passed = false;
  bool operator==(const ReviewResp&) const = default;
  static constexpr auto fields() {
    return support::record("Resp", support::required("passed", &ReviewResp::passed));
  }
};

// POST "/chart/upload".
struct ChartUploadResp {
  std::int32_t id = 0;
  support::ServiceTime created;
  bool operator==(const ChartUploadResp&) const = default;
  static constexpr auto fields() {
    using S = ChartUploadResp;
    return support::record("Resp", support::required("id", &S::id),
                           support::required("created", &S::created));
  }
};

// PATCH "/chart/{}".
struct ChartEditResp {
  support::ServiceTime updated;
  support::ServiceTime chart_updated;
  bool operator==(const ChartEditResp&) const = default;
  static constexpr auto fields() {
    using S = ChartEditResp;
    return support::record("Resp", support::required("updated", &S::updated),
                           support::required("chartUpdated", &S::chart_updated));
  }
};

}  // namespace tarvo::client
