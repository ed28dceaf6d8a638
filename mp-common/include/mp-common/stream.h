#pragma once
// One TCP connection to a multiplayer peer. The side that opens the connection writes the
// protocol version byte first; after that both directions are frames (Wire). Outgoing
// commands wait in a bounded queue that one send task turns into frames, so frames never
// interleave; a receive loop reads frames and hands each decoded command to a handler,
// awaiting it before it reads on. The client is MpStream<ClientCommand, ServerCommand>, a
// server (or a test double of one) the reverse.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include <asio/experimental/as_tuple.hpp>
#include <asio/awaitable.hpp>
#include <asio/buffer.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/concurrent_channel.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/use_future.hpp>
#include <asio/write.hpp>
#include <fmt/format.h>

#include "log/log.h"
#include "mp-common/wire.h"
#include "platform/os_error.h"
#include "support/error.h"
#include "support/panic.h"
#include "support/runtime.h"

namespace tarvo_mp_common {

inline constexpr std::string_view stream_log_target = "tarvo_mp_common";
inline constexpr std::size_t send_queue_capacity = 1024;
// The protocol version the opening side writes before its first frame.
inline constexpr std::uint8_t protocol_version = 1;

// Commands whose bytes must not reach a log line (the access token). Overloaded beside the
// command types that have such alternatives.
template <class T>
bool carries_secret(const T&) {
  return false;
}

namespace stream_detail {

// "[1, 2, 3]", at most `limit` bytes, then ", ..." when there were more.
std::string bytes_text(std::span<const std::uint8_t> bytes, std::size_t limit = SIZE_MAX);
// True on a worker thread of a runtime, where blocking on the queue could stall the very
// task that empties it.
bool on_runtime_worker();
std::unexpected<support::Error> io_error(const std::error_code& ec);

}  // namespace stream_detail

template <class Out, class In>
class MpStream {
 public:
  // Awaited for each decoded command before the next frame is read.
  using Handler = std::function<asio::awaitable<void>(In)>;
  // Told once when the receive loop ends by itself: the error that ended it (the peer
  // closed, a read failed, a refused length), or success after a packet that did not
  // decode. Not called once the stream has been dropped.
  using EndHandler = std::function<void(support::Result<void>)>;

  // Sets up the connection: no-delay, then with `version` that byte is written, without it
  // (the accepting side) one byte is read as the peer's version. Then the send task and the
  // receive loop start on the socket's executor.
  static asio::awaitable<support::Result<std::shared_ptr<MpStream>>> create(
      std::optional<std::uint8_t> version, asio::ip::tcp::socket socket, Handler handler,
      EndHandler on_end = {}) {
    asio::error_code ec;
    socket.set_option(asio::ip::tcp::no_delay(true), ec);
    if (ec) co_return stream_detail::io_error(ec);
    std::optional<std::uint8_t> peer_version;
    if (version) {
      const std::uint8_t byte = *version;
      auto [wec, n] = co_await asio::async_write(socket, asio::buffer(&byte, 1),
                                                 asio::experimental::as_tuple(asio::use_awaitable));
      if (wec) co_return stream_detail::io_error(wec);
    } else {
      std::uint8_t byte = 0;
      auto [rec, n] = co_await asio::async_read(socket, asio::buffer(&byte, 1),
                                                asio::experimental::as_tuple(asio::use_awaitable));
      if (rec) co_return stream_detail::io_error(rec);
      peer_version = byte;
    }
    // Reading and writing go through two descriptors of the one connection, so the send
    // task and the receive loop never share a socket object.
    const int copy = ::dup(socket.native_handle());
    if (copy < 0) co_return std::unexpected(platform::os_error("dup", errno));
    auto executor = socket.get_executor();
    asio::ip::tcp::socket writer(executor);
    writer.assign(socket.local_endpoint(ec).protocol(), copy, ec);
    if (ec) {
      ::close(copy);
      co_return stream_detail::io_error(ec);
    }

    auto core = std::make_shared<Core>(executor, std::move(socket), std::move(writer));
    std::shared_ptr<MpStream> stream(new MpStream(core, peer_version));
    asio::co_spawn(executor, send_task(core), asio::detached);
    asio::co_spawn(executor, receive_loop(core, std::move(handler), std::move(on_end)), asio::detached);
    co_return stream;
  }

  MpStream(const MpStream&) = delete;
  MpStream& operator=(const MpStream&) = delete;

  // Stops both tasks at once; commands still queued are never written.
  ~MpStream() {
    core_->stopped.store(true);
    core_->queue.close();
    // Shutting the connection down wakes a read or write in progress; the socket objects
    // themselves are touched only by their tasks.
    ::shutdown(core_->fd, SHUT_RDWR);
  }

  // The accepting side: the version byte the peer wrote.
  std::optional<std::uint8_t> peer_version() const { return peer_version_; }

  // Queues the command, waiting while the queue is full. Success means queued, not written.
  asio::awaitable<support::Result<void>> send(Out command) {
    auto [ec] = co_await core_->queue.async_send(asio::error_code(), std::move(command),
                                                 asio::experimental::as_tuple(asio::use_awaitable));
    if (ec) co_return closed();
    co_return support::Result<void>();
  }

