#include "app/uml/uml.h"

#include <fmt/format.h>

namespace tarvo::uml {

using support::fail;
using support::failf;
using support::Result;

Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      out[col * 3 + row] =
          b[col * 3 + 0] * a[0 + row] + b[col * 3 + 1] * a[3 + row] + b[col * 3 + 2] * a[6 + row];
    }
  }
  return out;
}

Result<Uml> Uml::create(std::vector<UmlStatement> statements, std::vector<UmlGlobal> globals) {
  Uml doc;
  doc.statements_ = std::move(statements);
  for (auto& g : globals) {
    UmlValue v = TRY(g.value.eval(doc));
    doc.set_var(g.name, v);
    doc.vars_.find(g.name)->second.global = true;
    doc.global_names_.push_back(std::move(g.name));
  }
  return doc;
}

Result<UmlValue> Uml::get_var(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end() || !it->second.live) return failf("variable not found: {}", name);
  return it->second.value;
}

void Uml::set_var(std::string_view name, UmlValue value) {
  auto it = vars_.find(name);
  if (it == vars_.end()) {
    vars_.emplace(std::string(name), Slot{value, true, false});
  } else {
    it->second.value = value;
    it->second.live = true;
  }
}

void Uml::push_transform(PageCanvas& canvas, const UmlTransform& transform) {
  if (const auto* m = std::get_if<UmlTransform::Matrix>(&transform.value)) {
    Mat3 current = canvas.matrix();
    transforms_.push_back(UmlSavedTransform{UmlTransform::Matrix{current}});
    canvas.set_matrix(multiply(current, m->m));
  } else {
    float a = std::get<UmlTransform::Opacity>(transform.value).a;
    float current = canvas.alpha();
    transforms_.push_back(UmlSavedTransform{UmlTransform::Opacity{current}});
    canvas.set_alpha(current * a);
  }
}

void Uml::pop_transform(PageCanvas& canvas) {
  if (transforms_.empty()) return;
  const auto& saved = transforms_.back().value;
  if (const auto* m = std::get_if<UmlTransform::Matrix>(&saved)) {
    canvas.set_matrix(m->m);
  } else {
    canvas.set_alpha(std::get<UmlTransform::Opacity>(saved).a);
  }
  transforms_.pop_back();
}

namespace {

// States of one open conditional.
constexpr std::uint8_t kShown = 0;    // this branch was taken
constexpr std::uint8_t kPending = 1;  // no branch yet; a later one may be taken
constexpr std::uint8_t kDone = 2;     // a branch was taken before, or the whole is hidden

Result<bool> condition_holds(const UmlExpr& e, const Uml& doc) {
  float v = TRY(expect_float(TRY(e.eval(doc))));
  return v > 0;  // NaN is not greater
}

}  // namespace

Result<ContentSize> Uml::render(PageCanvas& canvas, float t, float rt, std::span<const PageVar> vars) {
  for (auto& [name, slot] : vars_) {
    if (!slot.global) slot.live = false;
  }
  for (const auto& v : vars) set_var(v.name, v.value);
  set_var("version", 2.0f);
  t_ = t;
  rt_ = rt;

  // Both the matrix and the opacity come back at the end, and the stack is emptied: an
  // unpaired push would otherwise pile up frame after frame and dim whatever the scene
  // draws after the page.
  const Mat3 saved_matrix = canvas.matrix();
  const float saved_alpha = canvas.alpha();
  auto restore = [&] {
    canvas.set_matrix(saved_matrix);
    canvas.set_alpha(saved_alpha);
    transforms_.clear();
  };

  auto walk = [&]() -> Result<ContentSize> {
    ContentSize size;
    std::vector<std::uint8_t> conds{kShown};
    for (auto& st : statements_) {
      switch (st.kind) {
        case UmlStatement::Kind::Element: {
          if (conds.empty() || conds.back() != kShown) break;
          UmlValue v = TRY(st.element->render(canvas, *this));
          if (const Rect* r = std::get_if<Rect>(&v)) {
            // Written so that a NaN side leaves the size as it was.
            if (r->x + r->w > size.width) size.width = r->x + r->w;
            if (r->y + r->h > size.height) size.height = r->y + r->h;
          }
          if (auto id = st.element->id()) set_var(*id, v);
          break;
        }
        case UmlStatement::Kind::If:
          if (conds.empty() || conds.back() != kShown) {
            conds.push_back(kDone);
          } else {
            conds.push_back(TRY(condition_holds(*st.condition, *this)) ? kShown : kPending);
          }
          break;
        case UmlStatement::Kind::ElseIf:
          // Only more "#>fi" than "#>if" empty the stack; such a branch marker is ignored.
          if (conds.empty()) break;
          if (conds.back() == kPending) {
            if (TRY(condition_holds(*st.condition, *this))) conds.back() = kShown;
          } else {
            conds.back() = kDone;
          }
          break;
        case UmlStatement::Kind::Else:
          if (conds.empty()) break;
          conds.back() = conds.back() == kPending ? kShown : kDone;
          break;
        case UmlStatement::Kind::EndIf:
          if (!conds.empty()) conds.pop_back();
          break;
      }
    }
    auto w = vars_.find(std::string_view("$w"));
    if (w != vars_.end() && w->second.live) {
      if (const float* f = std::get_if<float>(&w->second.value)) size.width = *f;
    }
    auto h = vars_.find(std::string_view("$h"));
    if (h != vars_.end() && h->second.live) {
      if (const float* f = std::get_if<float>(&h->second.value)) size.height = *f;
    }
    return size;
  };

  auto result = walk();
  restore();
  return result;
}

Result<bool> Uml::touch(const framework::Touch& touch, float t, float rt,
                        std::optional<std::string>& action) {
  t_ = t;
  rt_ = rt;
  for (auto& st : statements_) {
    if (st.kind != UmlStatement::Kind::Element) continue;
    if (TRY(st.element->touch(touch, *this, action))) return true;
  }
  return false;
}

Result<void> Uml::render_top(PageCanvas& canvas, float t, float rt) {
  t_ = t;
  rt_ = rt;
  for (auto& st : statements_) {
    if (st.kind == UmlStatement::Kind::Element) TRY(st.element->render_top(canvas, *this));
  }
  return {};
}

void Uml::on_result(float t, std::uint8_t flag) {
  for (auto& st : statements_) {
    if (st.kind == UmlStatement::Kind::Element) st.element->on_result(t, flag);
  }
}

play::scene::NextScene Uml::next_scene() {
  for (auto& st : statements_) {
    if (st.kind != UmlStatement::Kind::Element) continue;
    play::scene::NextScene next = st.element->next_scene();
    if (!std::holds_alternative<play::scene::next::None>(next)) return next;
  }
  return play::scene::next::None{};
}

}  // namespace tarvo::uml
