// The unlock scene's states over a fake video, music and loading scene on a hand-moved
// clock, and the missing video file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/scene/unlock.h"
#include "engine/testing/memory_fs.h"
#include "engine/time.h"
#include "support/runtime.h"

namespace {

using tarvo::scene::UnlockScene;
using State = UnlockScene::State;
namespace next = play::scene::next;

// The scene owns its fakes, so they write what happens to them here, by reference, and the test
// reads it. `position` goes the other way: `drive` sets it and `FakeMusic` reports it to the
// scene. It must outlive the scene.
struct Seen {
  std::vector<double> video_updates;
  std::vector<std::string> music;     // calls in order
  std::vector<double> loading_clock;  // the loading scene's clock at each of its updates
  double position = 0;
};

class FakeVideo final : public tarvo::scene::UnlockVideo {
 public:
  FakeVideo(Seen& seen, double duration) : seen_(seen), duration_(duration) {}
  double duration() const override { return duration_; }
  // The times are kept as passed, so a test can see how far past its end the video was driven.
  support::Result<void> update(double t) override {
    seen_.video_updates.push_back(t);
    return {};
  }
  void render(double, float) override {}

 private:
  Seen& seen_;
  double duration_;
};

class FakeMusic final : public tarvo::scene::UnlockMusic {
 public:
  explicit FakeMusic(Seen& seen) : seen_(seen) {}
  // Not logged, so the expected lists hold nothing but seek, play and pause.
  support::Result<void> recover_if_needed() override { return {}; }
  support::Result<void> seek_to(double t) override {
    // The cast drops the fraction: "seek 0" stands for any time from 0 up to just below 1 s.
    seen_.music.push_back("seek " + std::to_string(static_cast<int>(t)));
    return {};
  }
  support::Result<void> play() override {
    seen_.music.push_back("play");
    return {};
  }
  support::Result<void> pause() override {
    seen_.music.push_back("pause");
    return {};
  }
  double position() const override { return seen_.position; }

 private:
  Seen& seen_;
};

// Stands for the game scene. It does nothing, as the tests only compare its address.
class Blank final : public play::scene::Scene {
 public:
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager&) override { return {}; }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager&) override { return next::None{}; }
};

// Hands out the game scene (or its failure) once its own clock reaches `ready_at`.
class FakeLoading final : public play::scene::Scene {
 public:
  // `ready_at` is measured on the clock passed to this scene, which is not the one that the unlock
  // scene resets between its states.
  FakeLoading(Seen& seen, double ready_at, bool fails) : seen_(seen), ready_at_(ready_at), fails_(fails) {}
  support::Result<void> enter(engine::TimeManager&, std::optional<framework::RenderTarget>) override {
    return {};
  }
  support::Result<void> update(engine::TimeManager& clock) override {
    seen_.loading_clock.push_back(clock.now());
    return {};
  }
  support::Result<void> render(engine::TimeManager&, ui::Ui&) override { return {}; }
  play::scene::NextScene next_scene(engine::TimeManager& clock) override {
    // `done_` makes the result a one-time thing: once it has been handed out, later calls say
    // `None`, so the unlock scene must keep what it got.
    if (done_ || clock.now() < ready_at_) return next::None{};
    done_ = true;
    // The failure travels as a `std::string`, the type the test casts it back to.
    if (fails_) return next::PopWithResult{std::string("load failed")};
    // The raw pointer stays behind while ownership moves into the `Replace`, so the test can tell
    // whether this very scene came through.
    game = new Blank;
    return next::Replace{std::unique_ptr<play::scene::Scene>(game)};
  }
  play::scene::Scene* game = nullptr;

 private:
  Seen& seen_;
  double ready_at_;
  bool fails_;
  bool done_ = false;
};

// What `drive` saw. `next` stays empty if the scene never handed anything over.
struct Drive {
  std::vector<std::pair<double, State>> changes;  // scene time of each state change
  std::optional<play::scene::NextScene> next;
  double ended_at = 0;
};

