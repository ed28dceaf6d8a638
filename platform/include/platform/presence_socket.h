#pragma once
// The local socket of the Discord desktop client: on Linux it listens on Unix-domain stream
// sockets "discord-ipc-0" … "discord-ipc-9" in the user's runtime folder.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/fd.h"

namespace platform {

// The folder searched for the sockets: $XDG_RUNTIME_DIR, else the first of TMPDIR, TMP,
// TEMP that is set, else /tmp.
std::filesystem::path presence_socket_dir();

// A connection to the client, owning its descriptor (close-on-exec).
class PresenceSocket {
 public:
  // The first discord-ipc-N that is a socket owned by this user, whose listening peer runs
  // as this user too; none when there is no such client.
  static std::optional<PresenceSocket> connect();

  explicit PresenceSocket(UniqueFd fd) noexcept : fd_(std::move(fd)) {}

  // All of `bytes` (never raising SIGPIPE); false once the connection is gone.
  bool send(std::string_view bytes);
  // Exactly `size` bytes; false at the end of the stream or on a failure.
  bool receive(void* data, std::size_t size);
  // A second descriptor of the same connection, for a reader on a thread of its own.
  std::optional<PresenceSocket> duplicate() const;
  // Ends the connection both ways: a read blocked on any descriptor of it returns.
  void shut_down();

  int fd() const noexcept { return fd_.get(); }

 private:
  UniqueFd fd_;
};

}  // namespace platform
