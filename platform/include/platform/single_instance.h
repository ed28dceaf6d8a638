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

// "instance.lock" in a folder. The running instance removes it (and the socket) as it
// ends, while it still holds the lock; a start that opened the file before that and locks
// it after would hold a lock on a file nobody else can find, so `lock` checks that the
// file it locked is still the one at the path and else starts again on the new one.
class InstanceLockFile {
 public:
  // Opens the lock file, creating it when missing (close-on-exec: a program started later,
  // such as the update script's restart, must not inherit the lock). Not locked yet.
  static support::Result<InstanceLockFile> open(const std::filesystem::path& folder);
  // Takes the lock without waiting.
  support::Result<InstanceLock> lock();
  bool locked() const { return locked_; }
  // While locked: removes the hand-over socket and the lock file, then lets the lock go.
  // Nothing when not locked. Dropping the object lets the lock go and leaves the files.
  void remove_and_unlock();

 private:
  InstanceLockFile(std::filesystem::path folder, UniqueFd fd)
      : folder_(std::move(folder)), fd_(std::move(fd)) {}
  std::filesystem::path folder_;
  UniqueFd fd_;
  bool locked_ = false;
};

// Opens and takes "instance.lock" in `folder`; when acquired, the lock is held until
// `release_instance_lock` or the end of the process. An error is a lock that could not be
// tried at all.
support::Result<InstanceLock> acquire_instance_lock(const std::filesystem::path& folder);

// For the running instance's orderly end: removes the socket and lock file of every lock
// `acquire_instance_lock` took in this process, then releases them. A crashed instance
// leaves both files behind; the next start takes the lock and replaces the socket.
void release_instance_lock();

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
