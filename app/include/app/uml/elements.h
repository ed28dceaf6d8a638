#pragma once
// The drawing elements of event pages ("p", "r", "img", "btn", "col"), the factory that
// builds them for the parser, and the reader of the action a clicked button leaves.
//
//   uml::PageElements factory(icons, rank_icons);
//   auto doc = uml::Uml::parse(page_text, factory);
//   ...each frame, on the window thread...
//   uml::UiCanvas canvas(ui);
//   auto size = doc->render(canvas, t, rt, vars);
//
// Images and collections start loading while the page is parsed; everything else runs on
// the window thread.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <asio/awaitable.hpp>

#include "app/charts_view.h"
#include "service/client/model/collection.h"
#include "app/icons.h"
#include "app/uml/element.h"
#include "engine/ext/shared_texture.h"
#include "framework/image.h"
#include "play/scene/scene.h"
#include "support/error.h"
#include "support/panic.h"
#include "support/task.h"
#include "ui/buttons.h"

namespace tarvo::uml {

// A member reached by one caller at a time, through borrow(). Elements are reached through
// the document by reference from several passes; builds with assertions panic when a second
// borrow opens while one is held.
template <class T>
class SingleUser {
 public:
  SingleUser() = default;
  explicit SingleUser(T value) : value_(std::move(value)) {}

  class Borrow {
   public:
    explicit Borrow(SingleUser& owner) : owner_(&owner) {
#ifndef NDEBUG
      if (owner.borrowed_) support::panic("page element state already borrowed");
      owner.borrowed_ = true;
#endif
    }
    ~Borrow() {
#ifndef NDEBUG
      owner_->borrowed_ = false;
#endif
    }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    SingleUser* owner_;
  };

  Borrow borrow() { return Borrow(*this); }
  // A look without borrowing, for checks that change nothing.
  const T& peek() const { return value_; }

 private:
  T value_{};
#ifndef NDEBUG
  bool borrowed_ = false;
#endif
};

// Limits of what one page may make the game load.
inline constexpr std::size_t kMaxImageBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMaxPageImageBytes = std::size_t(64) << 20;
inline constexpr std::size_t kMaxPageImages = 64;
inline constexpr std::size_t kMaxPageCollections = 8;

// What a "col" needs of a chart grid.
class CollectionGrid {
 public:
  virtual ~CollectionGrid() = default;
  // Replaces the cards; their fade-in starts at t.
  virtual void set(std::vector<charts_view::ChartEntry> cards, float t) = 0;
  virtual void set_row_height(float height) = 0;
  virtual support::Result<void> update(float t) = 0;
  // Without cards: the loading arc in the middle of r.
  virtual void render(ui::Ui& ui, ui::Rect r, float t) = 0;
  virtual support::Result<bool> touch(const framework::Touch& touch, float t) = 0;
  // The card transition over the whole screen.
  virtual void render_top(ui::Ui& ui, float t) = 0;
  // The tapped card's scene once its transition is done, handed out once.
  virtual std::unique_ptr<play::scene::Scene> take_ready_scene() = 0;
  // The scene came back (true when it deleted the chart); the transition runs backwards
  // from t.
  virtual void returned(bool deleted, float t) = 0;
};

struct GridParts {
  icons::SharedIcons icons;
  std::array<engine::SharedTexture, 8> rank_icons;
  std::uint32_t cols = 4;
  // The card popup menu (select and move entries of collection pages).
  bool can_menu = true;
};
using GridMaker = std::function<std::unique_ptr<CollectionGrid>(const GridParts&)>;

// A grid that only shows its loading arc, whatever it is given.
std::unique_ptr<CollectionGrid> loading_grid(const GridParts& parts);

using ImageBytes = std::shared_ptr<const std::string>;
// The bytes of an image address, at most `cap` of them.
using ImageSource =
    std::function<asio::awaitable<support::Result<ImageBytes>>(std::string url, std::size_t cap)>;
using CollectionSource =
    std::function<asio::awaitable<support::Result<client::Collection>>(std::int32_t cid)>;

// The remote-file fetch (disk cache, then download).
ImageSource service_image_source();
// GET "/collection/{cid}" on the service.
CollectionSource service_collection_source();

struct PageSources {
  ImageSource image = service_image_source();
  CollectionSource collection = service_collection_source();
  GridMaker grid = loading_grid;
};

// Whether a page may load an image from `url`: https, or below one of the configured
// service addresses.
bool image_url_allowed(std::string_view url);

// "p": a text.
class UmlText final : public UmlElement {
 public:
  UmlText(std::string text, TextConfig config) : text_(std::move(text)), config_(std::move(config)) {}
  std::optional<std::string_view> id() const override;
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  std::string text_;
  TextConfig config_;
};

// "r": a filled rectangle, its corners rounded by rad.
class UmlRect final : public UmlElement {
 public:
  explicit UmlRect(RectConfig config) : config_(std::move(config)) {}
  std::optional<std::string_view> id() const override;
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  RectConfig config_;
};

using ImageJob = support::Task<support::Result<framework::Image>>;

// "img": a picture from the network, loaded once; its rectangle is reported while it loads
// and after a failure, so the page does not jump.
class UmlImage final : public UmlElement {
 public:
  // With no job and no error the image never shows (pages over the image limit).
  UmlImage(ImageConfig config, std::optional<ImageJob> job,
           std::optional<support::Error> refused = std::nullopt);
  std::optional<std::string_view> id() const override;
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;
  // Whether the load has answered (taken or not).
  bool settled() const;

