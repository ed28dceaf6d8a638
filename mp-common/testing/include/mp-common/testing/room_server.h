#pragma once
// A small multiplayer server for trying the client by hand and in tests: any token of up
// to 32 bytes signs a player in (the same token, the same player), rooms are created,
// joined, left, locked and cycled, chat and live play data are relayed to the room, and
// every command is answered. A Played report carries the score of the record lookup, when
// one is set (zeros otherwise). It listens on 127.0.0.1 only and never logs a token.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "support/runtime.h"

namespace tarvo_mp_common::testing {

class RoomServer {
 public:
  // What a room play's record holds, as the service keeps it.
  struct PlayedRecord {
    std::int32_t score = 0;
    float accuracy = 0;
    bool full_combo = false;
  };
  // Finds the record of a Played id; none (or no lookup) reports zeros.
  using RecordLookup = std::function<std::optional<PlayedRecord>(std::int32_t record_id)>;

  // Listens on 127.0.0.1 at `port` (0: a free one) and serves on the runtime's workers.
  explicit RoomServer(support::Runtime& runtime, std::uint16_t port = 0);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  std::uint16_t port() const;
  // Set before the players report; read on the runtime's workers.
  void set_record_lookup(RecordLookup lookup);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarvo_mp_common::testing
