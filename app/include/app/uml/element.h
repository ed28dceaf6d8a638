#pragma once
// The element interface of the markup, the drawing seam it renders through, and the factory
// that builds the drawing elements.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/uml/attr.h"
#include "app/uml/expr.h"
#include "framework/input.h"
#include "play/scene/scene.h"
#include "support/error.h"

namespace ui {
class Ui;
}

namespace tarvo::uml {

class Uml;

// A 3×3 matrix in column order: m[0..2] the first column, m[3..5] the second, m[6..8] the
// third.
using Mat3 = std::array<float, 9>;

inline constexpr Mat3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// a × b: b acts on coordinates before a.
Mat3 multiply(const Mat3& a, const Mat3& b);

// The part of the UI context that the document itself needs: the current transform and
// opacity. Elements that draw reach the real context through ui(), which is null when no
// UI is there (tests).
class PageCanvas {
 public:
  virtual ~PageCanvas() = default;
  virtual Mat3 matrix() const = 0;
  virtual void set_matrix(const Mat3& m) = 0;
  virtual float alpha() const = 0;
  virtual void set_alpha(float a) = 0;
  virtual ui::Ui* ui() = 0;
};

// One element of a page. The runtime stores each render result under the element's id, so
// later statements of the same frame can read it.
class UmlElement {
 public:
  virtual ~UmlElement() = default;

  virtual std::optional<std::string_view> id() const { return std::nullopt; }
  virtual void on_result(float t, std::uint8_t flag) {
    (void)t;
    (void)flag;
  }
  // Whether the touch was consumed. A clicked button leaves its action in `action`.
  virtual support::Result<bool> touch(const framework::Touch& touch, Uml& doc,
                                      std::optional<std::string>& action) {
    (void)touch;
    (void)doc;
    (void)action;
    return false;
  }
  virtual support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) = 0;
  virtual support::Result<void> render_top(PageCanvas& canvas, Uml& doc) {
    (void)canvas;
    (void)doc;
    return {};
  }
  // A scene the element has ready for the event scene to go to. It is moved out, so each
  // scene is handed out once.
  virtual play::scene::NextScene next_scene() { return play::scene::next::None{}; }
};

// Builds the elements that draw or load ("p", "r", "img", "col", "btn"). The application's
// implementation holds what they need beyond their records (the icon sets of chart grids).
class ElementFactory {
 public:
  virtual ~ElementFactory() = default;
  virtual std::unique_ptr<UmlElement> text(std::string text, TextConfig config) = 0;
  virtual std::unique_ptr<UmlElement> rect(RectConfig config) = 0;
  virtual std::unique_ptr<UmlElement> image(ImageConfig config) = 0;
  virtual std::unique_ptr<UmlElement> collection(CollectionConfig config) = 0;
  virtual std::unique_ptr<UmlElement> button(ButtonConfig config) = 0;
};

// "let name = expr": its value is stored under its name.
class UmlLet final : public UmlElement {
 public:
  UmlLet(std::string name, UmlExpr expr) : name_(std::move(name)), expr_(std::move(expr)) {}
  std::optional<std::string_view> id() const override { return name_; }
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  std::string name_;
  UmlExpr expr_;
};

// The transform statements push onto the document's transform stack ("#>pop" takes the
// last entry off); each renders as the number 0 and has no id.
class UmlTranslate final : public UmlElement {
 public:
  explicit UmlTranslate(TranslationConfig config) : config_(std::move(config)) {}
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  TranslationConfig config_;
};

class UmlRotate final : public UmlElement {
 public:
  explicit UmlRotate(RotationConfig config) : config_(std::move(config)) {}
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  RotationConfig config_;
};

class UmlMatrix final : public UmlElement {
 public:
  explicit UmlMatrix(MatConfig config) : config_(std::move(config)) {}
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  MatConfig config_;
};

class UmlAlpha final : public UmlElement {
 public:
  explicit UmlAlpha(AlphaConfig config) : config_(std::move(config)) {}
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;

 private:
  AlphaConfig config_;
};

class UmlPop final : public UmlElement {
 public:
  support::Result<UmlValue> render(PageCanvas& canvas, Uml& doc) override;
};

}  // namespace tarvo::uml
