// The window-event listener and the game-font slot.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/common.h"
#include "app/testing/ui_fixture.h"
#include "support/channel.h"
#include "ui/text.h"

namespace {

TEST(WindowEvents, ReachTheStoredSenderAndNothingElse) {
  // No sender stored: the event goes nowhere.
  tarvo::set_window_event_sender(std::nullopt);
  tarvo::forward_window_event(true);

  auto first = support::channel<bool>();
  tarvo::set_window_event_sender(std::move(first.first));
  tarvo::forward_window_event(true);
  tarvo::forward_window_event(false);
  // Messages come out in the order sent, true before false. Taking both also empties the channel,
  // which the check for Closed further down relies on.
  auto got = first.second.try_recv();
  ASSERT_EQ(got.status, support::RecvStatus::Message);
  EXPECT_TRUE(*got.message);
  got = first.second.try_recv();
  ASSERT_EQ(got.status, support::RecvStatus::Message);
  EXPECT_FALSE(*got.message);

  // A new sender replaces the old one, whose channel is then closed.
  auto second = support::channel<bool>();
  // Storing the new sender destroys the old one, the only sender of the first channel.
  tarvo::set_window_event_sender(std::move(second.first));
  EXPECT_EQ(first.second.try_recv().status, support::RecvStatus::Closed);
  tarvo::forward_window_event(true);
  EXPECT_EQ(second.second.try_recv().status, support::RecvStatus::Message);

  // The receiver gone: the send is dropped without a word.
  {
    // Moved into a local so that the receiver is destroyed at the closing brace while its sender
    // is still stored.
    auto gone = std::move(second.second);
  }
  tarvo::forward_window_event(false);
  // The stored sender outlives this test, so it is cleared for whatever runs next in the process.
  tarvo::set_window_event_sender(std::nullopt);
}

TEST(GameFont, FillsTheHudSlotAndABadFontLeavesItAsItWas) {
  tarvo::testing::HeadlessUi headless;
  // Starts from an empty slot, so that a filled one afterwards can only come from set_game_font.
  ui::hud_painter_slot().clear();
  auto font = std::make_shared<const std::vector<std::uint8_t>>(tarvo::testing::read_bold_font());
  ASSERT_TRUE(tarvo::set_game_font(font));
  EXPECT_FALSE(ui::hud_painter_slot().empty());
  {
    // The inner block ends the borrow before the slot is used again below.
    auto borrowed = ui::hud_painter_slot().borrow();
    ASSERT_NE(borrowed.get(), nullptr);
    EXPECT_FALSE(borrowed.get()->has_fallback()) << "the game font is drawn alone";
  }

  // Three bytes are too short for even a font file's header, so parsing must fail.
  auto junk = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'n', 'o', 't'});
  EXPECT_FALSE(tarvo::set_game_font(junk));
  EXPECT_FALSE(ui::hud_painter_slot().empty()) << "a bad font emptied the slot";
  // Empties the shared slot while the headless UI still exists, since locals are destroyed only
  // after this line.
  ui::hud_painter_slot().clear();
}

}  // namespace
