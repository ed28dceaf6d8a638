#pragma once
// Stand-ins for the drawing side of the markup: a canvas that keeps a matrix and an opacity
// and records every change, and elements that only record what they see.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/uml/element.h"
#include "app/uml/uml.h"

namespace tarvo::uml::test {

class FakeCanvas final : public PageCanvas {
 public:
  struct Change {
    bool is_matrix;
    Mat3 matrix;
    float alpha;
  };

  Mat3 m = kIdentity;
  float a = 1.0f;
  std::vector<Change> changes;

  Mat3 matrix() const override { return m; }
  void set_matrix(const Mat3& v) override {
    m = v;
    changes.push_back({true, v, a});
  }
  float alpha() const override { return a; }
  void set_alpha(float v) override {
    a = v;
    changes.push_back({false, m, v});
  }
  ui::Ui* ui() override { return nullptr; }
};

// What one element saw when it was drawn or touched.
struct Seen {
  std::string tag;
  std::string name;  // the id, or the text of a "p"
  Mat3 matrix;
  float alpha;
};

struct Journal {
  std::vector<Seen> renders;
  std::vector<std::string> touches;
  std::vector<std::string> tops;
  std::vector<std::pair<float, std::uint8_t>> results;

  std::vector<std::string> rendered_names() const {
    std::vector<std::string> out;
    for (const auto& s : renders) out.push_back(s.name);
    return out;
  }
};

// Renders as its `r` (a rectangle), or as 0 when it has none; a "btn" consumes every touch
// and leaves its action.
class FakeElement final : public UmlElement {
 public:
  FakeElement(Journal& journal, std::string tag, std::optional<std::string> id, std::optional<UmlExpr> r,
              std::string text = {}, std::optional<std::string> action = std::nullopt)
      : journal_(journal),
        tag_(std::move(tag)),
        id_(std::move(id)),
        r_(std::move(r)),
        text_(std::move(text)),
        action_(std::move(action)) {}

  std::optional<std::string_view> id() const override {
    if (id_) return std::string_view(*id_);
    return std::nullopt;
  }
  void on_result(float t, std::uint8_t flag) override { journal_.results.emplace_back(t, flag); }
  support::Result<bool> touch(const framework::Touch&, Uml&, std::optional<std::string>& action) override {
    journal_.touches.push_back(name());
    if (tag_ != "btn") return false;
    action = action_.value_or("");
    return true;
  }
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override {
    journal_.renders.push_back({tag_, name(), canvas.matrix(), canvas.alpha()});
    if (!r_) return UmlValue(0.0f);
    return UmlValue(TRY(expect_rect(TRY(r_->eval(doc)))));
  }
  support::Result<void> render_top(PageCanvas&, Uml&) override {
    journal_.tops.push_back(name());
    return {};
  }
  play::scene::NextScene next_scene() override {
    return std::exchange(pending, play::scene::NextScene(play::scene::next::None{}));
  }

  // What next_scene hands out, once.
  play::scene::NextScene pending = play::scene::next::None{};

 private:
  std::string name() const { return tag_ == "p" ? text_ : id_.value_or(""); }

  Journal& journal_;
  std::string tag_;
  std::optional<std::string> id_;
  std::optional<UmlExpr> r_;
  std::string text_;
  std::optional<std::string> action_;
};

// Builds fake elements and keeps a copy of every record it was given.
class RecordingFactory final : public ElementFactory {
 public:
  Journal journal;
  std::vector<std::pair<std::string, TextConfig>> texts;
  std::vector<RectConfig> rects;
  std::vector<ImageConfig> images;
  std::vector<CollectionConfig> collections;
  std::vector<ButtonConfig> buttons;
  // Every element built, in parse order; the document owns them.
  std::vector<FakeElement*> built;

  std::unique_ptr<UmlElement> text(std::string text, TextConfig config) override {
    texts.emplace_back(text, config);
    return keep(std::make_unique<FakeElement>(journal, "p", config.id, std::nullopt, std::move(text)));
  }
  std::unique_ptr<UmlElement> rect(RectConfig config) override {
    rects.push_back(config);
    return keep(std::make_unique<FakeElement>(journal, "r", config.id, config.r));
  }
  std::unique_ptr<UmlElement> image(ImageConfig config) override {
    images.push_back(config);
    return keep(std::make_unique<FakeElement>(journal, "img", config.id, config.r));
  }
  std::unique_ptr<UmlElement> collection(CollectionConfig config) override {
    collections.push_back(config);
    return keep(std::make_unique<FakeElement>(journal, "col", config.id, std::nullopt));
  }
  std::unique_ptr<UmlElement> button(ButtonConfig config) override {
    buttons.push_back(config);
    return keep(
        std::make_unique<FakeElement>(journal, "btn", config.id, config.r, std::string(), config.action));
  }

 private:
  std::unique_ptr<UmlElement> keep(std::unique_ptr<FakeElement> e) {
    built.push_back(e.get());
    return e;
  }
};

}  // namespace tarvo::uml::test
