// The collections page: the row of cards, the grow and shrink of a chapter card around
// its chapter scene, and the library card.

#include "app/page/coll.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/kit/openers.h"
#include "engine/fs.h"
#include "framework/image.h"
#include "l10n/local.h"
#include "play/scene/loading.h"
#include "support/runtime.h"
#include "ui/message.h"
#include "ui/ui.h"

// Two string modules are bound: the plain module_l10n() in this namespace gives the page's own
// texts, and the home one supplies the message for a library card that has no page maker.
QUIL_L10N_MODULE(tarvo::page::coll, app_page_coll)
QUIL_L10N_MODULE(tarvo::page::home, app_page_home)

namespace tarvo::page::coll {

namespace {

using engine::ScaleType;
using framework::Color;
using framework::Rect;
using ui::Mat3;
using ui::Shading;
using ui::Ui;

constexpr float kCardStep = 0.56f;
constexpr float kGrow = 0.5f;
constexpr float kShrink = 0.3f;

std::string tr(std::string_view key) { return module_l10n().format(key).str(); }

float lerp(float a, float b, float k) { return a + (b - a) * k; }
// Each component is blended on its own, so k = 0 gives a and k = 1 gives b. Nothing is clamped
// here; callers keep k in range.
Rect lerp(Rect a, Rect b, float k) {
  return {lerp(a.x, b.x, k), lerp(a.y, b.y, k), lerp(a.w, b.w, k), lerp(a.h, b.h, k)};
}

// The card shows the picture; the transition and the chapter scene behind it show its
// blurred copy, made with the loading scene's blur. Decoding and blurring run on the
// blocking pool.
asio::awaitable<IllustrationResult> load_asset_picture(std::string path, bool blurred) {
  engine::fs::AssetFileSystem assets("");
  auto bytes = co_await assets.load_file(std::move(path));
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  // The bytes move into the closure, so the job on the pool owns them and needs nothing from this
  // coroutine's frame. TRY leaves only the closure, and a decoding error therefore comes back as
  // the job's result.
  auto work = [data = std::move(*bytes), blurred]() -> IllustrationResult {
    if (!blurred) {
      auto image = TRY(framework::Image::from_file_with_format(data, std::nullopt));
      return IllustrationImages{std::move(image), std::nullopt, std::nullopt};
    }
    // One call yields both pictures from the same bytes: the sharp one for the card and the
    // blurred one for the transition.
    auto pixels = TRY(play::scene::prepare_illustration(data));
    return IllustrationImages{std::move(pixels.image), std::nullopt, std::move(pixels.blurred)};
  };
  auto images = co_await support::run_blocking(std::move(work));
  co_return images;
}

}  // namespace

Illustration asset_illustration(std::string path, bool blurred) {
  // The default picture stands in until the task is done and update settles it, so a card can be
  // drawn from the first frame.
  Illustration out = Illustration::from_texture(default_illustration());
  out.task = std::make_shared<Illustration::LoadTask>(
      [path = std::move(path), blurred]() -> asio::awaitable<IllustrationResult> {
        auto loaded = co_await load_asset_picture(path, blurred);
        co_return loaded;
      });
  return out;
}

// The sign of start is the direction and its size is the start time: 12 means growing since 12,
// -12 means shrinking since 12. c is 0 at the card and 1 at the full screen. Halfway through
// growing, at 0.25 s, p is 0.5 and c is 1 - 0.125 = 0.875; halfway through shrinking, c is 0.125.
TransitionFrame transition_frame(const CardTransition& tr, float rt, float top) {
  TransitionFrame out;
  out.growing = tr.start >= 0;
  // The cap makes p exactly 1 at the end, so c lands exactly on 1 or 0, the values
  // render_card_transition tests for.
  const float p = std::min((rt - std::abs(tr.start)) / (out.growing ? kGrow : kShrink), 1.0f);
  out.c = out.growing ? 1 - std::pow(1 - p, 3.0f) : std::pow(1 - p, 3.0f);
  const Rect whole{-1, -top, 2, 2 * top};
  // The height reaches the screen's first.
  const float k = std::min(out.c / 0.45f, 1.0f);
  // x and width follow c, while y and height follow the faster k. At c = 0.225 the width is 22.5%
  // of the way and the height already 50%.
  out.drawn = {lerp(tr.card.x, whole.x, out.c), lerp(tr.card.y, whole.y, k), lerp(tr.card.w, whole.w, out.c),
               lerp(tr.card.h, whole.h, k)};
  out.picture = lerp(tr.picture_rect, whole, out.c);
  return out;
}

// d is the card's distance from the scroll offset. The picture is wider than the card and slides
// inside it as the row moves. For a card 0.5 wide, reach is 0.4: a neighbour at d = 0.56 shifts by
// 0.25, and from about d = 0.9 the shift stays at 0.4.
Rect card_picture_rect(Rect card, float d) {
  constexpr float kWidth = 1.3f, kHeight = 1.03f;
  // The furthest the picture may move either way and still cover the card.
  const float reach = (kWidth - card.w) / 2;
  // clamp needs its lower bound no greater than the upper, so the card must not be wider than
  // kWidth.
  const float shift = std::clamp(0.25f * d / kCardStep, -reach, reach);
  return {card.x + card.w / 2 - kWidth / 2 + shift, -0.515f, kWidth, kHeight};
}

// The card in the middle has the largest and clearest name: at d = 0 the size is 0.84 and the
// alpha 1. One step away, at d = 0.56, they are about 0.65 and 0.55.
CardNameStyle card_name_style(float d) {
  const float s = 1 - std::abs(d);
  return {0.5f + 0.34f * s, 0.2f + 0.8f * s};
}

CollectionsPage::CollectionsPage(icons::SharedIcons shared, home::PageMaker library,
                                 std::shared_ptr<scene::SongSceneOpener> songs)
    : icons(std::move(shared)), library_(std::move(library)), songs_(std::move(songs)) {
  card_list.horizontal = true;
  const auto add = [&](std::string id, std::string name, std::string picture) {
    // Only a chapter card grows into its blurred picture.
    const bool chapter = id != kLibraryCard && id != kMoreCard;
    // The chapter test has to run before this line, since id is moved from here.
    cards.push_back(
        CollectionCard{{}, std::move(id), std::move(name), asset_illustration(std::move(picture), chapter)});
  };
  // The order of these calls is the order of the row. A chapter's id does more than mark its card:
  // touch passes it to load_chapter.
  add("c1", tr("name-c1"), "res/chapter/c1.jpg");
  add(kLibraryCard, tr("library"), "background.jpg");
  add(kMoreCard, tr("wait-for-more"), "res/chapter/more.jpg");
}

Label CollectionsPage::label() { return Label(tr("label")); }

support::Result<void> CollectionsPage::enter(SharedState& state) {
  rt_ = state.rt;
  // Back from the chapter scene: the picture shrinks into its card.
  if (chapter_open) {
    chapter_open = false;
    // The transition is kept while the chapter scene is open, with its card rectangles, so turning
    // the sign of start is enough to run it backwards from the current time.
    if (transition) transition->start = -state.rt;
  }
  return {};
}

support::Result<void> CollectionsPage::pause() {
  // A pause without the chapter scene on top must not make resume shrink a picture that may still
  // be growing, so the next resume is marked to be skipped.
  if (!chapter_open) skip_next_resume = true;
  return {};
}

support::Result<void> CollectionsPage::resume() {
  if (skip_next_resume) {
    skip_next_resume = false;
    return {};
  }
  // No state is passed here, so the last time seen by enter, update or render is used.
  if (transition) transition->start = -rt_;
  return {};
}

support::Result<void> CollectionsPage::update(SharedState& state) {
  rt_ = state.rt;
  card_list.update(state.rt);
  // Finished picture loads are taken over here, on each update, for all cards and not just those
  // in view.
  for (CollectionCard& card : cards) card.illustration.settle(state.t);
  if (loading && loading->poll()) {
    auto result = loading->take_result();
    loading.reset();
    if (!result) {
      // Nothing will cover the grown picture: it shrinks back, and the card can be tapped
      // again.
      opening_id.reset();
      expanded = false;
      if (transition && transition->start >= 0) transition->start = -state.rt;
      return std::unexpected(std::move(result).error());
    }
    // The scene waits in this slot. Loading and growing run side by side and either may end first;
    // next_scene needs both.
    next_scene_slot = play::scene::NextScene(play::scene::next::Push{std::move(*result)});
  }
  return {};
}

support::Result<bool> CollectionsPage::touch(const framework::Touch& touch, SharedState& state) {
  // The row sees the touch first, so one it takes as scrolling does not also tap a card.
  if (card_list.touch(touch, state.rt)) return true;
  // A transition lives until its shrink ends, which keeps the cards from being tapped again while
  // a picture grows, stays full or shrinks.
  if (transition) return false;
  for (CollectionCard& card : cards) {
    if (!card.button.touch(touch)) continue;
    // The tap is consumed though nothing opens.
    if (card.id == kMoreCard) return true;
    if (card.id == kLibraryCard) {
      if (!library_) {
        ui::post_message(home::module_l10n().format("not-opened").str(), 2, ui::MessageKind::Error);
        return true;
      }
      auto page = library_(state);
      if (!page) return std::unexpected(std::move(page).error());
      pending_page_ = next_page::Push{std::move(*page)};
      return true;
    }
    // The transition can't start here, because the card's rectangle in global coordinates is known
    // only while drawing. The id is left for the next render, and loading starts at once.
    opening_id = card.id;
    loading.emplace(
        scene::load_chapter(card.id, icons, state.rank_icons, card.illustration.blurred_texture, songs_));
    return true;
  }
  return false;
}

NextPage CollectionsPage::next_page() {
  if (!pending_page_) return next_page::None{};
  // Moving out of an optional leaves it engaged, so the reset is what makes a page be handed over
  // only once.
  NextPage out = std::move(*pending_page_);
  pending_page_.reset();
  return out;
}

play::scene::NextScene CollectionsPage::next_scene(SharedState&) {
  // The chapter scene comes once the picture fills the screen.
  if (!expanded || !next_scene_slot) return play::scene::next::None{};
  play::scene::NextScene out = std::move(*next_scene_slot);
  next_scene_slot.reset();
  expanded = false;
  // From here pause knows that the chapter scene is the cause, and enter knows to shrink the
  // picture on the way back.
  chapter_open = true;
  return out;
}

Rect collection_card_rect(std::size_t i) {
  // Cards are centred on multiples of kCardStep: card 0 spans -0.25 to 0.25 and card 1 spans 0.31
  // to 0.81, which leaves a gap of 0.06.
  return {kCardStep * static_cast<float>(i) - 0.25f, -0.315f, 0.5f, 0.63f};
}

support::Result<void> CollectionsPage::render(ui::Ui& ui, SharedState& state) {
  const float top = ui.aspect;
  rt_ = state.rt;
  state.fader.apply(ui, state.t, [&](Ui& page) {
    card_list.set_size(2, 2 * top);
    page.with(Mat3::translation(-1, -top), [&](Ui& view) {
      card_list.render(view, [&](Ui& content) {
        // Undoes the outer shift, so that card positions count from the middle of the screen; at
        // offset 0, card 0 is centred.
        content.with(Mat3::translation(1, top), [&](Ui& u) {
          for (std::size_t i = 0; i < cards.size(); ++i) {
            CollectionCard& card = cards[i];
            const float x = kCardStep * static_cast<float>(i);
            const Rect r = collection_card_rect(i);
            card.button.set(u, r);
            const float d = x - card_list.offset();
            // Black lies under the picture, so a card whose picture is still fading in has a solid
            // face.
            u.fill_rect(r, Color{0, 0, 0, 1});
            const Rect picture = card_picture_rect(r, d);
            card.illustration.notify();
            // The picture is 1.3 by 1.03 and the card 0.5 by 0.63, so without the clip it would
            // spill over the neighbours.
            u.scissor(r, [&](Ui& clip) {
              const float saved = clip.alpha;
              clip.alpha *= card.illustration.alpha(state.t);
              clip.fill_rect(picture,
                             Shading(card.illustration.texture.texture(), picture, ScaleType::CropCenter));
              clip.alpha = saved;
            });
            u.fill_rect(r, Color{0, 0, 0, 0.2f});
            if (opening_id && *opening_id == card.id) {
              // Both rectangles are stored in global coordinates, since render_top draws the
              // transition outside the row's transforms.
              transition = CardTransition{card.illustration.blurred_texture, u.rect_to_global(r),
                                          u.rect_to_global(picture), state.rt};
              opening_id.reset();
            }
            const CardNameStyle style = card_name_style(d);
            u.text(card.name)
                .pos(r.x + 0.02f, -0.295f)
                .max_width(0.46f)
                .multiline(true)
                .size(style.size)
                .color(Color{1, 1, 1, style.alpha})
                .draw();
          }
        });
        const float n = static_cast<float>(cards.size());
        // The extra 2 is the width of the view. Three cards give 3.12, so the row can scroll by
        // 1.12, which is the centre of the last card. With no cards, max keeps the width at 2.
        return framework::Vec2{kCardStep * std::max(n - 1, 0.0f) + 2, 0.63f};
      });
    });
  });
  return {};
}

support::Result<void> CollectionsPage::render_top(ui::Ui& ui, SharedState& state) {
  render_card_transition(ui, state.rt);
  return {};
}

void CollectionsPage::render_card_transition(ui::Ui& ui, float rt) {
  if (!transition) return;
  const TransitionFrame frame = transition_frame(*transition, rt, ui.aspect);
  ui.fill_rect(frame.drawn, Shading(transition->picture.texture(), frame.picture, ScaleType::CropCenter));
  // The veil starts at 0.2, the same as on the card, so the handover does not change its
  // brightness, and deepens to 0.3 at full size.
  ui.fill_rect(frame.drawn, Color{0, 0, 0, 0.2f + 0.1f * frame.c});
  if (frame.growing && frame.c >= 1) expanded = true;
  // Only the end of a shrink drops the transition. A grown picture stays drawn, covering the page
  // until the chapter scene is ready.
  if (!frame.growing && frame.c <= 0) transition.reset();
}

}  // namespace tarvo::page::coll

namespace tarvo::page::home {

PageMaker collections_page_destination(icons::SharedIcons icons, PageMaker library,
                                       std::shared_ptr<scene::SongSceneOpener> songs) {
  return [icons = std::move(icons), library = std::move(library),
          songs = std::move(songs)](SharedState&) -> support::Result<std::unique_ptr<Page>> {
    // The captures are copied and not moved, so the maker can build a page more than once.
    return std::make_unique<coll::CollectionsPage>(icons, library, songs);
  };
}

}  // namespace tarvo::page::home
