#include "video/decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/testing/temp_dir.h"
#include "support/testing/eventually.h"

namespace {

using namespace std::chrono_literals;

std::string data_path(const std::string& name) { return std::string(TARVO_TEST_DATA) + "/" + name; }

std::unique_ptr<video::VideoDecoder> open(const std::string& name, video::DecoderOptions options = {}) {
  auto d = video::VideoDecoder::create(data_path(name), AV_PIX_FMT_YUV420P, std::move(options));
  EXPECT_TRUE(d) << (d ? "" : d.error().message());
  return d ? std::move(*d) : nullptr;
}

std::int64_t published(video::VideoDecoder& d) {
  std::lock_guard lock(d.output().lock);
  return d.output().pts;
}

// Waits (bounded, for slow machines) until the decoder has published a picture that
// satisfies `want` and stopped reading: the state a target leads to.
template <class F>
std::int64_t settle(video::VideoDecoder& d, F want) {
  const auto deadline = std::chrono::steady_clock::now() + support::testing::kHangLimit;
  std::uint64_t reads = ~0ull;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::int64_t pts = published(d);
    const std::uint64_t now = d.counters().packets_read.load();
    if (want(pts) && now == reads) return pts;
    reads = now;
    std::this_thread::sleep_for(60ms);
  }
  ADD_FAILURE() << "no settled picture; last " << published(d);
  return published(d);
}

// Milliseconds of a Matroska stream (time base 1/1000) at 30 pictures a second.
std::int64_t picture(int index) { return (index * 1000 + 15) / 30; }

}  // namespace

TEST(VideoDecoder, OpensWithTheStreamsFacts) {
  auto d = open("tiny30.mkv");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width(), 64u);
  EXPECT_EQ(d->height(), 48u);
  EXPECT_EQ(d->frame_rate().num, 30);
  EXPECT_EQ(d->frame_rate().den, 1);
  // Matroska leaves the stream's duration out: the container's 3 s stand in.
  EXPECT_EQ(d->time_base().num, 1);
  EXPECT_EQ(d->time_base().den, 1000);
  EXPECT_EQ(d->duration(), 3000);

  support::testing::TempDir dir;
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir.path() / name) << text;
    return (dir.path() / name).string();
  };
  struct Case {
    std::string path;
    video::DecoderOptions options;
    const char* error;
  };
  Case cases[] = {
      {data_path("short.wav"), {}, "no video stream found"},
      {data_path("live.mkv"), {}, "video duration unknown"},
      {data_path("odd.mkv"), {.max_side = 100, .on_error = {}}, "video size 101x75 is outside 1 to 100"},
      // Inputs that would make FFmpeg open other files are refused.
      {write("list.m3u8", "#EXTM3U\n#EXTINF:1,\n" + data_path("tiny30.mkv") + "\n"), {}, nullptr},
      {write("script.ffconcat", "ffconcat version 1.0\nfile " + data_path("tiny30.mkv") + "\n"), {}, nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = video::VideoDecoder::create(c.path, AV_PIX_FMT_YUV420P, std::move(c.options));
    ASSERT_FALSE(r);
    if (c.error) {
      EXPECT_EQ(r.error().message(), c.error);
    }
  }
}

TEST(VideoDecoder, FollowsItsTarget) {
  auto d = open("tiny30.mkv");
  ASSERT_TRUE(d);
  // A picture exactly at the target does not stop the thread: the next one is shown too,
  // and then it waits.
  EXPECT_EQ(settle(*d, [](std::int64_t pts) { return pts == picture(1); }), picture(1));
  const auto reads = d->counters().packets_read.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(d->counters().packets_read.load(), reads);

  // Forward, near and far: decoded up to, never sought.
  for (int index : {10, 75}) {
    d->set_target(picture(index) - 5);
    EXPECT_EQ(settle(*d, [&](std::int64_t pts) { return pts == picture(index); }), picture(index));
  }
  EXPECT_EQ(d->counters().seeks.load(), 0u);

  // Back by 2 s: one seek to the key picture before, then the first picture at or after.
  d->set_target(picture(15) + 1);
  EXPECT_EQ(settle(*d, [&](std::int64_t pts) { return pts == picture(16); }), picture(16));
  EXPECT_EQ(d->counters().seeks.load(), 1u);

  // Past the last picture: read to the end of the file, which is not an error (the last
  // shown picture stays); then nothing is read until the target moves.
  d->set_target(5000);
  const auto deadline = std::chrono::steady_clock::now() + support::testing::kHangLimit;
  while (d->counters().ends.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(d->counters().ends.load(), 1u);
  const auto at_end = d->counters().packets_read.load();
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(d->counters().packets_read.load(), at_end);
  EXPECT_EQ(d->counters().ends.load(), 1u);
  EXPECT_EQ(published(*d), picture(16));
  // Back inside: decoding goes on.
  d->set_target(picture(40));
  EXPECT_EQ(settle(*d, [&](std::int64_t pts) { return pts == picture(41); }), picture(41));
}

TEST(VideoDecoder, TargetsCountFromTheFirstPicture) {
  // The transport stream starts at 1.4 s: target 0 is its first picture, reached with at
  // most one seek.
  auto d = open("late.ts");
  ASSERT_TRUE(d);
  const std::int64_t pts = settle(*d, [](std::int64_t p) { return p >= 0; });
  EXPECT_GE(pts, 126000);  // 1.4 s at 90 kHz
  EXPECT_LE(pts, 126000 + 2 * 3000 + 3000);
  EXPECT_LE(d->counters().seeks.load(), 1u);
}

TEST(VideoDecoder, KeepsPublishingWhenThePicturesChangeSize) {
  auto d = open("resize.ts");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->width(), 64u);
  // Into the second half, where pictures are 32x24; the output stays at 64x48.
  const std::int64_t target = 90000 * 3 / 2;
  d->set_target(target);
  const std::int64_t pts = settle(*d, [&](std::int64_t p) { return p >= target + 126000; });
  EXPECT_GE(pts, target + 126000);
  std::lock_guard lock(d->output().lock);
  EXPECT_EQ(d->output().frame->width, 64);
  EXPECT_EQ(d->output().frame->height, 48);
}

TEST(VideoDecoder, AFailureWithdrawsThePictureAndReportsOnce) {
  std::atomic<int> failures = 0;
  std::string text;
  auto d = open("damaged.mkv", {.max_side = 4096, .on_error = [&](const video::AVError& e) {
                                  text = e.display();
                                  failures.fetch_add(1);
                                }});
  ASSERT_TRUE(d);
  // Keep moving the target forward so that the thread reaches the damaged pictures.
  for (int i = 0; i < 15 && failures.load() == 0; ++i) {
    d->set_target(picture(i));
    std::this_thread::sleep_for(20ms);
  }
  const auto deadline = std::chrono::steady_clock::now() + support::testing::kHangLimit;
  while (failures.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(failures.load(), 1);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(published(*d), -1);
  // The thread has ended; a new target changes nothing and the drop still returns.
  d->set_target(picture(3));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(published(*d), -1);
  EXPECT_EQ(failures.load(), 1);
}
