// Styles: the colour rules of each state, the default skin and its two images.

#include <gmock/gmock.h>

#include "toolkit_fixture.h"

using namespace tktest;

namespace {
// Comparisons go through bytes so that the tables can state colours from 0 to 255. Where the exact
// float matters, a test compares the Color itself.
ColorBytes bytes(Color c) { return to_bytes(c); }
std::string str(ColorBytes b) { return fmt::format("({}, {}, {}, {})", b.r, b.g, b.b, b.a); }
}  // namespace

// A missing FLAG_FOCUSED decides first, whatever else is set; with it, clicked comes before
// hovered, and a selected widget has its own plain and hovered colours. The checkbox has no
// inactive colour, so even when clicked it keeps its normal grey of 200 and just its alpha drops:
// 255 * 0.8 = 204.
TEST_F(ToolkitTest, BackgroundColoursFollowTheState) {
  const WidgetSkin& s = ui->default_skin;
  struct Case {
    const char* name;
    const WidgetStyle& style;
    ElementFlags flags;
    ColorBytes want;
  };
  for (const Case& c : {
           // With no inactive colour set, the style falls back on its normal colour and scales the
           // alpha alone: 235 * 0.8 = 188, while red, green and blue stay at 204.
           Case{"inactive button: bytes with alpha trunc(235 * 0.8)", s.button, 0, {204, 204, 204, 188}},
           Case{"inactive window: its own inactive colour", s.window, 0, {238, 238, 238, 128}},
           Case{"clicked beats hovered",
                s.button,
                FLAG_FOCUSED | FLAG_HOVERED | FLAG_CLICKED,
                {187, 187, 187, 255}},
           Case{"hovered", s.button, FLAG_FOCUSED | FLAG_HOVERED, {170, 170, 170, 235}},
           Case{"selected and hovered",
                s.tab_bar,
                FLAG_FOCUSED | FLAG_SELECTED | FLAG_HOVERED,
                {180, 180, 180, 235}},
           Case{"selected", s.tab_bar, FLAG_FOCUSED | FLAG_SELECTED, {204, 204, 204, 235}},
           Case{"clicked in an inactive window is still inactive",
                s.checkbox,
                FLAG_CLICKED,
                {200, 200, 200, 204}},
       }) {
    EXPECT_EQ(bytes(c.style.background_color(c.flags)), c.want)
        << c.name << ": " << str(bytes(c.style.background_color(c.flags)));
  }
  // The inactive alpha is exactly 188/255, not merely 188 after rounding.
  EXPECT_EQ(s.button.background_color(0).a, 188.0f / 255.0f);
}

// Without FLAG_FOCUSED the normal text colour is multiplied by 0.6 in all four channels, alpha
// included. The hovered and clicked colours come back unchanged even then, and clicked wins when
// both flags are set.
TEST_F(ToolkitTest, TextColoursFadeOnlyWhenNormalInAnInactiveWindow) {
  // Works on a copy, so the label style in the skin keeps its black text for the first check
  // below.
  WidgetStyle st = ui->default_skin.label;
  st.text_color = {0.5f, 0.5f, 0.5f, 1};
  st.text_color_hovered = {1, 0, 0, 1};
  st.text_color_clicked = {0, 1, 0, 1};
  EXPECT_EQ(ui->default_skin.label.text_color_for(0), (Color{0, 0, 0, 0.6f}));
  EXPECT_EQ(st.text_color_for(FLAG_FOCUSED), (Color{0.5f, 0.5f, 0.5f, 1}));
  // 0.5 * 0.6 = 0.3 in each colour channel and 1 * 0.6 = 0.6 in alpha. Halving a float is exact,
  // so plain equality holds here without a tolerance.
  EXPECT_EQ(st.text_color_for(0), (Color{0.3f, 0.3f, 0.3f, 0.6f}));
  EXPECT_EQ(st.text_color_for(FLAG_HOVERED), (Color{1, 0, 0, 1}));
  EXPECT_EQ(st.text_color_for(FLAG_HOVERED | FLAG_CLICKED), (Color{0, 1, 0, 1}));
}