// Frames of 1/60 s until the scene hands out a next scene (at most 20 s).
Drive drive(UnlockScene& scene, double& now, engine::TimeManager& clock, Seen& seen, double music_ends = -1) {
  Drive run;
  // Times are reported relative to this, since the fixture's clock doesn't start at 0.
  const double start = now;
  EXPECT_TRUE(scene.enter(clock, std::nullopt));
  State last = scene.state();
  for (int i = 0; i < 1200; ++i) {
    now += 1.0 / 60.0;
    // Sound runs along with the clock and stops at `music_ends`, as a finished track would. The
    // default of -1 leaves the position alone, for videos without music.
    if (scene.state() == State::Playing && music_ends >= 0) seen.position = std::min(clock.now(), music_ends);
    EXPECT_TRUE(scene.update(clock));
    // Looked at once per frame, so a change is known only to within 1/60 s, which is why the tests
    // allow some tolerance.
    if (scene.state() != last) {
      run.changes.emplace_back(now - start, scene.state());
      last = scene.state();
    }
    auto next = scene.next_scene(clock);
    if (!std::holds_alternative<next::None>(next)) {
      run.next = std::move(next);
      run.ended_at = now - start;
      return run;
    }
  }
  // Reached only after 1200 frames without a next scene; the caller's check of `next` then fails.
  return run;
}

// No `music` leaves both the player and its length unset, which is how a video without sound looks
// to the scene.
UnlockScene::Parts parts(Seen& seen, double video, std::optional<double> music, FakeLoading*& loading,
                         double ready_at, bool fails = false) {
  UnlockScene::Parts p;
  p.video = std::make_unique<FakeVideo>(seen, video);
  if (music) {
    p.music = std::make_unique<FakeMusic>(seen);
    p.music_length = *music;
  }
  auto l = std::make_unique<FakeLoading>(seen, ready_at, fails);
  // Taken before the move, as the scene owns the loading scene afterwards; the pointer is good
  // only while it does.
  loading = l.get();
  p.loading = std::move(l);
  return p;
}

class Unlock : public ::testing::Test {
 protected:
  // Declared before `clock`, whose function reads it, so it already has its value when the clock
  // is made. Starting away from 0 shows up code that takes the time as counted from the start.
  double now = 50.0;
  engine::TimeManager clock = engine::TimeManager::manual([this] { return now; });
  Seen seen;
  FakeLoading* loading = nullptr;
};

// The game is ready at 1 s, while the video still plays. Even so the scene goes through all its
// states: 0.5 + 2 + 1/60 + 1 + 1/60, a hand-over at about 3.53 s.
TEST_F(Unlock, TheGameReadyBeforeTheVideoEndsWaitsForTheSpinner) {
  UnlockScene scene(parts(seen, 2.0, std::nullopt, loading, 1.0));
  const Drive run = drive(scene, now, clock, seen);
  ASSERT_EQ(run.changes.size(), 4u);
  // 0.5 s of black; the video; one update of Blank2; at least 1 s of spinner; the dimmed
  // illustration until the next update hands over.
  EXPECT_EQ(run.changes[0].second, State::Playing);
  EXPECT_NEAR(run.changes[0].first, 0.5, 0.02);
  EXPECT_EQ(run.changes[1].second, State::Blank2);
  EXPECT_NEAR(run.changes[1].first, 2.5, 0.05) << "a video without sound ends with its picture";
  EXPECT_EQ(run.changes[2].second, State::Loading);
  EXPECT_NEAR(run.changes[2].first - run.changes[1].first, 1.0 / 60, 1e-6);
  EXPECT_EQ(run.changes[3].second, State::Blank3);
  EXPECT_NEAR(run.changes[3].first - run.changes[2].first, 1.0, 0.02);
  ASSERT_TRUE(run.next && std::holds_alternative<next::Replace>(*run.next));
  // The same object, not merely some scene: the game that was ready early was kept until now.
  EXPECT_EQ(std::get<next::Replace>(*run.next).scene.get(), loading->game);
  EXPECT_NEAR(run.ended_at - run.changes[3].first, 1.0 / 60, 1e-6);
  EXPECT_TRUE(seen.music.empty());
  ASSERT_FALSE(seen.video_updates.empty());
  // The last update may overshoot the video's end by one frame, but no more.
  EXPECT_LE(seen.video_updates.back(), 2.0 + 1.0 / 60);
  // The loading scene's clock ran on through every reset of the scene's own.
  for (std::size_t i = 1; i < seen.loading_clock.size(); ++i)
    ASSERT_GT(seen.loading_clock[i], seen.loading_clock[i - 1]);
}

