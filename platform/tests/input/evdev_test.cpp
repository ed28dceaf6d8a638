#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "evdev_pad.h"
#include "platform/gamepad.h"
#include "support/testing/temp_dir.h"

namespace {

using platform::PadState;
namespace xi = platform::xinput;

PadState buttons(std::uint16_t b) { return {b, 0, 0}; }
PadState triggers(std::uint8_t l, std::uint8_t r) { return {0, l, r}; }

// A fresh folder stands in for /dev/input.
using support::testing::TempDir;

void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(EvdevTest, EvdevControllersMapOntoXInputButtons) {
  using platform::evdev::Axis;
  using platform::evdev::Snapshot;
  auto with_keys = [](std::initializer_list<int> codes) {
    Snapshot s;
    for (int c : codes) s.keys.set(c);
    return s;
  };
  auto with_hat = [](int x, int y) {
    Snapshot s;
    s.hat_x = {x, -1, 1, true};
    s.hat_y = {y, -1, 1, true};
    return s;
  };
  auto with_triggers = [](Axis z, Axis rz) {
    Snapshot s;
    s.z = z;
    s.rz = rz;
    return s;
  };
  struct Case {
    std::string name;
    Snapshot snap;
    PadState expected;
  };
  const std::vector<Case> cases = {
      {"face buttons", with_keys({BTN_SOUTH, BTN_EAST, BTN_WEST, BTN_NORTH}),
       buttons(xi::kA | xi::kB | xi::kX | xi::kY)},
      {"start, select, sticks, shoulders",
       with_keys({BTN_START, BTN_SELECT, BTN_THUMBL, BTN_THUMBR, BTN_TL, BTN_TR}),
       buttons(xi::kStart | xi::kBack | xi::kLeftThumb | xi::kRightThumb | xi::kLeftShoulder |
               xi::kRightShoulder)},
      {"D-pad buttons", with_keys({BTN_DPAD_UP, BTN_DPAD_RIGHT}), buttons(xi::kDpadUp | xi::kDpadRight)},
      {"hat up-left", with_hat(-1, -1), buttons(xi::kDpadUp | xi::kDpadLeft)},
      {"hat down-right", with_hat(1, 1), buttons(xi::kDpadDown | xi::kDpadRight)},
      {"hat centred", with_hat(0, 0), buttons(0)},
      {"triggers scaled over their range", with_triggers({1023, 0, 1023, true}, {0, 0, 1023, true}),
       triggers(255, 0)},
      {"triggers with an offset range", with_triggers({0, -128, 127, true}, {127, -128, 127, true}),
       triggers(128, 255)},
      {"missing triggers and empty ranges read 0", with_triggers({5, 0, 0, true}, {900, 0, 1023, false}),
       triggers(0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PadState got = platform::evdev::pad_state(c.snap);
    EXPECT_EQ(got.buttons, c.expected.buttons);
    EXPECT_EQ(got.left_trigger, c.expected.left_trigger);
    EXPECT_EQ(got.right_trigger, c.expected.right_trigger);
  }
}

TEST(EvdevTest, NodesThatAreNoReadablePadsAreNotConnected) {
  TempDir dir;
  write_file(dir / "event0", "not a device");
  write_file(dir / "event7", "");
  ::chmod((dir / "event7").c_str(), 0);
  write_file(dir / "mouse0", "");
  std::filesystem::create_directory(dir / "event3");
  auto pads = platform::make_evdev_pad_source(dir.path());
  for (std::uint32_t pad = 0; pad < 6; ++pad) EXPECT_FALSE(pads->read(pad)) << pad;
  auto none = platform::make_evdev_pad_source(dir / "missing");
  EXPECT_FALSE(none->read(0));
}

}  // namespace
