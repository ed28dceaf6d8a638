// The main scene's start-up: the shared state handed to every page, the resources the
// scene draws with, the multiplayer panel's slot and the button position file.

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "app/kit/helpers.h"
#include "app/scene/main.h"
#include "app/scene/song/scene.h"
#include "app/kit/slots.h"
#include "chart/core/resource.h"
#include "ui/dialog.h"
#include "ui/sound.h"
#include "framework/file.h"
#include "platform/fd.h"
#include "support/panic.h"

namespace tarvo::scene {

namespace {

// Both are per thread: a factory or panel set on one thread does not exist for another, so the
// functions below belong on the thread that set them up.
thread_local MpPanelFactory t_panel_factory;
thread_local std::unique_ptr<MpPanelSlot> t_panel;

// The whole text must be one number. from_chars skips no leading blanks and stops at the first
// foreign character, so "0.5" is read while " 0.5", "0.5x" and an empty text give nothing.
std::optional<float> parse_half(std::string_view text) {
  float v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  // "nan" and "inf" read as floats, but a button there could never be reached again.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// Takes effect at the next set_mp_panel; a panel that already exists is kept.
void set_mp_panel_factory(MpPanelFactory factory) { t_panel_factory = std::move(factory); }

// The old panel is destroyed before the factory runs, so two panels never exist in the slot's care
// at once. Without a factory the slot stays empty and the calls below do nothing.
void set_mp_panel(engine::SharedTexture avatar) {
  t_panel.reset();
  if (t_panel_factory) t_panel = t_panel_factory(std::move(avatar));
}
bool has_mp_panel() { return t_panel != nullptr; }
void clear_mp_panel() { t_panel.reset(); }

support::Result<void> mp_panel_update(page::SharedState& shared) {
  if (!t_panel) return {};
  return t_panel->update(shared);
}
// With no panel the answer is false, which lets the touch go on to the button and the pages.
bool mp_panel_touch(const framework::Touch& touch, float rt) { return t_panel && t_panel->touch(touch, rt); }
void mp_panel_render(ui::Ui& ui, page::SharedState& shared) {
  if (t_panel) t_panel->render(ui, shared);
}
void show_mp_panel(float rt) {
  if (t_panel) t_panel->show(rt);
}
void mark_mp_panel_entered() {
  if (t_panel) t_panel->set_returned();
}
std::optional<play::scene::NextScene> take_mp_panel_scene() {
  if (!t_panel) return std::nullopt;
  return t_panel->take_next_scene();
}

// A missing audio device slot counts as success, so the scene's update goes on without sound.
support::Result<void> recover_ui_audio() {
  auto& audio = ui::ui_audio();
  if (!audio.has_value()) return {};
  return audio.get_mut().recover_if_needed();
}

bool no_dialog_shown() { return !ui::dialog_shown(); }

support::Result<std::string> mp_pos_path(const DataRoot& root) {
  auto dir = TRY(root.data_dir());
  return dir + "/mp-pos";
}

// Splits at the first comma: "0.5,-0.25" gives {0.5, -0.25}. In "1,2,3" the second half is "2,3",
// which parse_half refuses, and so is a line break at the end.
std::optional<std::array<float, 2>> parse_mp_pos(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto x = parse_half(text.substr(0, comma));
  auto y = parse_half(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return std::array<float, 2>{*x, *y};
}

// The default float format is the shortest text that reads back as the same value, so a finite
// position survives parse_mp_pos unchanged.
std::string format_mp_pos(std::array<float, 2> pos) { return fmt::format("{},{}", pos[0], pos[1]); }

}  // namespace tarvo::scene

namespace tarvo::page {

support::FrameTask<support::Result<SharedState>> SharedState::create(SharedFont main_font) {
  // The fallback font is set before the first wait and before anything here can fail.
  set_fallback_font(main_font);
  auto bold_path = bold_font_path();
  if (!bold_path) co_return std::unexpected(std::move(bold_path).error());

  std::optional<std::pair<SharedFont, std::string>> bold;
  struct stat st;
  // A bold font at this path is optional. If it is absent or unusable, bold stays empty and the
  // "bold.ttf" asset is loaded instead; an error in that one ends the whole creation.
  if (::stat(bold_path->c_str(), &st) == 0) {
    // A downloaded font that does not read or parse is passed over without a word.
    auto bytes = co_await framework::load_file(*bold_path);
    if (bytes) {
      auto parsed = parse_font_with_cksum(std::move(*bytes));
      if (parsed) bold = std::move(*parsed);
    }
  }
  if (!bold) {
    auto bytes = co_await framework::load_file("bold.ttf");
    if (!bytes) co_return std::unexpected(std::move(bytes).error());
    auto parsed = parse_font_with_cksum(std::move(*bytes));
    if (!parsed) co_return std::unexpected(std::move(parsed).error());
    bold = std::move(*parsed);
  }
  if (auto set = set_bold_font(bold->first); !set) co_return std::unexpected(std::move(set).error());
  set_bold_font_cksum(std::move(bold->second));

  auto ranks = co_await chart::core::load_rank_icons();
  if (!ranks) co_return std::unexpected(std::move(ranks).error());

  SharedState state;
  state.rank_icons = std::move(*ranks);
  co_return state;
}

}  // namespace tarvo::page

namespace tarvo::scene {

support::FrameTask<support::Result<std::unique_ptr<MainScene>>> MainScene::load_resources(
    page::SharedFont main_font) {
  auto shared = co_await page::SharedState::create(std::move(main_font));
  if (!shared) co_return std::unexpected(std::move(shared).error());

  auto user = co_await framework::load_texture("user.png");
  if (!user) co_return std::unexpected(std::move(user).error());
  // Goes through the factory, so set_mp_panel_factory must have been called earlier on this thread
  // for a panel to appear.
  set_mp_panel(engine::SharedTexture::create(*user));

  auto background = background_texture();
  // The background and back icon are not loaded here: other code must have filled both slots
  // already. An empty slot is treated as a programming error and not as a failed load.
  if (!background) support::panic("background texture slot is empty");
  auto back = back_icon_texture();
  if (!back) support::panic("back icon slot is empty");

  auto icons = co_await icons::Icons::load();
  if (!icons) co_return std::unexpected(std::move(icons).error());
  auto shared_icons = std::make_shared<const icons::Icons>(std::move(*icons));

  auto mp = co_await framework::load_texture("multiplayer.png");
  if (!mp) co_return std::unexpected(std::move(mp).error());
  engine::SharedTexture mp_icon = engine::SharedTexture::create(*mp);
  mp_icon.with_mipmap();

  auto pos_path = mp_pos_path();
  if (!pos_path) co_return std::unexpected(std::move(pos_path).error());
  // The centre of the screen, kept when the position file is absent, too long or unreadable as two
  // numbers.
  std::array<float, 2> pos{0, 0};
  // The file is two short numbers; anything longer is not one we wrote.
  if (auto text = ::platform::read_capped(std::filesystem::path(*pos_path), 256))
    if (auto parsed = parse_mp_pos(*text)) pos = *parsed;

  // Must be built before the scene: the next statement moves shared and shared_icons away, and the
  // opener needs the rank icons and the icon set from them.
  auto opener = make_song_scene_opener(shared_icons, shared->rank_icons);
  auto scene = std::make_unique<MainScene>(std::move(*shared), std::move(*background), std::move(*back),
                                           std::move(shared_icons), std::move(mp_icon), pos);
  scene->set_song_scene_opener(std::move(opener));
  co_return scene;
}

}  // namespace tarvo::scene