TEST_F(ToolkitTest, TheDefaultSkinHoldsTheToolkitsColours) {
  const WidgetSkin& s = ui->default_skin;
  using B = ColorBytes;
  struct Row {
    const char* name;
    const WidgetStyle& style;
    // The order of these five is the order of the values in each row below, so a new state colour
    // has to be added at the same place in all the rows.
    B color, hovered, clicked, selected, selected_hovered;
    // Empty means that the style has no inactive colour of its own and fades its normal one, as
    // the button does in the state test above.
    std::optional<B> inactive;
    std::optional<EdgeInsets> background_margin, margin;
  };
  const B W{255, 255, 255, 255};
  const EdgeInsets two{2, 2, 2, 2};
  const Row rows[] = {
      {"label", s.label, W, W, W, W, W, B{0, 0, 0, 128}, std::nullopt, two},
      {"button",
       s.button,
       {204, 204, 204, 235},
       {170, 170, 170, 235},
       {187, 187, 187, 255},
       W,
       W,
       std::nullopt,
       std::nullopt,
       two},
      {"tab_bar",
       s.tab_bar,
       {220, 220, 220, 235},
       {170, 170, 170, 235},
       {187, 187, 187, 235},
       {204, 204, 204, 235},
       {180, 180, 180, 235},
       std::nullopt,
       std::nullopt,
       two},
      {"combo_box",
       s.combo_box,
       {220, 220, 220, 255},
       W,
       W,
       W,
       W,
       B{238, 238, 238, 128},
       EdgeInsets{1, 14, 1, 1},
       std::nullopt},
      {"window", s.window, W, W, W, W, W, B{238, 238, 238, 128}, EdgeInsets{1, 1, 1, 1}, std::nullopt},
      {"edit_box", s.edit_box, W, W, W, {200, 200, 200, 255}, W, std::nullopt, std::nullopt, std::nullopt},
      {"window_title",
       s.window_title,
       {68, 68, 68, 255},
       W,
       W,
       W,
       W,
       B{102, 102, 102, 127},
       std::nullopt,
       std::nullopt},
      {"scroll_bar", s.scroll_bar, {68, 68, 68, 255}, W, W, W, W, std::nullopt, std::nullopt, std::nullopt},
      {"scroll_handle",
       s.scroll_handle,
       {204, 204, 204, 235},
       {180, 180, 180, 235},
       {170, 170, 170, 235},
       W,
       W,
       B{204, 204, 204, 128},
       std::nullopt,
       std::nullopt},
      {"checkbox",
       s.checkbox,
       {200, 200, 200, 255},
       {210, 210, 210, 255},
       {150, 150, 150, 255},
       {128, 128, 128, 255},
       {140, 140, 140, 255},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"group",
       s.group,
       {34, 34, 34, 68},
       {34, 153, 34, 68},
       W,
       {34, 34, 255, 255},
       {55, 55, 55, 68},
       std::nullopt,
       std::nullopt,
       std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const WidgetStyle& st = r.style;
    EXPECT_EQ(bytes(st.color), r.color);
    EXPECT_EQ(bytes(st.color_hovered), r.hovered);
    EXPECT_EQ(bytes(st.color_clicked), r.clicked);
    EXPECT_EQ(bytes(st.color_selected), r.selected);
    EXPECT_EQ(bytes(st.color_selected_hovered), r.selected_hovered);
    EXPECT_EQ(st.color_inactive.has_value(), r.inactive.has_value());
    // Both sides are checked before either is dereferenced. If just one is set, the has_value
    // comparison above has already reported it.
    if (st.color_inactive && r.inactive) {
      EXPECT_EQ(bytes(*st.color_inactive), *r.inactive);
    }
    // Optionals are compared as a whole, so a margin left unset differs from one set to zero.
    EXPECT_EQ(st.background_margin, r.background_margin);
    EXPECT_EQ(st.margin, r.margin);
    EXPECT_EQ(st.font_size, 16);
    EXPECT_FALSE(st.background_over_content);
    for (Color t : {st.text_color, st.text_color_hovered, st.text_color_clicked})
      EXPECT_EQ(bytes(t), (B{0, 0, 0, 255}));
    EXPECT_EQ(st.font, ui->font);
    // Compares addresses, which works because a Row holds references into the skin. With copies in
    // the table, no row would be recognised as having an image.
    const bool has_image = &st == &s.combo_box || &st == &s.window;
    EXPECT_EQ(st.background.has_value(), has_image);
    EXPECT_FALSE(st.background_hovered || st.background_clicked);
  }
  EXPECT_EQ(s.margin, 2);
  EXPECT_EQ(s.title_height, 14);
  EXPECT_EQ(s.scroll_width, 10);
  EXPECT_EQ(s.scroll_step, 3);
  // Both images came from the atlas counter, the combo box's first.
  EXPECT_GT(*s.combo_box.background, 100000u);
  EXPECT_EQ(*s.window.background, *s.combo_box.background + 1);
}

namespace {
ColorBytes pixel(const Image& img, int x, int y) {
  // Pixels lie row by row with four bytes each and no padding between rows. In the 16 wide image,
  // pixel (2, 1) starts at byte (1 * 16 + 2) * 4 = 72. Nothing checks the range, so x and y must
  // lie inside the image.
  const std::uint8_t* p =
      &img.bytes[(static_cast<std::size_t>(y) * img.width + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}
}  // namespace

TEST(ToolkitImages, TheComboBoxFrameAndArrow) {
  const Image img = combo_box_image();
  // The size is asserted, not just expected: with a smaller image the loops below would read past
  // its bytes.
  ASSERT_EQ(img.width, 16);
  ASSERT_EQ(img.height, 30);
  const ColorBytes grey{165, 165, 165, 255}, clear{0, 0, 0, 0};
  // Rows 0 and 29 whole, columns 0, 2 and 15 of every row, and the arrow: row r from
  // 4 + k to 13 - k, k = (r - 10) / 2.
  const std::string arrow[10] = {
      "....##########..", "....##########..", ".....########...", ".....########...", "......######....",
      "......######....", ".......####.....", ".......####.....", "........##......", "........##......",
  };
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 16; ++x) {
      // The range check on y stands before the lookup because arrow has just ten rows, for y 10 to
      // 19. In row 12, k is 1 and the arrow covers columns 5 to 12.
      bool on =
          y == 0 || y == 29 || x == 0 || x == 2 || x == 15 || (y >= 10 && y <= 19 && arrow[y - 10][x] == '#');
      EXPECT_EQ(pixel(img, x, y), on ? grey : clear) << x << "," << y;
    }
}

// One border pixel on each side of a single centre pixel matches the background margin of 1 on all
// four sides in the window style.
TEST(ToolkitImages, TheWindowFrameIsDarkAroundALightCentre) {
  const Image img = window_image();
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(pixel(img, x, y),
                (x == 1 && y == 1 ? ColorBytes{238, 238, 238, 255} : ColorBytes{68, 68, 68, 255}));
}

TEST_F(ToolkitTest, TheSkinStackLendsTheLastPushedSkin) {
  // A full copy of the skin, so changing its margin leaves the default at 2, which the last check
  // relies on.
  WidgetSkin big = ui->default_skin;
  big.margin = 9;
  // Popping an empty stack is allowed and leaves the default skin in force.
  ui->pop_skin();  // nothing to pop
  EXPECT_EQ(ui->current_skin().margin, 2);
  ui->push_skin(big);
  EXPECT_EQ(ui->current_skin().margin, 9);
  frame([](ToolkitState& s) {
    s.window(window_at(1, {0, 0}, {200, 200}));
    s.label("a");
    const float w = s.measure_label("a").x;
    // The cursor starts at the left margin of 9, moves on by the label's width and then by another
    // margin of 9. With the default skin both margins would be 2.
    EXPECT_EQ(s.windows.at(1).cursor.x, 9 + w + 9) << "laid out with the pushed skin's margin";
    s.end_window();
  });
  ui->pop_skin();
  EXPECT_EQ(ui->current_skin().margin, 2);
}
