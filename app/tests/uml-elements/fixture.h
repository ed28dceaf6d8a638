/*
 * Parses page texts into documents, renders them frame by frame into a batch that is emptied each
 * time, and gives tests readable views of the vertices, variables and log. Documents are built
 * through PageElements, whose grid source makes fakes that write into one log held by the fixture.
 * Loading starts at parse time, so routes have to be set before parsing, and waiting for the jobs
 * comes before the frame that should show their result. Touches follow a frame, since the fake
 * grid tests them against the rectangle it was last rendered with.
 */
#pragma once
// Pages drawn by the real elements on the page harness: the real Ui over the recording GL
// table, the loopback service for images and collections, and a chart grid that records
// what the collection element asks of it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/stub_scene.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "app/uml/elements.h"
#include "app/uml/ui_canvas.h"
#include "app/uml/uml.h"
#include "framework/image.h"
#include "support/panic.h"
#include "uml-elements/page_files.h"

namespace umltest {

namespace tt = tarvo::testing;
using namespace tarvo::uml;

using StubScene = tarvo::testing::StubScene;

// The fake grid's card transition: the tapped card's scene and how it came back.
struct GridTransit {
  // Owned here from the tap until it is taken, and null afterwards, while the rest of the transit
  // stays readable.
  std::unique_ptr<play::scene::Scene> scene;
  // Holds the time of the tap at first and is overwritten with the time of the return.
  float start = 0;
  bool back = false;
  // Set by the test: the fake itself never ends a transition.
  bool done = false;
  bool deleted = false;
};

// What the collection element asked of its grid.
struct GridLog {
  // Gets one entry for each grid built, which happens while the page is parsed and not when it is
  // drawn.
  std::vector<GridParts> made;
  std::vector<std::vector<std::string>> sets;  // the cards' names, per set
  std::vector<float> set_times;
  std::vector<float> row_heights;
  std::vector<float> updates;
  std::vector<ui::Rect> renders;
  std::vector<float> tops;
  // Empty until a tap hits the grid. A later hit replaces it, along with a scene that was not
  // taken.
  std::optional<GridTransit> transit;
  // Does not own the scene, so it is valid only while the transit or whoever took the scene keeps
  // it.
  StubScene* scene = nullptr;  // the scene of the last tapped card
};

// A tap that ends inside the last drawn rectangle starts a card transition.
class FakeGrid final : public CollectionGrid {
 public:
  // The fake keeps a reference, so the log has to outlive the grid and with it the document.
  explicit FakeGrid(GridLog& log) : log_(log) {}
  void set(std::vector<tarvo::charts_view::ChartEntry> cards, float t) override {
    std::vector<std::string> names;
    for (const auto& c : cards) names.push_back(c.info.name);
    log_.sets.push_back(std::move(names));
    log_.set_times.push_back(t);
  }
  void set_row_height(float height) override { log_.row_heights.push_back(height); }
  support::Result<void> update(float t) override {
    log_.updates.push_back(t);
    return {};
  }
  void render(ui::Ui&, ui::Rect r, float) override { log_.renders.push_back(r); }
  support::Result<bool> touch(const framework::Touch& touch, float t) override {
    // Presses, moves and touches before the first render are left unconsumed, so only the end of a
    // touch can open a card.
    if (touch.phase != framework::TouchPhase::Ended || log_.renders.empty()) return false;
    const auto& r = log_.renders.back();
    // Points exactly on an edge count as inside.
    if (touch.position.x < r.x || touch.position.x > r.x + r.w || touch.position.y < r.y ||
        touch.position.y > r.y + r.h)
      return false;
    auto scene = std::make_unique<StubScene>();
    // The bare pointer has to be read before the next line moves the scene into the transit.
    log_.scene = scene.get();
    log_.transit = GridTransit{std::move(scene), t, false, false, false};
    return true;
  }
  void render_top(ui::Ui&, float t) override { log_.tops.push_back(t); }
  std::unique_ptr<play::scene::Scene> take_ready_scene() override {
    if (!log_.transit || !log_.transit->done) return nullptr;
    // Moving the scene out leaves a null pointer, so a second call returns null though done is
    // still set.
    return std::move(log_.transit->scene);
  }
  void returned(bool deleted, float t) override {
    // A result with no card ever tapped has no transition to turn back and is ignored.
    if (!log_.transit) return;
    log_.transit->back = true;
    log_.transit->start = t;
    log_.transit->deleted = deleted;
  }

 private:
  GridLog& log_;
};

inline tarvo::icons::SharedIcons stub_icons() { return std::make_shared<tarvo::icons::Icons>(); }

class ElementsTest : public ::testing::Test {
 protected:
  ElementsTest() : scope(api.service_config()) {}