  // The same from a thread outside the runtime (the window thread), blocking it while the
  // queue is full. Panics on a runtime worker.
  support::Result<void> blocking_send(Out command) {
    if (stream_detail::on_runtime_worker())
      support::panic("MpStream::blocking_send called on a runtime worker");
    auto done = core_->queue.async_send(asio::error_code(), std::move(command), asio::use_future);
    try {
      done.get();
    } catch (const std::system_error&) {
      return closed();
    }
    return {};
  }

  // Queues the command only when there is room at once: "queue full" otherwise. Live play
  // data goes this way, so a stalled connection never stalls the frame that produced it.
  support::Result<void> try_send(Out command) {
    if (core_->queue.try_send(asio::error_code(), std::move(command))) return {};
    if (!core_->queue.is_open()) return closed();
    return support::fail("queue full", support::ErrorKind::TooLarge);
  }

 private:
  using Queue = asio::experimental::concurrent_channel<void(asio::error_code, Out)>;

  struct Core {
    Core(asio::any_io_executor executor, asio::ip::tcp::socket r, asio::ip::tcp::socket w)
        : queue(executor, send_queue_capacity),
          reader(std::move(r)),
          writer(std::move(w)),
          fd(writer.native_handle()) {}
    Queue queue;
    asio::ip::tcp::socket reader;
    asio::ip::tcp::socket writer;
    const int fd;
    std::atomic<bool> stopped{false};
  };

  MpStream(std::shared_ptr<Core> core, std::optional<std::uint8_t> peer_version)
      : core_(std::move(core)), peer_version_(peer_version) {}

  static std::unexpected<support::Error> closed() { return support::fail("channel closed"); }

  static asio::awaitable<void> send_task(std::shared_ptr<Core> core) {
    WireBuffer payload;
    // A write error on a TCP connection is for good (a reset, a broken pipe). Later
    // commands fail with it without touching the socket again.
    std::error_code broken;
    for (;;) {
      auto [ec, command] =
          co_await core->queue.async_receive(asio::experimental::as_tuple(asio::use_awaitable));
      if (ec || core->stopped.load()) co_return;
      payload.clear();
      encode(command, payload);
      QUIL_TRACE(stream_log_target, "sending {} bytes ({}): {}", payload.size(), debug_text(command),
                 carries_secret(command) ? std::string("<redacted>") : stream_detail::bytes_text(payload));
      // The peer would end its receive loop on a longer frame, so it is not written.
      if (payload.size() > max_packet_size) {
        QUIL_ERROR(stream_log_target, "failed to send: {}", wire_error::packet_too_large);
        continue;
      }
      if (broken) {
        QUIL_ERROR(stream_log_target, "failed to send: {}", broken.message());
        continue;
      }
      const FramePrefix prefix = encode_frame_prefix(static_cast<std::uint32_t>(payload.size()));
      auto [pec, pn] =
          co_await asio::async_write(core->writer, asio::buffer(prefix.bytes.data(), prefix.size),
                                     asio::experimental::as_tuple(asio::use_awaitable));
      if (core->stopped.load()) co_return;
      if (!pec) {
        std::tie(pec, pn) = co_await asio::async_write(core->writer, asio::buffer(payload),
                                                       asio::experimental::as_tuple(asio::use_awaitable));
        if (core->stopped.load()) co_return;
      }
      // A failed write loses this command only; the next one is tried.
      if (pec) {
        broken = pec;
        QUIL_ERROR(stream_log_target, "failed to send: {}", pec.message());
      }
    }
  }

  static asio::awaitable<void> receive_loop(std::shared_ptr<Core> core, Handler handler, EndHandler on_end) {
    const auto end = [&](support::Result<void> why) {
      if (!core->stopped.load() && on_end) on_end(std::move(why));
    };
    FrameLengthReader lengths;
    std::vector<std::uint8_t> packet;
    for (;;) {
      std::optional<std::uint32_t> length;
      while (!length) {
        std::uint8_t byte = 0;
        auto [ec, n] = co_await asio::async_read(core->reader, asio::buffer(&byte, 1),
                                                 asio::experimental::as_tuple(asio::use_awaitable));
        if (ec) co_return end(stream_detail::io_error(ec));
        auto step = lengths.feed(byte);
        if (!step) co_return end(std::unexpected(std::move(step).error()));
        length = *step;
      }
      // The length is at most max_packet_size here: the reader refused anything longer.
      packet.resize(*length);
      auto [ec, n] = co_await asio::async_read(core->reader, asio::buffer(packet),
                                               asio::experimental::as_tuple(asio::use_awaitable));
      if (ec) co_return end(stream_detail::io_error(ec));
      QUIL_TRACE(stream_log_target, "received {} bytes: {}", packet.size(),
                 stream_detail::bytes_text(packet));
      auto command = decode_packet<In>(packet);
      if (!command) {
        QUIL_WARN(stream_log_target, "invalid packet: {} ({} bytes: {})", command.error().one_line(),
                  packet.size(), stream_detail::bytes_text(packet, 256));
        co_return end(support::Result<void>());
      }
      QUIL_TRACE(stream_log_target, "decodes to {}", debug_text(*command));
      co_await handler(std::move(*command));
      if (core->stopped.load()) co_return;
    }
  }

  std::shared_ptr<Core> core_;
  std::optional<std::uint8_t> peer_version_;
};

}  // namespace tarvo_mp_common
