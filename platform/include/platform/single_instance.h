#pragma once
// One running instance per user: a lock file held for the life of the process, and a
// Unix-domain socket beside it on which the running instance receives the argument of a
// later start. Both live in a folder only this user can enter.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/fd.h"
#include "support/error.h"

namespace platform {

// $XDG_RUNTIME_DIR/tarvo, else /tmp/tarvo-<uid>: made 0700 when missing, and used only
// when it is a folder (not a link) that this user owns with no group or other bits.
support::Result<std::filesystem::path> instance_folder();

enum class InstanceLock {
  Acquired,  // this process is the running instance; the lock stays held until it ends
  Held,      // another process holds it
};

// Takes "instance.lock" in `folder` (flock, close-on-exec, never released). An error is a
// lock that could not be tried at all.
support::Result<InstanceLock> acquire_instance_lock(const std::filesystem::path& folder);

// The socket's path; an error when it does not fit a socket address.
support::Result<std::string> handover_socket_path(const std::filesystem::path& folder);

// Sends `text` to the listener on the socket: only to a listener running as this user,
// all bytes, then the end of the message. An error when nobody listens or the peer is
// refused.
support::Result<void> send_handover(const std::filesystem::path& folder, const std::string& text);

struct HandoverLimits {
  std::size_t max_message = 64 * 1024;
  std::chrono::milliseconds peer_time = std::chrono::seconds(2);
};

// The listening socket of the running instance.
class HandoverListener {
 public:
  // Replaces a stale socket file, binds (0600) and listens.
  static support::Result<HandoverListener> bind(const std::filesystem::path& folder,
                                                HandoverLimits limits = {});
  // Waits for the next peer and reads its message to the end. Nothing for a peer of another
  // user (closed unread), one that sends nothing, one over the size limit or one slower
  // than the peer time; an error only when accepting itself fails.
  support::Result<std::optional<std::string>> receive();

 private:
  HandoverListener(UniqueFd fd, HandoverLimits limits) : fd_(std::move(fd)), limits_(limits) {}
  UniqueFd fd_;
  HandoverLimits limits_;
};

// The running program's own file (/proc/self/exe).
std::optional<std::filesystem::path> current_executable();

}  // namespace platform
