#pragma once
// The play screen's HUD over the chart: the pause button with its double-tap hint, the
// score and accuracy, the combo counter, the chart's name and level and the progress bar.
// It slides in with the intro and out with the outro, and any element can ride on a judge
// line of the chart. Nothing is kept between frames. Window thread only.

#include <optional>
#include <string>

#include "chart/core/line.h"
#include "play/scene/game.h"
#include "engine/time.h"
#include "ui/ui.h"
#include "support/error.h"

namespace play::scene {

// A 2 × 2 linear map, m<row><column>.
struct Mat2 {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};

// The linear map m applied about the point p: T(p) · m · T(−p).
ui::Mat3 about_pivot(const Mat2& m, framework::Vec2 p);

// What a line lends the element it carries this frame.
struct LineLook {
  float x = 0, y = 0;  // `JudgeLine::now_position`
  float rotation = 0;  // degrees, counter-clockwise
  float scale_x = 1, scale_y = 1;
  float alpha = 1;  // never below 0
  ui::Color color = ui::WHITE;
};

// The look of the line that carries `element`, or none when no line does.
std::optional<LineLook> line_look(const chart::core::ChartModel& chart, const chart::core::Resource& res,
                                  chart::core::UIElement element);

// M = T(x, −y) · R · S: the rotation by the line's angle about `rotation_pivot` after the
// scaling about `scale_pivot`, then the move to the line's place (y downwards here).
ui::Mat3 attach_matrix(const LineLook& look, framework::Vec2 rotation_pivot, framework::Vec2 scale_pivot);

// How far the HUD has slid out at clock time t: 0.4 × (1 − f), f the intro or outro factor.
float hud_slide(GameState state, double t, double track_length);

// "0012345": seven digits, zero-padded.
std::string score_text(std::uint32_t score);
// "98.50%": accuracy × 100 with two decimals, at least five characters.
std::string accuracy_text(double accuracy);

// The pause button's press, looked for among the frame's touches before anything is
// drawn. A failing music pause is the frame's error.
support::Result<void> hud_pause_press(GameScene& scene, engine::TimeManager& clock);

// Draws the HUD with the Ui's alpha multiplied by the play's fade.
void draw_hud(GameScene& scene, const engine::TimeManager& clock, ui::Ui& ui);

}  // namespace play::scene
