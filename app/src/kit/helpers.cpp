#include "app/kit/helpers.h"

#include <fmt/format.h>

#include "service/client/user_cache.h"
#include "ui/message.h"
#include "ui/text.h"
#include "support/sha256.h"
#include "support/utf8.h"

namespace tarvo::page {

using framework::Color;

namespace {
thread_local SharedFont t_fallback_font;
thread_local std::optional<std::string> t_bold_cksum;
}  // namespace

support::Result<std::pair<SharedFont, std::string>> parse_font_with_cksum(std::vector<std::uint8_t> bytes) {
  std::string cksum = support::sha256_hex(bytes);
  TRY(ui::check_font(bytes));
  return std::pair{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), std::move(cksum)};
}

void set_fallback_font(SharedFont font) { t_fallback_font = std::move(font); }

support::Result<void> set_bold_font(SharedFont font) {
  std::optional<std::vector<std::uint8_t>> fallback;
  if (t_fallback_font) fallback = *t_fallback_font;
  auto painter = TRY(ui::TextPainter::create(*font, std::move(fallback)));
  ui::install_bold_painter(std::move(painter));
  return {};
}

void set_bold_font_cksum(std::string cksum) { t_bold_cksum = std::move(cksum); }
std::optional<std::string> bold_font_cksum() { return t_bold_cksum; }

void reset_font_slots_for_tests() {
  t_fallback_font.reset();
  t_bold_cksum.reset();
}

void show_error(const support::Error& error) { ui::show_error(error); }

framework::Rect back_arrow_rect(float aspect) { return {-0.97f, 0.04f - aspect, 0.08f, 0.08f}; }

std::string one_line_text(ui::Ui& ui, const std::string& text, float size, float width) {
  if (ui.text(text).size(size).measure().w <= width) return text;
  // Cut at scalar boundaries, halving the search over the lengths that fit.
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size();) {
    auto scalar = support::decode_utf8_at(text, i);
    i += scalar ? scalar->length : 1;
    ends.push_back(i);
  }
  std::size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (ui.text(text.substr(0, ends[mid - 1]) + "…").size(size).measure().w <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return (lo ? text.substr(0, ends[lo - 1]) : std::string()) + "…";
}

void render_caption_block(ui::Ui& ui, float& height, std::string caption, std::string body, float body_x,
                          float wrap_width) {
  const auto top = ui.text(std::move(caption)).size(0.4f).color(Color{1, 1, 1, 0.7f}).draw();
  ui.dy(top.h + 0.02f);
  height += top.h + 0.02f;
  const auto text = ui.text(std::move(body))
                        .pos(body_x, 0)
                        .size(0.6f)
                        .color(Color{1, 1, 1, 1})
                        .multiline(true)
                        .max_width(wrap_width)
                        .draw();
  ui.dy(text.h + 0.03f);
  height += text.h + 0.03f;
}

namespace {
class CacheLookup final : public UserLookup {
 public:
  std::optional<std::pair<std::string, Color>> name(std::int32_t id) override {
    return client::user_cache().name(id);
  }
  std::optional<std::optional<engine::SharedTexture>> avatar(std::int32_t id) override {
    return client::user_cache().avatar(id);
  }
};
}  // namespace

UserLookup& process_user_lookup() {
  static CacheLookup lookup;
  return lookup;
}

void render_ldb_row(popup::Fader& fader, ui::Ui& ui, float t, const LdbRow& row, UserLookup& users) {
  fader.apply(ui, t, [&](ui::Ui& u) {
    const float w = row.w, h = row.h;
    if (row.row_button) row.row_button->set(u, {0, 0, w, h});
    if (row.me && *row.me == row.player)
      u.fill_path(ui::rounded_rect_path({-0.01f, 0.01f, w - 0.02f, h - 0.02f}, 0.02f),
                  Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1});
    const float r = h / 2 - 0.02f;
    u.text(fmt::format("#{}", row.rank))
        .pos((0.18f - r) / 2, h / 2)
        .anchor(0.5f, 0.5f)
        .size(0.52f)
        .draw_using(ui::hud_painter_slot());

    ui::AvatarSource source;
    if (auto avatar = users.avatar(row.player)) {
      source.texture = *avatar ? (*avatar)->texture() : row.default_avatar.texture();
    }
    (void)u.avatar(0.18f, h / 2, r, row.spinner_t, source);
    if (row.avatar_button) row.avatar_button->set(u, {0.18f - r, h / 2 - r, 2 * r, 2 * r});

    float x = w - 0.04f;
    if (row.extra) {
      const auto box = u.text(*row.extra)
                           .pos(x, h / 2)
                           .anchor(1, 0.5f)
                           .size(0.4f)
                           .color(Color{1, 1, 1, 0.6f})
                           .draw_using(ui::bold_painter_slot());
      x -= box.w + 0.01f;
    } else {
      x -= 0.01f;
    }
    const auto score =
        u.text(row.score).pos(x, h / 2).anchor(1, 0.5f).size(0.6f).draw_using(ui::hud_painter_slot());
    x -= score.w + 0.03f;
    if (auto name = users.name(row.player)) {
      u.text(name->first)
          .pos(0.25f, h / 2)
          .anchor(0, 0.5f)
          .size(0.5f)
          .color(name->second)
          .max_width(x - 0.26f)
          .draw();
    }
  });
}

}  // namespace tarvo::page
