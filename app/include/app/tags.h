#pragma once
// The tags dialog: a modal panel over the current screen. In edit mode (the song scene)
// one list of a chart's tags, its division, Cancel and Confirm; in filter mode (the
// library) wanted and unwanted tags, the division, the filter switches and a button over
// to the rating filter. It edits its own fields only; the owner opens it and reads them
// when it has closed. Window thread only.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/client/model/permissions.h"
#include "ui/buttons.h"
#include "ui/scroll.h"
#include "ui/ui.h"

namespace tarvo::tags {

// The four divisions; a division is never a tag.
inline constexpr std::array<std::string_view, 4> kDivisions{"regular", "troll", "plain", "visual"};
bool is_division(std::string_view text);

// Letters and numbers of any script and "-".
bool tag_char_allowed(char32_t c);
// Every character of valid UTF-8 `text` passes tag_char_allowed ("" passes).
bool tag_text_allowed(std::string_view text);

struct TagList {
  ui::ShadowButton add;
  std::vector<std::string> tags;
  std::vector<ui::ShadowButton> chips;
  const char* input_id = "add_tag";

  // Appends the tag with a chip of its own.
  void push(std::string tag);
  // A click on a chip removes its tag; a click on "+" asks for a line of text. True when
  // either happened.
  bool touch(const framework::Touch& touch, float t);
  // The chips flowing in rows 0.1 high across `width`; returns the height used.
  float render(ui::Ui& ui, float width, float t);
};

class TagsDialog {
 public:
  explicit TagsDialog(bool filter);

  TagList wanted;
  ui::ShadowButton filter_me_button, reviewed_button, stabilize_button;
  ui::ShadowButton cancel_button, confirm_button;
  ui::ShadowButton rating_button;
  std::optional<TagList> unwanted;
  ui::Scroll scroll;
  std::array<ui::ShadowButton, 4> division_buttons;
  float slide = -0.4f;
  float start = std::numeric_limits<float>::quiet_NaN();
  float duration = 0.5f;
  bool closing = false;
  std::string_view division = "regular";
  client::Permissions permissions;
  bool shown = false;
  bool filter_me = false;
  bool stabilize_filter = false;
  bool switch_to_rating = false;
  std::uint8_t reviewed_filter = 0;
  std::optional<bool> result;

  // The owner's open.
  void open(float t) {
    start = t;
    closing = false;
  }
  void close(float t);
  bool animating() const { return start == start; }  // not NaN

  // A chart's tags for edit mode: each trimmed; a division name sets the division (the
  // last one wins), the rest become the tags in order.
  void set_tags(const std::vector<std::string>& texts);
  // Adds a typed tag to the list: trimmed; refused with the "invalid-tag" toast when a
  // character is neither a letter, a number nor "-"; nothing for a duplicate, a division
  // name or a text that is empty once trimmed.
  void add_tag(TagList& list, std::string_view text);

  void update(float t);
  void render(ui::Ui& ui, float t);
  bool touch(const framework::Touch& touch, float t);

  // The panel of the mode.
  framework::Rect panel() const;

 private:
  void render_switch_row(ui::Ui& ui, float w, float h, float t);
};

}  // namespace tarvo::tags
