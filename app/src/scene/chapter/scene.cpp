// The chapter scene: its songs, the difficulty switch, the song list, and the opening of
// a song's built-in chart in the song scene.

#include "app/kit/helpers.h"
#include "app/scene/chapter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/paths.h"
#include "app/resource_l10n.h"
#include "app/charts/import.h"
#include "app/scene/main.h"
#include "app/scene/song/scene.h"
#include "framework/camera.h"
#include "log/log.h"
#include "platform/fd.h"
#include "ui/sound.h"
#include "ui/text.h"

namespace tarvo::scene {

namespace {

using engine::ScaleType;
using framework::Color;
using ui::Mat3;
using ui::Rect;
using ui::Shading;
using ui::Ui;

constexpr std::string_view kTarget = "tarvo::scene::chapter";
// Distance between the centres of neighbouring cards. Cards are 0.3 high, which leaves a gap of
// 0.05; the scroll's page and the content height use the same step and must change with it.
constexpr float kCardStep = 0.35f;
// Shared by next_scene and render, so that the song scene is pushed just when the black cover has
// become opaque.
constexpr float kSongFade = 0.35f;
// An "offset" file holds four bytes; anything far larger is not one.
constexpr std::size_t kMaxOffsetFile = 4096;

constexpr Color rgb(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// The index is what counts: the same one selects a song's level and the label from
// difficulty_label. The short names become part of a chart's local path and so of its offset
// folder, which means that renaming one loses sight of the offsets already stored.
constexpr std::array<ChapterDifficulty, 3> kDifficulties{{
    {"ez", rgb(22, 163, 74)},
    {"hd", rgb(249, 115, 22)},
    {"ex", rgb(220, 38, 38)},
}};

float now_of(const engine::TimeManager& clock) { return static_cast<float>(clock.now()); }

}  // namespace

// from has to be taken before the other fields change, since now reads them all. A tween
// interrupted halfway thus goes on from the colour on screen instead of jumping.
void ColorTween::set(Color target, float t, float duration) {
  from = now(t);
  to = target;
  start = t;
  end = t + duration;
}

Color ColorTween::now(float t) const {
  float p = (t - start) / (end - start);
  // A zero duration asked for at its own start time divides 0 by 0; that counts as finished.
  if (std::isnan(p)) p = 1;
  p = std::min(p, 1.0f);
  const float k = curve->y(p);
  return Color{from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
               from.a + (to.a - from.a) * k};
}

std::span<const ChapterDifficulty, 3> chapter_difficulties() { return kDifficulties; }

std::string chapter_title(std::string_view id) {
  return resource::module_l10n().format(fmt::format("chap-{}", id)).str();
}

std::string chapter_intro(std::string_view id) {
  return resource::module_l10n().format(fmt::format("chap-{}-intro", id)).str();
}

// Reads the first four bytes as a big-endian float and ignores the rest: 3F 80 00 00 gives 1.
// Fewer than four bytes give 0. The step through uint8_t matters where char is signed, as a byte
// of 0x80 or more would otherwise spread ones over the higher bits.
float offset_from_bytes(std::string_view bytes) {
  if (bytes.size() < 4) return 0;
  const std::uint32_t bits =
      (std::uint32_t(std::uint8_t(bytes[0])) << 24) | (std::uint32_t(std::uint8_t(bytes[1])) << 16) |
      (std::uint32_t(std::uint8_t(bytes[2])) << 8) | std::uint32_t(std::uint8_t(bytes[3]));
  return std::bit_cast<float>(bits);
}

support::Result<std::string> read_chart_offset(const engine::fs::Dir& dir) {
  const std::filesystem::path file = TRY(engine::fs::join_inside(dir.path(), "offset"));
  return ::platform::read_capped(file, kMaxOffsetFile);
}

// Turns a local path into a folder under the charts directory and creates it when it is missing.
// Colons become underscores, since some file systems refuse them: ":welcome:hd" becomes
// "_welcome_hd". A plain file already standing at that place is an error and is left alone.
support::Result<std::filesystem::path> chart_offset_path(std::string_view local_path, const DataRoot& root) {
  std::string name(local_path);
  std::ranges::replace(name, ':', '_');
  const std::string charts = TRY(root.charts_dir());
  std::filesystem::path folder = TRY(engine::fs::join_inside(charts, name));
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec)
      return std::unexpected(
          support::Error(fmt::format("cannot create {}: {}", folder.string(), ec.message())));
  } else if (!std::filesystem::is_directory(folder, ec)) {
    return std::unexpected(support::Error("not dir"));
  }
  return folder;
}