  PageSources sources() {
    PageSources s;
    // The function captures the fixture, so factories and documents made from these sources must
    // not outlive the test. Only the grid is replaced, and images and collections keep their
    // defaults.
    s.grid = [this](const GridParts& parts) {
      grid.made.push_back(parts);
      return std::make_unique<FakeGrid>(grid);
    };
    return s;
  }
  PageElements factory() { return PageElements(stub_icons(), {}, sources()); }

  Uml parse(std::string_view text) {
    // This factory is gone when the function returns, and the document goes on without it.
    PageElements f = factory();
    auto doc = Uml::parse(text, f);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    // The line above only records the failure. With no document to return, the test cannot go on.
    if (!doc) support::panic("page did not parse");
    return std::move(*doc);
  }
  Uml parse_with(std::string_view text, PageElements& f) {
    auto doc = Uml::parse(text, f);
    if (!doc) support::panic(doc.error().message());
    return std::move(*doc);
  }

  // One frame at the clock's time with the event scene's variables; the batch holds what it
  // drew.
  support::Result<ContentSize> frame(Uml& doc, std::initializer_list<PageVar> extra = {}) {
    // Clears what earlier frames drew, so that calls() shows this frame alone.
    h.reset_batch();
    ui::Ui ui = h.ui();
    UiCanvas canvas(ui);
    std::vector<PageVar> vars{{"t", h.clock.t}, {"o", 0}, {"top", 0}, {"joined", -1}};
    vars.insert(vars.end(), extra.begin(), extra.end());
    auto size = doc.render(canvas, h.clock.t, h.clock.rt, vars);
    last_transform = ui.transform;
    last_alpha = ui.alpha;
    return size;
  }
  support::Result<bool> touch(Uml& doc, const framework::Touch& t, std::optional<std::string>& action) {
    return doc.touch(t, h.clock.t, h.clock.rt, action);
  }
  bool tap(Uml& doc, framework::Vec2 p, std::optional<std::string>& action) {
    bool consumed = false;
    // Each event overwrites the result, so the value returned is that of the last one, the end of
    // the touch. A touch that fails stops the test.
    for (const auto& t : tt::PageHarness::tap(p)) consumed = support::must(touch(doc, t, action), "touch");
    return consumed;
  }
  void wait_for_jobs(const Uml& doc) {
    // Being in a helper, the assertion returns from here only: after a timeout the failure is
    // recorded and the calling test runs on.
    ASSERT_TRUE(tt::PageHarness::wait_until([&] { return jobs_settled(doc); }));
  }

  // The value of an expression ("b.count") against the page's variables.
  float number(const Uml& doc, std::string_view expr) {
    auto e = support::must(parse_expr_str(expr), "expression");
    // The expression has to give a float; for another kind of value std::get throws.
    return std::get<float>(support::must(e.eval(doc), "value"));
  }
  Rect rect(const Uml& doc, std::string_view name) {
    return std::get<Rect>(support::must(doc.get_var(name), "var"));
  }
  ButtonState button(const Uml& doc, std::string_view name) {
    return std::get<ButtonState>(support::must(doc.get_var(name), "var"));
  }

  std::vector<framework::QuadGl::DrawCallView> calls() {
    std::vector<framework::QuadGl::DrawCallView> out;
    for (std::size_t i = 0; i < h.quad().draw_calls_count(); ++i) out.push_back(h.quad().draw_call(i));
    return out;
  }
  std::size_t warnings(std::string_view text) {
    std::size_t n = 0;
    for (const auto& r : h.log.records())
      if (r.level == tarvo_log::Level::Warn && r.message && r.message->find(text) != std::string::npos) ++n;
    return n;
  }
  std::optional<std::string> warning_field(std::string_view text, std::string_view field) {
    for (const auto& r : h.log.records()) {
      if (r.level != tarvo_log::Level::Warn || !r.message || r.message->find(text) == std::string::npos)
        continue;
      for (const auto& [k, v] : r.fields)
        if (k == field) return v;
    }
    // Reached both when no warning matches and when none of the matching ones has the field.
    // Otherwise the earliest match that has it wins.
    return std::nullopt;
  }
  // Serves a picture at "/img/<name>" and gives its address.
  std::string serve_image(const std::string& name, const std::string& bytes) {
    // The route is in place before the address is handed out, so a page built from the result
    // finds it on the first request.
    api.route("GET", "/img/" + name, tt::FakeAnswer(200, bytes, "image/png"));
    return api.origin() + "/img/" + name;
  }

  tt::PageHarness h;
  // Declared before scope, whose constructor reads this service's configuration, and so also
  // destroyed after it.
  tt::FakeService api;
  tt::ServiceScope scope;
  GridLog grid;
  ui::Mat3 last_transform;
  float last_alpha = 1;
};

}  // namespace umltest
