/*
 * Sends KeepAwake a run of on and off requests, checking the state after each and that only
 * changes reach the screen saver.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/desktop/keep_awake.h"
#include "platform/testing/fakes.h"

namespace {

TEST(KeepAwakeTest, RequestsOnlyChanges) {
  std::vector<bool> calls;
  engine::KeepAwake awake(std::make_unique<platform::testing::FakeScreenSaver>(calls));
  EXPECT_EQ(awake.state(), 0u);
  // The first "off" changes the state from 0 but makes no call; only requests two, four and six
  // do.
  const std::vector<std::pair<bool, std::uint32_t>> steps = {{false, 0x80000000}, {true, 0x80000003},
                                                             {true, 0x80000003},  {false, 0x80000000},
                                                             {false, 0x80000000}, {true, 0x80000003}};
  for (auto [on, state] : steps) {
    awake.set(on);
    EXPECT_EQ(awake.state(), state);
  }
  // The server counts suspensions, so every frame's "on" must not add one.
  EXPECT_EQ(calls, (std::vector<bool>{true, false, true}));
}

}  // namespace