support::Result<engine::fs::Dir> chart_offset_folder(std::string_view local_path, const DataRoot& root) {
  return engine::fs::Dir::open(TRY(chart_offset_path(local_path, root)));
}

// Builds the description from the song and the chosen level instead of reading one from a chart.
// The switches are written out here, so these charts do not depend on the defaults of ChartInfo.
chart::ChartInfo chapter_chart_info(const SongInfo& song, const LevelInfo& level, float offset) {
  chart::ChartInfo info;
  info.name = song.name;
  info.level = level.level;
  info.charter = level.charter;
  info.composer = song.composer;
  info.illustrator = song.illustrator;
  info.intro = song.intro;
  info.difficulty = level.difficulty;
  info.chart = ":chart";
  info.music = ":music";
  info.illustration = ":illu";
  info.tags.clear();
  info.offset = offset;
  info.hold_partial_cover = true;
  info.note_uniform_scale = false;
  info.force_aspect_ratio = false;
  info.use_rpe_170_speed = false;
  info.use_attach_ui_fix = true;
  return info;
}

// ---- The scene ---------------------------------------------------------------------------

support::FrameTask<support::Result<std::unique_ptr<ChapterScene>>> ChapterScene::create(
    std::string id, icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    engine::SharedTexture background, std::shared_ptr<SongSceneOpener> songs) {
  auto reading = read_chapter_songs(id);
  auto read = co_await std::move(reading);
  if (!read) co_return std::unexpected(std::move(read).error());
  // Has to come before the return below, which moves icons and rank_icons away.
  if (!songs) songs = make_song_scene_opener(icons, rank_icons);
  co_return std::make_unique<ChapterScene>(std::move(id), std::move(*read), std::move(icons),
                                           std::move(rank_icons), std::move(background), std::move(songs));
}

// song_buttons takes its length from the member songs, which must therefore be declared before it.
// touch and render use one index for both, so the two must stay equally long.
ChapterScene::ChapterScene(std::string chapter, std::vector<ChapterSong> chapter_songs,
                           icons::SharedIcons shared, std::array<engine::SharedTexture, 8> ranks,
                           engine::SharedTexture picture, std::shared_ptr<SongSceneOpener> songs_opener)
    : id(std::move(chapter)),
      songs(std::move(chapter_songs)),
      song_buttons(songs.size()),
      icons(std::move(shared)),
      rank_icons(std::move(ranks)),
      background(std::move(picture)),
      songs_opener_(std::move(songs_opener)) {
  // One page is one card step, in line with the card spacing.
  song_list.set_page(kCardStep);
  // With from equal to to, the colour stays steady whatever the tween's times are, until the first
  // switch.
  difficulty_color.from = difficulty_color.to = kDifficulties[1].color;
}

support::Result<void> ChapterScene::enter(engine::TimeManager& clock,
                                          std::optional<framework::RenderTarget> target) {
  target_ = target;
  // The clock starts from zero on the first entry only. The title's entrance in render depends on
  // it and is not replayed on coming back, and a later reset would also put the time before a
  // stored pending_since.
  if (first_enter) {
    first_enter = false;
    clock.reset();
  }
  return {};
}

support::Result<void> ChapterScene::update(engine::TimeManager& clock) {
  song_list.update(now_of(clock));
  return {};
}

play::scene::NextScene ChapterScene::next_scene(engine::TimeManager& clock) {
  // An explicit request, such as the back button's pop, wins over a song scene that is waiting for
  // its fade.
  if (next) {
    play::scene::NextScene out = std::move(*next);
    next.reset();
    // Leaving drops a song scene still waiting for its fade.
    pending_scene.reset();
    return out;
  }
  if (pending_scene && now_of(clock) >= pending_since + kSongFade)
    return play::scene::next::Push{std::move(pending_scene)};
  return play::scene::next::None{};
}

// Asks the back button, the difficulty switch and the list in turn, and the cards last, so a touch
// the list claims as a scroll opens no song. Yields false when nothing took the touch.
support::Result<bool> ChapterScene::touch(engine::TimeManager& clock, const framework::Touch& touch) {
  const float t = now_of(clock);
  if (back_button.touch(touch)) {
    ui::play_button_sound();
    next = play::scene::NextScene(play::scene::next::Pop{});
    return true;
  }
  if (difficulty_button.touch(touch, t)) {
    // Wraps around: ez, hd, ex, then ez again.
    difficulty = (difficulty + 1) % kDifficulties.size();
    difficulty_color.set(kDifficulties[difficulty].color, t, 0.4f);
    return true;
  }
  if (song_list.touch(touch, t)) return true;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    if (!song_buttons[i].touch(touch, t)) continue;
    TRY(open_song(i, t));
    return true;
  }
  return false;
}

