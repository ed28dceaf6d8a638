#pragma once
// The collections page, the home page's Play destination: the built-in chapters as a
// horizontal row of large cards, then a card for the library and one for what is still
// to come. A chapter card loads its chapter scene while its picture grows to fill the
// screen; coming back shrinks it into the card again. Window thread only; the card
// pictures are read and decoded on the runtime.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/icons.h"
#include "app/page/home.h"
#include "app/kit/illustration.h"
#include "app/kit/page.h"
#include "engine/ext/shared_texture.h"
#include "framework/color.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/frame_task.h"
#include "ui/buttons.h"
#include "ui/scroll.h"

namespace tarvo::scene {
class SongSceneOpener;
}

namespace tarvo::page::coll {

// The card that opens nothing, and the one that opens the library.
inline constexpr const char* kMoreCard = "@";
inline constexpr const char* kLibraryCard = "library";

struct CollectionCard {
  ui::RectButton button;
  std::string id;
  std::string name;
  Illustration illustration;
};

// A picture of the assets, read and decoded on the runtime, drawn once it is there; with
// `blurred` also its blurred copy (blurred_texture), which a chapter card grows into.
Illustration asset_illustration(std::string path, bool blurred = false);

struct CardTransition {
  engine::SharedTexture picture;
  framework::Rect card;
  framework::Rect picture_rect;
  // The real time it started: positive while growing, its negation while shrinking.
  float start = 0;
};

// Where a transition stands at real time rt on a screen from -top to top.
struct TransitionFrame {
  framework::Rect drawn;
  framework::Rect picture;
  float c = 0;  // 0 at the card, 1 over the whole screen
  bool growing = true;
};
// Card i of the row on the screen while the row rests at its start.
framework::Rect collection_card_rect(std::size_t i);

TransitionFrame transition_frame(const CardTransition& transition, float rt, float top);

// Where a card's picture lies at distance d (in row units) from the middle: 1.3 × 1.03,
// centred on the card in the middle and moved by 0.25 for each card step (0.56) of d, so
// that the row's pictures drift against their cards as it scrolls. The move stops where
// the picture's edge would come inside the card: a card further out than 1.6 steps is
// still covered.
framework::Rect card_picture_rect(framework::Rect card, float d);

// The size and alpha of a card's name at distance d (in row units) from the middle.
struct CardNameStyle {
  float size = 0;
  float alpha = 0;
};
CardNameStyle card_name_style(float d);

// Builds the chapter scene of a card.
using ChapterLoad = support::FrameTask<support::Result<std::unique_ptr<play::scene::Scene>>>;

class CollectionsPage final : public Page {
 public:
  // `library` makes the page the library card opens (an empty slot says "not-opened");
  // `songs` opens the chapters' song scenes (the song scene's own opener when null).
  CollectionsPage(icons::SharedIcons icons, home::PageMaker library,
                  std::shared_ptr<scene::SongSceneOpener> songs = nullptr);

  Label label() override;
  support::Result<void> enter(SharedState& state) override;
  support::Result<void> update(SharedState& state) override;
  support::Result<bool> touch(const framework::Touch& touch, SharedState& state) override;
  support::Result<void> render(ui::Ui& ui, SharedState& state) override;
  // The transition, over the main scene's title band too.
  support::Result<void> render_top(ui::Ui& ui, SharedState& state) override;
  support::Result<void> pause() override;
  support::Result<void> resume() override;
  NextPage next_page() override;
  play::scene::NextScene next_scene(SharedState& state) override;

  void render_card_transition(ui::Ui& ui, float rt);

  std::optional<play::scene::NextScene> next_scene_slot;
  std::vector<CollectionCard> cards;
  ui::Scroll card_list;
  std::optional<std::string> opening_id;
  icons::SharedIcons icons;
  std::optional<CardTransition> transition;
  std::optional<ChapterLoad> loading;
  bool expanded = false;
  bool skip_next_resume = false;
  // Set once the chapter scene is handed out: the next enter is the way back from it.
  bool chapter_open = false;

 private:
  home::PageMaker library_;
  std::shared_ptr<scene::SongSceneOpener> songs_;
  std::optional<NextPage> pending_page_;
  float rt_ = 0;
};

}  // namespace tarvo::page::coll

namespace tarvo::page::home {
// The Play slot, made by the collections page (app/page/coll.h).
PageMaker collections_page_destination(icons::SharedIcons icons, PageMaker library,
                                       std::shared_ptr<scene::SongSceneOpener> songs);
}  // namespace tarvo::page::home
