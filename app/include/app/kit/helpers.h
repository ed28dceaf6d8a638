#pragma once
// Helpers the pages and scenes share: the bold text painter and the checksum of the
// installed bold font, the error display of the app's own code, and two row painters
// (caption blocks of information panels, leaderboard rows). Window thread only, except
// parse_font_with_cksum, which workers may call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/popup.h"
#include "engine/ext/shared_texture.h"
#include "ui/buttons.h"
#include "ui/ui.h"
#include "framework/color.h"
#include "support/error.h"

namespace tarvo::page {

// Font file bytes, shared between the painters made of them.
using SharedFont = std::shared_ptr<const std::vector<std::uint8_t>>;

// The SHA-256 of the bytes (64 lower-case hex digits), then the bytes checked as a font
// the way a text painter would take them; the font library's error when they are none.
support::Result<std::pair<SharedFont, std::string>> parse_font_with_cksum(std::vector<std::uint8_t> bytes);

// The font a bold painter falls back on for characters the bold font lacks.
void set_fallback_font(SharedFont font);
// Builds the bold painter over `font` (and the fallback font when set) and installs it.
support::Result<void> set_bold_font(SharedFont font);
void set_bold_font_cksum(std::string cksum);
std::optional<std::string> bold_font_cksum();
// Empties the fallback and checksum slots (tests).
void reset_font_slots_for_tests();

// Logs "show error: …" (WARN, "play::scene") and shows the error dialog.
void show_error(const support::Error& error);

// The back arrow in the top-left corner of a screen `aspect` high, where the main scene,
// the chapter scene and the song scene draw it and take its press.
framework::Rect back_arrow_rect(float aspect);

// `text` on one line at `size`: cut, with an ellipsis, where it would pass `width`.
std::string one_line_text(ui::Ui& ui, const std::string& text, float size, float width);

// A caption (size 0.4, white at 0.7) over a wrapped body (size 0.6, white at body_x),
// moving the Ui down past both and adding what it moved to `height`.
void render_caption_block(ui::Ui& ui, float& height, std::string caption, std::string body, float body_x,
                          float wrap_width);

// The names and avatars a leaderboard row shows (the process's user cache by default).
class UserLookup {
 public:
  virtual ~UserLookup() = default;
  virtual std::optional<std::pair<std::string, framework::Color>> name(std::int32_t id) = 0;
  // None while the player is not fetched; an inner none when they have no avatar.
  virtual std::optional<std::optional<engine::SharedTexture>> avatar(std::int32_t id) = 0;
};
UserLookup& process_user_lookup();

struct LdbRow {
  std::string score;
  std::optional<std::string> extra;
  std::optional<std::int32_t> me;  // the logged-in player
  std::int32_t player = 0;
  std::uint32_t rank = 0;
  ui::RectButton* avatar_button = nullptr;
  // Placed over the whole row (w × h) under the transform it is drawn with.
  ui::RectButton* row_button = nullptr;
  float w = 0;
  float h = 0;
  float spinner_t = 0;
  engine::SharedTexture default_avatar;
};

// One leaderboard row of w × h as one staggered item of the fader.
void render_ldb_row(popup::Fader& fader, ui::Ui& ui, float t, const LdbRow& row,
                    UserLookup& users = process_user_lookup());

}  // namespace tarvo::page
