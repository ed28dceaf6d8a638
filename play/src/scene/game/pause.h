#pragma once
// What the play screen shows while its clock is paused: the dimmed chart with the exit,
// retry and resume icons, and in exercise mode the speed slider, the timeline with its
// range and current-time markers and the two range buttons; then, after a resume, the
// 3-2-1 countdown over the three seconds the play was rewound. Window thread only.

#include <cstdint>
#include <string>

#include "play/scene/game.h"
#include "engine/time.h"
#include "ui/ui.h"
#include "support/error.h"

namespace play::scene {

// The handles of the exercise timeline's markers, as kept in `exercise_drag`.
inline constexpr std::int8_t kRangeStartHandle = -1;
inline constexpr std::int8_t kRangeEndHandle = 1;
inline constexpr std::int8_t kCurrentTimeHandle = 0;

// A time as the exercise controls show it: an optional "-", then hours (modulo 100),
// minutes and seconds with two decimals, e.g. "00:01:05.25" for 65.25 s.
std::string exercise_time_text(double t);

// The pause menu and, in exercise mode, the controls after it. Drawn while the clock is
// paused; a press on an icon acts at once (the controls are still drawn in that frame).
// A failing music command ends the frame with its error.
support::Result<void> render_pause_menu(GameScene& scene, engine::TimeManager& clock, ui::Ui& ui);

// The countdown after a resume, while `resume_countdown` is set; empties it when done.
void render_resume_countdown(GameScene& scene, const engine::TimeManager& clock, ui::Ui& ui);

}  // namespace play::scene
