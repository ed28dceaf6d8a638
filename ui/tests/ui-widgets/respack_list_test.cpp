/*
 * Draws the pack list in a form frame and checks where its rows land, which one is white and what
 * content size comes back. Each button records its hit quad while drawn, so positions can be read
 * after draw().
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/form_fixture.h"
#include "ui/buttons.h"
#include "ui/respack_list.h"
#include "ui/ui.h"

namespace {

using namespace formtest;
using ui::ResPackListEntry;
using ui::ShadowButton;
using ui::Ui;
using ui::WHITE;

constexpr float kMargin = 0.02f;
constexpr Color kUnchosen{0, 0, 0, 0.4f};

class ResPackList : public FormTest {
 protected:
  std::pair<float, float> draw(std::vector<ResPackListEntry> entries, std::size_t selected,
                               ShadowButton& add) {
    return frame({}, [&](Ui& ui) {
      const auto saved = ui.transform;
      const auto size = ui::render_respack_list(ui, 1.0f, kMargin, entries, selected, add, 0);
      // The list has to put the transform back, or whatever is drawn after it would be shifted.
      EXPECT_EQ(ui.transform, saved);
      return size;
    });
  }
  // The top edge of a button's recorded hit quad.
  static float top(const ShadowButton& b) { return (*b.inner.quad)[0].y; }
};

TEST_F(ResPackList, RowsChosenChipAndContentSize) {
  std::array<ShadowButton, 3> buttons;
  ShadowButton add;
  const std::vector<ResPackListEntry> entries = {
      {&buttons[0], "Default"}, {&buttons[1], "Neon"}, {&buttons[2], "Paper"}};
  const auto [w, h] = draw(entries, 1, add);
  EXPECT_FLOAT_EQ(w, 1.0f - 2 * kMargin);
  // Three packs and the "+" chip make four steps of 0.1 + 0.02, so 0.48 in all.
  EXPECT_FLOAT_EQ(h, 4 * (kMargin + 0.1f));
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_NEAR(top(buttons[i]), i * (kMargin + 0.1f), 1e-6f);
  EXPECT_NEAR(top(add), 3 * (kMargin + 0.1f), 1e-6f);
  // Only the second row is white; the others and "+" are translucent dark.
  const Box white = bounds(filled(WHITE));
  EXPECT_NEAR(white.y0, kMargin + 0.1f, 1e-3f);
  EXPECT_NEAR(white.y1, kMargin + 0.2f, 1e-3f);
  EXPECT_NEAR(white.x0, kMargin, 1e-3f);
  EXPECT_NEAR(white.x1, 1 - kMargin, 1e-3f);
  const Box dark = bounds(filled(kUnchosen));
  EXPECT_NEAR(dark.y0, 0, 1e-3f);
  // The margin after the last chip is counted in the height but not filled, so the dark area ends
  // at 0.46.
  EXPECT_NEAR(dark.y1, 4 * (kMargin + 0.1f) - kMargin, 1e-3f);
}

TEST_F(ResPackList, NoPacksLeaveOnlyThePlusChipAndAnIndexBeyondMarksNone) {
  ShadowButton add;
  // Index 0 with an empty list is allowed and marks nothing.
  const auto [w, h] = draw({}, 0, add);
  EXPECT_FLOAT_EQ(h, kMargin + 0.1f);
  EXPECT_NEAR(top(add), 0, 1e-6f);
  EXPECT_TRUE(filled(WHITE).empty());

  std::array<ShadowButton, 2> buttons;
  // Index 5 is beyond both rows, so both stay dark.
  draw({{&buttons[0], "A"}, {&buttons[1], "B"}}, 5, add);
  EXPECT_TRUE(filled(WHITE).empty());
  EXPECT_FALSE(filled(kUnchosen).empty());
}

}  // namespace