TEST_F(Unlock, LongerSoundKeepsTheVideoOnScreenAndDrivesTheClock) {
  // A video of 1 s with 3 s of sound: Playing has to last about 3 s, so the longer of the two
  // decides.
  UnlockScene scene(parts(seen, 1.0, 3.0, loading, 0.2));
  const Drive run = drive(scene, now, clock, seen, 3.0);
  ASSERT_GE(run.changes.size(), 2u);
  EXPECT_EQ(run.changes[1].second, State::Blank2);
  EXPECT_NEAR(run.changes[1].first - run.changes[0].first, 3.0, 0.05) << "until the sound has ended";
  // The music is started once from the beginning, and nothing pauses it on the way to the game.
  EXPECT_EQ(seen.music, (std::vector<std::string>{"seek 0", "play"}));
}

TEST_F(Unlock, AGameReadyLateEndsTheWaitAtOnceFromBlank2) {
  // Ready long after the video: the spinner shows until it is, then the hand-over.
  UnlockScene scene(parts(seen, 0.5, std::nullopt, loading, 4.0));
  const Drive run = drive(scene, now, clock, seen);
  ASSERT_TRUE(run.next && std::holds_alternative<next::Replace>(*run.next));
  ASSERT_EQ(run.changes.size(), 4u);
  EXPECT_EQ(run.changes[2].second, State::Loading);
  EXPECT_EQ(run.changes[3].second, State::Blank3);
  EXPECT_NEAR(run.changes[3].first, 4.0, 0.05) << "Loading lasts until the game scene is ready";
}

TEST_F(Unlock, ALoadingFailurePopsWithItsResult) {
  // The failure comes at 0.3 s, within the opening 0.5 s of black. It must pop the scene right
  // then, without waiting for video or spinner.
  UnlockScene scene(parts(seen, 2.0, std::nullopt, loading, 0.3, true));
  const Drive run = drive(scene, now, clock, seen);
  ASSERT_TRUE(run.next && std::holds_alternative<next::PopWithResult>(*run.next));
  EXPECT_EQ(std::any_cast<std::string>(std::get<next::PopWithResult>(*run.next).value), "load failed");
  EXPECT_NEAR(run.ended_at, 0.3, 0.02);
}

TEST_F(Unlock, TouchesDoNothingAndPauseStopsTheMusic) {
  // The scene is never entered here, so no seek appears in the list and the calls come from
  // `pause` and `resume` alone.
  UnlockScene scene(parts(seen, 1.0, 1.0, loading, 0.2));
  framework::Touch touch;
  auto used = scene.touch(clock, touch);
  ASSERT_TRUE(used);
  // False tells the caller that the touch was not used.
  EXPECT_FALSE(*used);
  ASSERT_TRUE(scene.pause(clock));
  ASSERT_TRUE(scene.resume(clock));
  EXPECT_EQ(seen.music, (std::vector<std::string>{"pause", "play"}));
}

TEST(UnlockFile, AMissingVideoFailsWithItsContext) {
  support::Runtime rt;
  auto guard = rt.enter();
  struct Row {
    std::optional<std::string> unlock_video;
    std::string read;
  };
  // Without a name in the chart's info the scene looks for "unlock.mp4"; a name given there is
  // used instead.
  for (const Row& r : {Row{std::nullopt, "unlock.mp4"}, Row{"intro.mp4", "intro.mp4"}}) {
    // Held by the test as well, because the file system itself moves into the request; `reads` is
    // looked at after the task is done.
    auto files = std::make_shared<engine::testing::MemoryFs::Shared>();
    play::scene::PlayRequest request;
    request.info.unlock_video = r.unlock_video;
    request.fs = std::make_unique<engine::testing::MemoryFs>(files);
    auto task = UnlockScene::create(std::move(request));
    // Bounded, so that a task that never finishes fails the next check instead of hanging the
    // test.
    for (int i = 0; i < 100000 && !task.poll(); ++i) std::this_thread::yield();
    ASSERT_TRUE(task.done());
    auto made = task.take_result();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "Cannot find unlock video file!");
    // Exactly one read: after a miss under the chart's own name, the default name is not tried.
    EXPECT_EQ(files->reads, std::vector<std::string>{r.read});
  }
}

}  // namespace
