// The client's stream against a peer socket that the test drives by hand on loopback.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/use_future.hpp>
#include <asio/write.hpp>

#include "log/log.h"
#include "mp-common/commands.h"
#include "mp-common/stream.h"
#include "support/testing.h"
#include "support/testing/eventually.h"

namespace mp = tarvo_mp_common;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using ClientStream = mp::MpStream<mp::ClientCommand, mp::ServerCommand>;
using CC = mp::ClientCommand;
using SC = mp::ServerCommand;

namespace {

Bytes encoded(const CC& c) {
  Bytes out;
  mp::encode(c, out);
  return out;
}

// A command of about 1.9 MB: a few of them fill the connection's buffers while the peer
// does not read.
CC big_touches() {
  std::vector<mp::TouchFrame> frames(1500);
  for (auto& f : frames) f.points.assign(255, {std::int8_t{1}, mp::CompactPos(1.0f, 2.0f)});
  return CC::Touches{std::make_shared<const std::vector<mp::TouchFrame>>(std::move(frames))};
}

class Loopback : public ::testing::Test {
 protected:
  // What the stream's handlers write on the runtime's threads comes first, so that it
  // outlives the runtime: a test that stops early leaves the receive loop running until the
  // runtime's threads are joined.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<SC> received;
  std::optional<support::Result<void>> ended;

  support::Runtime rt;
  asio::io_context peer_io;
  asio::ip::tcp::acceptor acceptor{peer_io, {asio::ip::make_address("127.0.0.1"), 0}};
  asio::ip::tcp::socket peer{peer_io};
  std::shared_ptr<ClientStream> stream;

  // Small socket buffers make a peer that does not read stall the send task at once.
  void open(bool small_buffers = false) {
    asio::ip::tcp::socket client(rt.executor());
    if (small_buffers) {
      acceptor.set_option(asio::socket_base::receive_buffer_size(16 * 1024));
      client.open(asio::ip::tcp::v4());
      client.set_option(asio::socket_base::send_buffer_size(16 * 1024));
    }
    client.connect(acceptor.local_endpoint());
    acceptor.accept(peer);
    // A peer read that never completes fails the test instead of hanging it.
    timeval limit{support::testing::kHangLimit.count(), 0};
    ::setsockopt(peer.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto handler = [this](SC c) -> asio::awaitable<void> {
      std::lock_guard lock(mutex);
      received.push_back(std::move(c));
      changed.notify_all();
      co_return;
    };
    auto on_end = [this](support::Result<void> why) {
      std::lock_guard lock(mutex);
      ended = std::move(why);
      changed.notify_all();
    };
    auto made = asio::co_spawn(rt.executor(),
                               ClientStream::create(mp::protocol_version, std::move(client), handler, on_end),
                               asio::use_future)
                    .get();
    ASSERT_TRUE(made) << made.error().one_line();
    stream = *made;
  }

  // The limit only ends a test that would hang: a loop reading 2 MiB on a busy machine may
  // take seconds.
  template <class P>
  bool wait_for(P pred) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, support::testing::kHangLimit, pred);
  }

  Bytes peer_read(std::size_t n) {
    Bytes out(n);
    asio::error_code ec;
    asio::read(peer, asio::buffer(out), ec);
    EXPECT_FALSE(ec) << ec.message();
    return out;
  }

  // One frame's payload, or nullopt at the end of the stream.
  std::optional<Bytes> peer_frame() {
    mp::FrameLengthReader lengths;
    for (;;) {
      std::uint8_t b;
      asio::error_code ec;
      if (asio::read(peer, asio::buffer(&b, 1), ec) != 1) return std::nullopt;
      auto step = lengths.feed(b);
      if (!step) return std::nullopt;
      if (*step) {
        Bytes payload(**step);
        asio::read(peer, asio::buffer(payload), ec);
        if (ec) return std::nullopt;
        return payload;
      }
    }
  }

  void peer_write(const Bytes& bytes) { asio::write(peer, asio::buffer(bytes)); }
};

}  // namespace