 private:
  ImageConfig config_;
  SingleUser<std::optional<ImageJob>> job_;
  // A load refused before it started; reported like a failed one.
  std::optional<support::Error> refused_;
  SingleUser<std::optional<engine::SharedTexture>> texture_;
};

// "btn": an invisible touch area; a click leaves its action for the event scene.
class UmlButton final : public UmlElement {
 public:
  explicit UmlButton(ButtonConfig config) : config_(std::move(config)) {}
  std::optional<std::string_view> id() const override;
  support::Result<bool> touch(const framework::Touch& touch, Uml& doc,
                              std::optional<std::string>& action) override;
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  ButtonConfig config_;
  SingleUser<ui::RectButton> button_;
  float last_ = -1.0f;
  std::uint32_t count_ = 0;
};

using CollectionJob = support::Task<support::Result<client::Collection>>;

// "col": the charts of a service collection in a grid; a tapped card's song scene is
// handed on after its transition.
class UmlCollection final : public UmlElement {
 public:
  // With no grid the element draws nothing (pages over the collection limit).
  UmlCollection(CollectionConfig config, std::unique_ptr<CollectionGrid> grid,
                std::optional<CollectionJob> job);
  std::optional<std::string_view> id() const override;
  void on_result(float t, std::uint8_t flag) override;
  support::Result<bool> touch(const framework::Touch& touch, Uml& doc,
                              std::optional<std::string>& action) override;
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;
  support::Result<void> render_top(PageCanvas& canvas, Uml& doc) override;
  play::scene::NextScene next_scene() override;
  bool settled() const;

 private:
  CollectionConfig config_;
  SingleUser<std::unique_ptr<CollectionGrid>> grid_;
  SingleUser<std::optional<CollectionJob>> job_;
  float row_height_ = 0.3f;
};

// The factory the event scene hands to Uml::parse.
class PageElements final : public ElementFactory {
 public:
  PageElements(icons::SharedIcons icons, std::array<engine::SharedTexture, 8> rank_icons,
               PageSources sources = {});

  std::unique_ptr<UmlElement> text(std::string text, TextConfig config) override;
  std::unique_ptr<UmlElement> rect(RectConfig config) override;
  std::unique_ptr<UmlElement> image(ImageConfig config) override;
  std::unique_ptr<UmlElement> collection(CollectionConfig config) override;
  std::unique_ptr<UmlElement> button(ButtonConfig config) override;

 private:
  icons::SharedIcons icons_;
  std::array<engine::SharedTexture, 8> rank_icons_;
  PageSources sources_;
  std::size_t images_ = 0;
  std::size_t collections_ = 0;
  // The bytes the page's image loads received, together; the jobs add to it.
  std::shared_ptr<std::atomic<std::size_t>> image_bytes_ = std::make_shared<std::atomic<std::size_t>>(0);
};

// Whether every image and collection of the page has its answer.
bool jobs_settled(const Uml& doc);

// What the event scene does with the action text a clicked button left.
namespace action {
struct None {};
struct Exit {};
struct Join {};
struct Open {
  std::string url;
};
}  // namespace action
using PageAction = std::variant<action::None, action::Exit, action::Join, action::Open>;

// "exit", "join", or "open:" and an http or https URL with a host; anything else is None
// (a refused "open:" is logged).
PageAction page_action(std::string_view text);

}  // namespace tarvo::uml
