#pragma once
// In-process stand-ins of the platform's services, for tests of the code above them: each
// holds what the test sets and records what it is asked.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_open.h"
#include "platform/displays.h"
#include "platform/gamepad.h"
#include "platform/keyboard.h"
#include "platform/screen_saver.h"
#include "platform/spawn.h"

namespace platform::testing {

// Reports `down` while the window asked about is `focus` (and `focus` is not 0).
class FakeKeyboard final : public Keyboard {
 public:
  std::bitset<256> keys_down(std::uint64_t focus_window) override {
    asked.push_back(focus_window);
    if (focus_window == 0 || focus_window != focus) return {};
    return down;
  }
  std::bitset<256> down;
  std::uint64_t focus = 0;
  std::vector<std::uint64_t> asked;  // the focus window of every read
};

class FakePads final : public PadSource {
 public:
  std::optional<PadState> read(std::uint32_t pad) override {
    return pad < pads.size() ? pads[pad] : std::nullopt;
  }
  std::array<std::optional<PadState>, 4> pads;
};

class FakeScreenSaver final : public ScreenSaverControl {
 public:
  explicit FakeScreenSaver(std::vector<bool>& calls) : calls_(calls) {}
  void suspend(bool on) override { calls_.push_back(on); }

 private:
  std::vector<bool>& calls_;
};

// Reports the outputs the test sets.
class FakeDisplays final : public DisplayEnumerator {
 public:
  std::vector<DisplayOutput> outputs() override { return list; }
  std::vector<DisplayOutput> list;
};

// Records every target instead of starting a handler; fails with `failure` when it is set.
class RecordingOpener final : public DesktopOpener {
 public:
  support::Result<void> open(const std::string& target) override {
    if (failure) return support::fail(*failure, support::ErrorKind::Io);
    opened.push_back(target);
    return {};
  }
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

// Records every argument vector instead of starting a program; fails with `failure` when
// it is set.
class RecordingStarter final : public DetachedStarter {
 public:
  support::Result<void> start(std::span<const std::string> argv) override {
    if (failure) return support::fail(*failure, support::ErrorKind::Io);
    started.emplace_back(argv.begin(), argv.end());
    return {};
  }
  std::vector<std::vector<std::string>> started;
  std::optional<std::string> failure;
};

}  // namespace platform::testing