TEST_F(Loopback, VersionByteThenFrames) {
  open();
  EXPECT_EQ(peer_read(1), Bytes{0x01}) << "the version byte comes before any frame";

  ASSERT_TRUE(stream->try_send(CC::Ping{}));
  EXPECT_EQ(peer_read(2), (Bytes{0x01, 0x00}));

  // 1 tag byte + 2 length bytes + 197 text bytes: a payload of 200 bytes.
  const CC chat = CC::Chat{*mp::Varchar<200>::try_from(std::string(197, 'c'))};
  ASSERT_TRUE(stream->blocking_send(chat));
  const Bytes frame = peer_read(202);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 2), (Bytes{0xC8, 0x01}));
  EXPECT_EQ(Bytes(frame.begin() + 2, frame.end()), encoded(chat));

  auto sent = asio::co_spawn(rt.executor(), stream->send(CC::LockRoom{true}), asio::use_future).get();
  ASSERT_TRUE(sent);
  EXPECT_EQ(peer_read(3), (Bytes{0x02, 0x08, 0x01}));
}

TEST_F(Loopback, TheTokenNeverReachesTheLog) {
  tarvo_log::LogCapture capture;  // every level, the trace lines included
  open();
  peer_read(1);
  ASSERT_TRUE(stream->try_send(CC::Authenticate{*mp::Varchar<32>::try_from("s3cr3t-token")}));
  ASSERT_TRUE(peer_frame());
  bool traced = false;
  for (const auto& r : capture.records()) {
    for (const auto& [name, value] : r.fields) {
      EXPECT_EQ(value.find("s3cr3t"), std::string::npos) << value;
      // "s3cr3t-token" as the byte list would show it.
      EXPECT_EQ(value.find("115, 51, 99, 114, 51, 116"), std::string::npos) << value;
    }
    if (r.message && r.message->starts_with("sending ")) {
      traced = true;
      EXPECT_NE(r.message->find("<redacted>"), std::string::npos) << *r.message;
    }
  }
  EXPECT_TRUE(traced);
}

TEST_F(Loopback, FullQueueWaitsBlocksOrRefuses) {
  open(true);
  peer_read(1);
  const CC big = big_touches();
  ASSERT_TRUE(stream->try_send(big));
  // The send task takes the big command and is stuck writing it, since the peer does not
  // read; then the queue is filled. Its first bytes at the peer show it has taken it.
  ASSERT_TRUE(support::testing::eventually([&] { return peer.available() > 0; }));
  std::size_t pings = 0;
  support::Result<void> refused;
  while ((refused = stream->try_send(CC::Ping{}))) ++pings;
  EXPECT_EQ(refused.error().message(), "queue full");
  EXPECT_EQ(pings, mp::send_queue_capacity);

  std::atomic<bool> blocked_done{false};
  std::thread window([&] {
    EXPECT_TRUE(stream->blocking_send(CC::Ready{}));
    blocked_done = true;
  });
  auto waiting = asio::co_spawn(rt.executor(), stream->send(CC::Abort{}), asio::use_future);
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout) << "send returned with the queue full";
  EXPECT_FALSE(blocked_done) << "blocking_send returned with the queue full";

  // Draining the connection lets both through, in queue order after the pings.
  std::size_t frames = 0;
  Bytes last;
  while (frames < 1 + pings + 2) {
    auto f = peer_frame();
    ASSERT_TRUE(f) << "after " << frames << " frames";
    last = *f;
    ++frames;
  }
  window.join();
  EXPECT_TRUE(blocked_done);
  ASSERT_EQ(waiting.wait_for(support::testing::kHangLimit), std::future_status::ready);
  EXPECT_TRUE(waiting.get());
  EXPECT_TRUE(last == encoded(CC::Ready{}) || last == encoded(CC::Abort{}));
}

TEST_F(Loopback, AfterAResetEachQueuedCommandLogsOneError) {
  tarvo_log::LogCapture capture;
  open();
  peer_read(1);
  peer.set_option(asio::socket_base::linger(true, 0));
  peer.close();  // a reset, not an orderly close
  ASSERT_TRUE(wait_for([&] { return ended.has_value(); })) << "the receive loop did not see the reset";
  ASSERT_FALSE(*ended);

  const auto errors = [&] {
    std::size_t n = 0;
    for (const auto& r : capture.records()) {
      if (r.level == tarvo_log::Level::Error && r.message && r.message->starts_with("failed to send: ")) ++n;
    }
    return n;
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stream->try_send(CC::Ping{}));
  EXPECT_TRUE(support::testing::eventually([&] { return errors() >= 5; }));
  EXPECT_EQ(errors(), 5u);
  // The task goes on taking commands.
  ASSERT_TRUE(stream->blocking_send(CC::Ready{}));
  EXPECT_TRUE(support::testing::eventually([&] { return errors() >= 6; }));
  EXPECT_EQ(errors(), 6u);
}