// Prepares everything the song scene needs and parks the scene in pending_scene; next_scene hands
// it over once the fade is done. A failure on the offset folder is returned before anything is
// parked.
support::Result<void> ChapterScene::open_song(std::size_t index, float t) {
  const ChapterSong& song = songs[index];
  // A song may have fewer levels than there are difficulties. Choosing a missing one is logged and
  // counts as success, so the scene carries on.
  if (difficulty >= song.info.levels.size()) {
    QUIL_WARN(kTarget, "the song \"{}\" has no level {}; nothing is opened", song.folder,
              kDifficulties[difficulty].short_name);
    return {};
  }
  const LevelInfo& level = song.info.levels[difficulty];
  const std::string local_path = fmt::format(":{}:{}", song.folder, kDifficulties[difficulty].short_name);

  charts_view::ChartEntry entry;
  entry.info.name = song.info.name;
  entry.info.intro = song.info.intro;
  entry.info.composer = song.info.composer;
  entry.info.illustrator = song.info.illustrator;
  entry.info.level = level.level;
  entry.info.charter = level.charter;
  entry.info.difficulty = level.difficulty;
  entry.local_path = local_path;
  entry.illustration = page::Illustration::from_texture(song.cover);
  entry.source = charts_view::ChartSource::Chapter;

  // This creates the folder on the first opening, so it exists before the song scene does.
  const engine::fs::Dir dir = TRY(chart_offset_folder(local_path, *root));
  float offset = 0;
  // A file that cannot be read is no error here: the offset stays 0.
  if (auto bytes = read_chart_offset(dir)) offset = offset_from_bytes(*bytes);

  // The offset is not among the arguments of open below; it is handed over here, so this comes
  // first.
  builtin_chart_info().set(chapter_chart_info(song.info, level, offset));

  // create fills in a default opener, so this concerns a scene constructed directly with none.
  if (!songs_opener_) return {};
  pending_scene = songs_opener_->open(std::move(entry), local_path, engine::config::Mods{});
  pending_since = t;
  return {};
}

// ---- Drawing -----------------------------------------------------------------------------

Rect song_card_rect(std::size_t i) { return {-0.25f, kCardStep * static_cast<float>(i) - 0.15f, 0.5f, 0.3f}; }

