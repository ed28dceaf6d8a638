/*
 * Turns keyboard polling off, on and off inside a frame, checking that polled_input_window is 0 at
 * first and becomes the window's native id once it is on.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/testing/gl_window.h"
#include "engine/desktop/input.h"
#include "framework/context.h"

namespace {

TEST(PolledInputWindow, TheGameWindowGatesTheKeyboardOnceKeyboardPollingIsOn) {
  engine::set_polled_input_window(0);
  std::uint64_t expected = 0;
  framework::testing::in_first_frame([&] {
    expected = framework::get_quad_context().display().native_window_id();
    engine::set_input_polling(false, false);
    EXPECT_EQ(engine::polled_input_window(), 0u);
    engine::set_input_polling(true, false);
    EXPECT_EQ(engine::polled_input_window(), expected);
    engine::set_input_polling(false, false);
  });
  // Comparing ids proves nothing if both were 0.
  EXPECT_NE(expected, 0u);
}

}  // namespace