TEST_F(Loopback, DroppingTheStreamWritesNothingQueued) {
  open();
  peer_read(1);
  const CC big = big_touches();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(stream->try_send(big));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(stream->try_send(CC::Ping{}));
  stream.reset();
  // Whatever had reached the connection arrives, then the end; never a Ping.
  const Bytes ping = encoded(CC::Ping{});
  while (auto f = peer_frame()) EXPECT_NE(*f, ping);
}

TEST_F(Loopback, ReceiveLoopStopsWhereTheStreamGoesWrong) {
  const Bytes pong = {0x01, 0x00};
  Bytes largest = {0x80, 0x80, 0x80, 0x01, 0x02, 0x00, 0xFB, 0xFF, 0x7F};  // Chat failure, 2,097,152 bytes
  largest.resize(4 + 2'097'152, 'x');

  struct Case {
    std::string label;
    Bytes stream;
    bool close_after = false;
    std::size_t handled;
    std::string end;  // empty: ended without error
  };
  const std::vector<Case> cases = {
      {"five-byte prefixes",
       {0x81, 0x80, 0x80, 0x80, 0x00, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00},
       false,
       1,
       "invalid length"},
      {"the largest packet, then one byte more",
       [&] {
         Bytes b = largest;
         b.insert(b.end(), {0x81, 0x80, 0x80, 0x01});
         return b;
       }(),
       false, 1, "data packet too large"},
      {"an empty packet ends the loop", {0x00, 0x01, 0x00}, false, 0, ""},
      {"an undecodable packet ends the loop", {0x01, 0x30, 0x01, 0x00}, false, 0, ""},
      {"the peer closes", pong, true, 1, "End of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    tarvo_log::LogCapture capture;
    {
      std::lock_guard lock(mutex);
      received.clear();
      ended.reset();
    }
    peer = asio::ip::tcp::socket(peer_io);
    open();
    peer_read(1);
    peer_write(c.stream);
    if (c.close_after) peer.close();
    ASSERT_TRUE(wait_for([&] { return ended.has_value(); }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(received.size(), c.handled);
    if (c.end.empty()) {
      EXPECT_TRUE(*ended);
      EXPECT_TRUE(capture.contains(tarvo_log::Level::Warn, "invalid packet: "));
    } else {
      ASSERT_FALSE(*ended);
      EXPECT_EQ(ended->error().message(), c.end);
    }
    stream.reset();
  }
}

TEST_F(Loopback, BlockingSendPanicsOnARuntimeWorker) {
  open();
  support::testing::QuietPanics quiet;
  auto message =
      asio::co_spawn(
          rt.executor(),
          [this]() -> asio::awaitable<std::string> {
            co_return support::testing::panic_message([&] { (void)stream->blocking_send(CC::Ping{}); });
          },
          asio::use_future)
          .get();
  EXPECT_NE(message.find("runtime worker"), std::string::npos) << message;
}

TEST_F(Loopback, APayloadAboveTheLargestPacketIsNotWritten) {
  tarvo_log::LogCapture capture;
  open();
  peer_read(1);
  // 1,700 frames of 255 points: about 2.18 MB, above the 2 MiB the peer accepts.
  std::vector<mp::TouchFrame> frames(1700);
  for (auto& f : frames) f.points.assign(255, {std::int8_t{1}, mp::CompactPos(1.0f, 2.0f)});
  ASSERT_TRUE(
      stream->try_send(CC::Touches{std::make_shared<const std::vector<mp::TouchFrame>>(std::move(frames))}));
  ASSERT_TRUE(stream->try_send(CC::Ping{}));
  EXPECT_EQ(peer_frame(), encoded(CC::Ping{})) << "the oversized frame reached the peer";
  EXPECT_TRUE(capture.contains(tarvo_log::Level::Error, "failed to send: data packet too large"));
}