support::Result<void> ChapterScene::render(engine::TimeManager& clock, ui::Ui& ui) {
  const float t = now_of(clock);
  const float top = ui.aspect;
  framework::set_camera(play::scene::scene_camera(ui, target_));

  const Rect whole{-1, -top, 2, 2 * top};
  ui.fill_rect(whole, Shading(background.texture(), whole, ScaleType::CropCenter));
  ui.fill_rect(whole, Color{0, 0, 0, 0.3f});

  const Rect back = page::back_arrow_rect(top);
  if (icons) ui.fill_rect(back, Shading(icons->back.texture(), back, ScaleType::CropCenter));
  back_button.set(ui, back);

  // Cubic ease-out over the first 0.4 of the scene's time. At t = 0.2 it reaches 0.875, which
  // leaves the title 0.0125 below its final place and the intro at 0.875 opacity. The scissor
  // hides the part of the title that has not risen into view yet.
  const float a = 1 - std::pow(1 - std::min(t / 0.4f, 1.0f), 3.0f);
  ui.scissor(Rect{-0.83f, -0.35f, 0.6f, 0.12f}, [&](Ui& u) {
    u.text(chapter_title(id))
        .pos(-0.83f, -0.35f + (1 - a) * 0.1f)
        .size(1.4f)
        .color(Color{1, 1, 1, 1})
        .draw_using(ui::bold_painter_slot());
  });
  ui.text(chapter_intro(id))
      .pos(-0.83f, -0.21f)
      .size(0.44f)
      .max_width(0.74f)
      .multiline(true)
      .color(Color{1, 1, 1, a})
      .draw();

  const Rect switch_rect = kDifficultySwitch;
  difficulty_button.render(ui, switch_rect, t, [&](Ui& u, const ui::Path& path) {
    u.fill_path(path, difficulty_color.now(t));
    u.text(difficulty_label(difficulty))
        .pos(switch_rect.x + switch_rect.w / 2, switch_rect.y + switch_rect.h / 2)
        .anchor(0.5f, 0.5f)
        .size(0.6f)
        .baseline(false)
        .color(Color{1, 1, 1, 1})
        .draw_using(ui::bold_painter_slot());
  });

  // The list's viewport is as tall as the screen and starts at its own top-left corner. The inner
  // translation cancels the shift, so card coordinates are relative to kSongListOrigin again.
  ui.with(Mat3::translation(kSongListOrigin.x - 0.3f, kSongListOrigin.y - top), [&](Ui& u) {
    song_list.set_size(0.6f, 2 * top);
    song_list.render(u, [&](Ui& c) {
      c.with(Mat3::translation(0.3f, top), [&](Ui& v) {
        for (std::size_t i = 0; i < songs.size(); ++i) {
          // Cards are centred on multiples of the step: the first spans y from -0.15 to 0.15, the
          // third from 0.55 to 0.85.
          const Rect r = song_card_rect(i);
          song_buttons[i].render(
              v, r, t, [&](Ui& w, const ui::Path& path) { render_song_card(w, r, path, songs[i]); });
        }
      });
      const float n = static_cast<float>(songs.size());
      // Beyond the viewport's 2 * top, the content is one step longer for each card after the
      // first, which lets the last card scroll to where the first one rests. Three songs give a
      // range of 0.7, the offset of the third card. The max keeps an empty chapter from getting
      // less than the viewport.
      return framework::Vec2{0.5f, 2 * top + kCardStep * std::max(n - 1, 0.0f)};
    });
  });

  // While a scene is pending, the black cover deepens; once it has been handed over, the same
  // ratio runs the other way and uncovers the chapter. A full cover stays up as long as the scene
  // still waits. Clearing pending_since ends the effect.
  if (!std::isnan(pending_since)) {
    const float o = ui::REDUCED_MOTION ? 1.0f : std::min((t - pending_since) / kSongFade, 1.0f);
    if (o >= 1 && !pending_scene)
      pending_since = std::numeric_limits<float>::quiet_NaN();
    else
      ui.fill_rect(whole, Color{0, 0, 0, pending_scene ? o : 1 - o});
  }
  return {};
}

void ChapterScene::render_song_card(Ui& ui, Rect r, const ui::Path& path, const ChapterSong& song) {
  ui.fill_path(path, Shading(song.cover.texture(), r, ScaleType::CropCenter));
  ui.fill_path(path, Color{0, 0, 0, 0.4f});
  // Same test as in open_song: a song without the current level shows no chip.
  if (difficulty < song.info.levels.size()) {
    auto level = ui.text(song.info.levels[difficulty].level)
                     .pos(r.x + r.w - 0.016f, r.y + 0.016f)
                     .anchor(1, 0)
                     .size(0.52f)
                     .max_width(r.w * 2 / 3)
                     .multiline(true);
    // The text is measured first because the chip behind it takes its size from it and has to be
    // drawn before it.
    const Rect m = level.measure();
    const Rect chip{m.x - 0.008f, m.y - 0.008f, m.w + 0.016f, m.h + 0.016f};
    ui.fill_path(ui::rounded_rect_path(chip, 0.01f), Color{42 / 255.0f, 50 / 255.0f, 60 / 255.0f, 0.7f});
    level.color(Color{1, 1, 1, 1}).draw();
  }
  ui.text(song.info.name)
      .pos(r.x + 0.01f, r.y + r.h - 0.02f)
      .anchor(0, 1)
      .size(0.6f)
      .max_width(r.w)
      .multiline(true)
      .color(Color{1, 1, 1, 1})
      .draw();
}

// Wraps ChapterScene::create for callers that want a plain Scene; the result is rebuilt because
// the two pointer types differ.
support::FrameTask<support::Result<std::unique_ptr<play::scene::Scene>>> load_chapter(
    std::string id, icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
    engine::SharedTexture background, std::shared_ptr<SongSceneOpener> songs) {
  auto building = ChapterScene::create(std::move(id), std::move(icons), std::move(rank_icons),
                                       std::move(background), std::move(songs));
  auto scene = co_await std::move(building);
  if (!scene) co_return std::unexpected(std::move(scene).error());
  co_return std::unique_ptr<play::scene::Scene>(std::move(*scene));
}

}  // namespace tarvo::scene
