/*
 * Shows the player's current activity in Discord over its local socket. Setters only store the
 * wanted state under locks or in an atomic; a background thread, started once when the feature is
 * enabled, does the socket work. That thread connects, sends the handshake, then compares the
 * stored activity with the last one sent and writes a command when they differ. A second thread
 * per connection reads the incoming frames, and a lost connection is retried after a pause.
 */
#include "engine/desktop/presence.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "support/json/read.h"
#include "support/json/value.h"
#include "support/json/write.h"
#include "support/panic.h"
#include "support/thread.h"

namespace engine {

namespace {

using support::json::Member;
using support::json::Value;

std::string compact_sorted(const Value& v) {
  std::string out;
  support::json::JsonSink sink(out, {.sort_keys = true});
  support::codec::write_value(sink, v);
  return out;
}

// Empty texts and a start of 0 or less are left out of the object rather than sent as blank
// values.
Value activity_value(const PresenceActivity& a) {
  Value::Object o;
  o.push_back({"assets", Value::Object{{"large_text", "DAVERA"}}});
  if (!a.details.empty()) o.push_back({"details", a.details});
  o.push_back({"instance", false});
  if (!a.state.empty()) o.push_back({"state", a.state});
  if (a.start > 0) o.push_back({"timestamps", Value::Object{{"start", a.start}}});
  return o;
}

// Least significant byte first, whatever the host's order: 258 becomes 02 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Inverse of put_u32. Each byte is widened before its shift, because a top byte of 0x80 or more
// would not fit a signed int once shifted by 24.
std::uint32_t get_u32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

bool write_frame(::platform::PresenceSocket& socket, std::uint32_t opcode, std::string_view payload) {
  return socket.send(presence_frame(opcode, payload));
}

// True for an empty string too. The unsigned char matters, since isspace is undefined for negative
// values.
bool blank(std::string_view s) {
  for (unsigned char c : s)
    if (!std::isspace(c)) return false;
  return true;
}

// The reader's one message to the presence thread: the client answered READY.
struct ReadySignal {
  std::mutex mutex;
  std::condition_variable cv;
  bool ready = false;
};

// Reads frames until the stream ends, fails or brings a frame above the size cap; signals
// the first READY. Owns its own descriptor of the socket.
void discord_ipc_reader(::platform::PresenceSocket socket, std::shared_ptr<ReadySignal> signal) {
  bool signalled = false;
  std::string payload;
  for (;;) {
    unsigned char header[8];
    if (!socket.receive(header, sizeof header)) break;
    const std::uint32_t length = get_u32(header + 4);
    // Checked before the resize, so a bad length cannot force a huge allocation.
    if (length > kMaxPresenceFrame) break;  // "discord frame too large"
    payload.resize(length);
    if (!socket.receive(payload.data(), length)) break;
    // Later frames are still read in full, which keeps the stream drained and lets the loop notice
    // its end.
    if (signalled) continue;
    auto value = support::json::read_value(payload);
    if (!value) continue;
    const Value* cmd = value->find("cmd");
    if (cmd && cmd->is_string() && cmd->as_string() == "READY") {
      {
        std::lock_guard lock(signal->mutex);
        signal->ready = true;
      }
      signal->cv.notify_all();
      signalled = true;
    }
  }
}

// Every presence thread is required, and reports its own crashes.
template <class F>
std::thread spawn(std::string name, F&& f) {
  return support::spawn_required_named_thread(std::move(name), std::forward<F>(f));
}

}  // namespace

// Eight header bytes, then the payload: opcode 1 with 5 bytes of text gives 01 00 00 00 05 00 00
// 00 and the text, 13 bytes in total.
std::string presence_frame(std::uint32_t opcode, std::string_view payload) {
  std::string out;
  out.reserve(8 + payload.size());
  put_u32(out, opcode);
  put_u32(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

std::string presence_handshake(std::string_view client_id) {
  return compact_sorted(Value::Object{{"client_id", client_id}, {"v", 1}});
}

std::string presence_command(const std::optional<PresenceActivity>& activity, std::int64_t pid,
                             std::uint64_t nonce) {
  Value args = Value::Object{{"activity", activity ? activity_value(*activity) : Value()}, {"pid", pid}};
  return compact_sorted(
      Value::Object{{"args", args}, {"cmd", "SET_ACTIVITY"}, {"nonce", std::to_string(nonce)}});
}

DiscordPresence::DiscordPresence(Timings timings) : timings_(timings) {}

DiscordPresence::~DiscordPresence() {
  {
    // Setting the flag under the mutex keeps a thread that is about to wait in sleep from missing
    // the notification.
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

DiscordPresence& DiscordPresence::global() {
  static DiscordPresence* instance = new DiscordPresence;  // its thread runs until exit
  return *instance;
}

void DiscordPresence::set_enabled(bool on) {
  enabled_.store(on, std::memory_order_relaxed);
  if (on) ensure_started();
}

// A new id takes effect at the next connection; one already open keeps the id from its handshake.
void DiscordPresence::set_client_id(std::string id) {
  {
    std::lock_guard lock(id_mutex_);
    client_id_ = std::move(id);
  }
  if (enabled_.load(std::memory_order_relaxed)) ensure_started();
}

void DiscordPresence::set_activity(std::optional<PresenceActivity> activity) {
  std::lock_guard lock(activity_mutex_);
  activity_ = std::move(activity);
}

std::optional<PresenceActivity> DiscordPresence::activity() {
  std::lock_guard lock(activity_mutex_);
  return activity_;
}

void DiscordPresence::ensure_started() {
  // The thread outlives a later set_enabled(false), falling back to idle sleeps, so enabling again
  // needs no new thread.
  std::call_once(started_, [this] { thread_ = spawn("presence", [this] { run(); }); });
}

// Returns false once the object is stopping, at once if it already was; callers must then return
// so that the destructor's join can finish.
bool DiscordPresence::sleep(std::chrono::milliseconds d) {
  std::unique_lock lock(stop_mutex_);
  return !stop_cv_.wait_for(lock, d, [this] { return stopping_; });
}

void DiscordPresence::run() {
  for (;;) {
    if (!enabled_.load(std::memory_order_relaxed)) {
      if (!sleep(timings_.idle)) return;
      continue;
    }
    std::string id;
    {
      std::lock_guard lock(id_mutex_);
      id = client_id_;
    }
    if (blank(id)) {
      if (!sleep(timings_.no_client_id)) return;
      continue;
    }
    if (auto socket = ::platform::PresenceSocket::connect()) {
      if (write_frame(*socket, 0, presence_handshake(id))) connection(*socket);
      // Shutting the socket down ends the reader's blocking read as well.
      socket->shut_down();
    }
    // Reached after a failed connect, a failed handshake and a closed connection alike, so retries
    // are always spaced out.
    if (!sleep(timings_.backoff)) return;
  }
}

void DiscordPresence::connection(::platform::PresenceSocket& socket) {
  auto reader_socket = socket.duplicate();
  if (!reader_socket) return;
  auto signal = std::make_shared<ReadySignal>();
  std::thread reader =
      spawn("presence-reader", [reader_socket = std::move(*reader_socket), signal]() mutable {
        discord_ipc_reader(std::move(reader_socket), signal);
      });
  // Covers every return below: the shutdown unblocks the reader, then the join. Destroying a
  // joinable std::thread would terminate the process.
  struct JoinReader {
    ::platform::PresenceSocket& socket;
    std::thread& t;
    ~JoinReader() {
      socket.shut_down();
      t.join();
    }
  } join_reader{socket, reader};

  // Wait for READY, but go on sending after the full wait whether or not it came.
  const auto deadline = std::chrono::steady_clock::now() + timings_.ready_wait;
  // Waits in slices of at most 20 ms because the destructor notifies stop_cv_, not this condition
  // variable; stopping_ has to be looked at in between.
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::unique_lock lock(signal->mutex);
    if (signal->cv.wait_for(
            lock,
            std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)),
            [&] { return signal->ready; }))
      break;
    lock.unlock();
    std::lock_guard stop(stop_mutex_);
    if (stopping_) return;
  }

  const std::int64_t pid = ::getpid();
  // The outer optional is empty until something was sent on this connection, the inner one when
  // "no activity" was sent. The first pass therefore always sends, even without an activity.
  std::optional<std::optional<PresenceActivity>> last_sent;
  while (enabled_.load(std::memory_order_relaxed)) {
    std::optional<PresenceActivity> activity;
    {
      // Copied out so that set_activity never waits for a socket write.
      std::lock_guard lock(activity_mutex_);
      activity = activity_;
    }
    // Counts passes, not commands: sends on the first and fourth pass carry numbers three apart.
    // It runs on across connections.
    const std::uint64_t nonce = ++nonce_;
    // The pid never changes within a connection, so the activity alone tells commands apart.
    if (!last_sent || *last_sent != activity) {
      // On failure run reconnects, and as last_sent is local, the current activity goes out again.
      if (!write_frame(socket, 1, presence_command(activity, pid, nonce))) return;
      last_sent = std::move(activity);
    }
    // Of several activities set within one interval, only the latest is sent.
    if (!sleep(timings_.send_interval)) return;
  }
}

void set_discord_enabled(bool on) { DiscordPresence::global().set_enabled(on); }
void set_discord_client_id(std::string id) { DiscordPresence::global().set_client_id(std::move(id)); }
void set_presence(std::optional<PresenceActivity> activity) {
  DiscordPresence::global().set_activity(std::move(activity));
}

}  // namespace engine
