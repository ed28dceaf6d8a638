/*
 * Checks that sound functions look an id up in the context's table and hand the sound found there
 * to the installed back end, and that an unknown id panics.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/fixture.h"
#include "framework/audio.h"

using namespace framework;

namespace {

// Writes to a vector owned by the test, because set_sound_backend() takes ownership of the back
// end itself. The vector must exist for as long as calls can arrive.
class RecordingBackend final : public SoundBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}
  void play(const Sound& s, PlaySoundParams p) override {
    calls_.push_back(fmt::format("play {} looped={} volume={}", s.handle, p.looped, p.volume));
  }
  void stop(const Sound& s) override { calls_.push_back(fmt::format("stop {}", s.handle)); }
  void set_volume(const Sound& s, float v) override {
    calls_.push_back(fmt::format("volume {} {}", s.handle, v));
  }

 private:
  std::vector<std::string>& calls_;
};

class SoundTest : public fwtest::FrameworkTest {};

}  // namespace

TEST_F(SoundTest, OperationsReachTheBackEndWithTheTablesSound) {
  EXPECT_NE(dynamic_cast<NullSoundBackend*>(g().sound_backend.get()), nullptr);
  const SoundId click = add_sound(Sound{70});
  const SoundId music = add_sound(Sound{71});
  EXPECT_NE(click, music);

  std::vector<std::string> calls;
  set_sound_backend(std::make_unique<RecordingBackend>(calls));
  play_sound(music, {.looped = true, .volume = 0.5f});
  play_sound_once(click);
  set_sound_volume(music, 0.25f);
  stop_sound(music);
  // The handles 70 and 71 come from the table, not from the ids. play_sound_once() plays unlooped
  // at full volume.
  EXPECT_EQ(calls, (std::vector<std::string>{"play 71 looped=true volume=0.5",
                                             "play 70 looped=false volume=1", "volume 71 0.25", "stop 71"}));
}

TEST_F(SoundTest, AnIdMissingFromTheTableStopsTheProgram) {
  std::vector<std::string> calls;
  set_sound_backend(std::make_unique<RecordingBackend>(calls));
  const SoundId known = add_sound(Sound{1});
  // `known` is the newest id, so the one after it hasn't been given out.
  const SoundId missing = known + 1;
  const std::function<void()> operations[] = {
      [&] { play_sound(missing, {}); },
      [&] { play_sound_once(missing); },
      [&] { stop_sound(missing); },
      [&] { set_sound_volume(missing, 1); },
  };
  for (const auto& op : operations) EXPECT_EQ(fwtest::panic_message(op), "no entry found for key");
  // The lookup fails before the back end is reached, so nothing is recorded.
  EXPECT_TRUE(calls.empty());
}
