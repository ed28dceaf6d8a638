#pragma once
// Discord rich presence: while a chart is played, what the player does appears in the
// Discord desktop client running on this machine. A presence thread connects to the
// client's local IPC socket, announces the application id and then sends the current
// activity whenever it changed. Nothing is shown or logged on failure: presence simply
// does not appear.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/presence_socket.h"

namespace engine {

struct PresenceActivity {
  std::string details;
  std::string state;
  std::int64_t start = 0;  // Unix seconds when the current play began; 0 or less: none
  bool operator==(const PresenceActivity&) const = default;
};

// The process-wide presence. The first call that leaves the switch on with an id set starts
// the presence thread, which then runs until the process ends.
void set_discord_enabled(bool on);
void set_discord_client_id(std::string id);
void set_presence(std::optional<PresenceActivity> activity);

// Frames of the IPC stream: opcode and payload length (both 32-bit little-endian), then
// the JSON payload.
inline constexpr std::uint32_t kMaxPresenceFrame = 0x100000;
std::string presence_frame(std::uint32_t opcode, std::string_view payload);
// {"client_id":"<id>","v":1}
std::string presence_handshake(std::string_view client_id);
// The SET_ACTIVITY command, compact, members in ascending byte order.
std::string presence_command(const std::optional<PresenceActivity>& activity, std::int64_t pid,
                             std::uint64_t nonce);

// Where the client's socket is looked for.
using platform::presence_socket_dir;

class DiscordPresence {
 public:
  struct Timings {
    std::chrono::milliseconds idle{500};           // switch off
    std::chrono::milliseconds no_client_id{1000};  // empty or blank id
    std::chrono::milliseconds ready_wait{5000};    // for the client's READY after the handshake
    std::chrono::milliseconds send_interval{2000};
    std::chrono::milliseconds backoff{5000};  // after a connection ends
  };

  DiscordPresence() : DiscordPresence(Timings{}) {}
  explicit DiscordPresence(Timings timings);
  // Stops the thread (the process-wide instance is never destroyed).
  ~DiscordPresence();
  DiscordPresence(const DiscordPresence&) = delete;
  DiscordPresence& operator=(const DiscordPresence&) = delete;

  void set_enabled(bool on);
  void set_client_id(std::string id);
  void set_activity(std::optional<PresenceActivity> activity);
  // The activity last set, which the thread sends next; none when cleared.
  std::optional<PresenceActivity> activity();

  static DiscordPresence& global();

 private:
  void ensure_started();
  void run();
  void connection(::platform::PresenceSocket& socket);
  // Sleeps up to d; false when the instance is being destroyed.
  bool sleep(std::chrono::milliseconds d);

  const Timings timings_;
  std::atomic<bool> enabled_{false};
  std::mutex id_mutex_;
  std::string client_id_;
  std::mutex activity_mutex_;
  std::optional<PresenceActivity> activity_;
  std::atomic<std::uint64_t> nonce_{0};

  std::once_flag started_;
  std::thread thread_;
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
};

}  // namespace engine
