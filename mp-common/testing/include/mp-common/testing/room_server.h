#pragma once
// A small multiplayer server for trying the client by hand and in tests: any token of up
// to 32 bytes signs a player in (the same token, the same player), rooms are created,
// joined, left, locked and cycled, chat and live play data are relayed to the room, and
// every command is answered. It listens on 127.0.0.1 only and never logs a token.

#include <cstdint>
#include <memory>

#include "support/runtime.h"

namespace tarvo_mp_common::testing {

class RoomServer {
 public:
  // Listens on 127.0.0.1 at `port` (0: a free one) and serves on the runtime's workers.
  explicit RoomServer(support::Runtime& runtime, std::uint16_t port = 0);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  std::uint16_t port() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace tarvo_mp_common::testing
