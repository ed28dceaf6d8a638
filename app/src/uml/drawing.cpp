// What the page's drawing elements do each frame: text, rectangles, images, buttons and
// collection grids.

#include <algorithm>
#include <cmath>

#include "app/uml/elements.h"
#include "app/uml/uml.h"
#include "log/log.h"
#include "ui/text.h"
#include "ui/ui.h"

namespace tarvo::uml {

using support::Result;

namespace {

constexpr std::string_view kTarget = "tarvo::uml";

// Corners closer than this are rounded; below it the rectangle is drawn plain.
constexpr float kMinRadius = 0.00001f;

Result<float> number_of(const UmlExpr& e, const Uml& doc) { return expect_float(TRY(e.eval(doc))); }
Result<Rect> rect_of(const UmlExpr& e, const Uml& doc) { return expect_rect(TRY(e.eval(doc))); }

bool finite(float v) { return std::isfinite(v); }
bool finite(const Rect& r) { return finite(r.x) && finite(r.y) && finite(r.w) && finite(r.h); }

ui::Rect to_ui(const Rect& r) { return {r.x, r.y, r.w, r.h}; }
framework::Color to_ui(const Color& c) { return {c.r, c.g, c.b, c.a}; }

engine::ScaleType to_ui(ScaleType t) {
  switch (t) {
    case ScaleType::CropCenter:
      return engine::ScaleType::CropCenter;
    case ScaleType::Inside:
      return engine::ScaleType::Inside;
    case ScaleType::Fit:
      return engine::ScaleType::Fit;
  }
  return engine::ScaleType::CropCenter;
}

// Whether every point of r lands on a finite point under the context's transform. The
// projective divisor is linear in the point, so when it keeps one sign away from zero at
// the four corners it does so over the whole rectangle.
bool lands_finite(const ui::Ui& ui, const Rect& r) {
  const auto& m = ui.transform.m;
  for (float v : m)
    if (!finite(v)) return false;
  // With a last row of 0, 0, 1 the divisor is 1 at every point, so the division can be skipped.
  const bool affine = m[6] == 0 && m[7] == 0 && m[8] == 1;
  const float xs[2] = {r.x, r.x + r.w};
  const float ys[2] = {r.y, r.y + r.h};
  int sign = 0;
  for (float x : xs) {
    for (float y : ys) {
      // x and w may both be finite and still overflow to infinity when added.
      if (!finite(x) || !finite(y)) return false;
      float u = m[0] * x + m[1] * y + m[2];
      float v = m[3] * x + m[4] * y + m[5];
      if (!affine) {
        const float w = m[6] * x + m[7] * y + m[8];
        // Written as a negated >= so that a NaN divisor is refused along with one too close to
        // zero.
        if (!(std::abs(w) >= 1e-6f)) return false;
        const int s = w > 0 ? 1 : -1;
        // Divisors of 0.5 at one corner and -0.5 at another mean a zero somewhere between them,
        // where points run off to infinity.
        if (sign != 0 && s != sign) return false;
        sign = s;
        u /= w;
        v /= w;
      }
      if (!finite(u) || !finite(v)) return false;
    }
  }
  return true;
}

std::optional<std::string_view> id_of(const std::optional<std::string>& id) {
  if (id) return std::string_view(*id);
  return std::nullopt;
}

}  // namespace

// ---- p ------------------------------------------------------------------------------

std::optional<std::string_view> UmlText::id() const { return id_of(config_.id); }

// All the numbers are evaluated before the context is looked at, so a bad expression fails the
// element even when nothing can be drawn. The value handed back is the text's box, as drawn if it
// was drawn, else as measured, else an empty one at x, y.
Result<UmlValue> UmlText::render(PageCanvas& canvas, Uml& doc) {
  const float x = TRY(number_of(config_.x, doc));
  const float y = TRY(number_of(config_.y, doc));
  const float ax = TRY(number_of(config_.ax, doc));
  const float ay = TRY(number_of(config_.ay, doc));
  const float size = TRY(number_of(config_.size, doc));
  std::optional<float> max_width;
  if (config_.mw) {
    const float mw = TRY(number_of(*config_.mw, doc));
    // A width that is zero, negative or not finite means no limit rather than an error.
    if (finite(mw) && mw > 0) max_width = mw;
  }
  const Rect nothing{x, y, 0, 0};
  ui::Ui* ui = canvas.ui();
  if (!ui || !finite(x) || !finite(y) || !finite(ax) || !finite(ay) || !finite(size) || !(size > 0))
    return UmlValue(nothing);

  ui::DrawText text = ui->text(text_);
  text.pos(x, y)
      .anchor(ax, ay)
      .size(size)
      .color(to_ui(config_.c))
      .multiline(config_.ml)
      .max_width(max_width)
      .baseline(config_.bl);
  // "bold" and "kvl" name the application's bold and game-style fonts; an empty slot falls
  // back to the context's painter.
  ui::PainterSlot* slot = nullptr;
  // An element without an id equals neither string, so it keeps the null slot and the context's
  // own painter.
  if (config_.id == "bold") {
    slot = &ui::bold_painter_slot();
  } else if (config_.id == "kvl") {
    slot = &ui::hud_painter_slot();
  }
  // Measured first because the box is what lands_finite has to check before anything is drawn.
  // Measuring and drawing go through the same slot, so both use the same painter.
  const ui::Rect measured = slot ? text.measure_using(*slot) : text.measure();
  const Rect box{measured.x, measured.y, measured.w, measured.h};
  if (!lands_finite(*ui, box)) return UmlValue(box);
  const ui::Rect drawn = slot ? text.draw_using(*slot) : text.draw();
  return UmlValue(Rect{drawn.x, drawn.y, drawn.w, drawn.h});
}

// ---- r ------------------------------------------------------------------------------

std::optional<std::string_view> UmlRect::id() const { return id_of(config_.id); }

Result<UmlValue> UmlRect::render(PageCanvas& canvas, Uml& doc) {
  const Rect r = TRY(rect_of(config_.r, doc));
  float rad = TRY(number_of(config_.rad, doc));
  ui::Ui* ui = canvas.ui();
  if (!ui || !finite(r) || !lands_finite(*ui, r)) return UmlValue(r);
  // Limits the radius to half the shorter side: 100 by 40 with radius 30 gives 20. The sizes may
  // be negative, hence the absolute values.
  if (rad > kMinRadius) rad = std::min(rad, std::min(std::abs(r.w), std::abs(r.h)) / 2);
  // Tested again because the limit may have brought the radius down to 0 on a rectangle without
  // width or height. A NaN radius fails both tests and draws plain.
  if (rad > kMinRadius) {
    ui->fill_path(ui::rounded_rect_path(to_ui(r), rad), to_ui(config_.c));
  } else {
    ui->fill_rect(to_ui(r), to_ui(config_.c));
  }
  return UmlValue(r);
}

// ---- img ----------------------------------------------------------------------------

UmlImage::UmlImage(ImageConfig config, std::optional<ImageJob> job, std::optional<support::Error> refused)
    : config_(std::move(config)), job_(std::move(job)), refused_(std::move(refused)) {}

std::optional<std::string_view> UmlImage::id() const { return id_of(config_.id); }

// Peeks without taking the answer, which is left for render to pick up. An image that has no job
// counts as settled.
bool UmlImage::settled() const {
  const auto& job = job_.peek();
  return !job || job->peek()->has_value();
}

Result<UmlValue> UmlImage::render(PageCanvas& canvas, Uml& doc) {
  {
    // The inner block ends this borrow before the rectangle's expression is evaluated.
    auto job = job_.borrow();
    std::optional<Result<framework::Image>> answer;
    // A refusal known at construction goes through the same path as a failed job. It is moved out
    // and cleared, so the warning appears once and not in each frame.
    if (refused_) {
      answer.emplace(std::unexpected(std::move(*refused_)));
      refused_.reset();
    } else if (*job) {
      // take gives nothing while the work is still running; the job is dropped once it has
      // answered, and later frames skip this.
      answer = (*job)->take();
      if (answer) job->reset();
    }
    if (answer) {
      if (*answer) {
        *texture_.borrow() = engine::SharedTexture::from_image(**answer);
      } else {
        QUIL_WARN(kTarget, {tarvo_log::field("err", answer->error())}, "failed to load image");
      }
    }
  }
  const Rect r = TRY(rect_of(config_.r, doc));
  ui::Ui* ui = canvas.ui();
  auto texture = texture_.borrow();
  if (*texture && ui && finite(r) && lands_finite(*ui, r)) {
    ui->fill_rect(to_ui(r), ui::Shading((*texture)->texture(), to_ui(r), to_ui(config_.t), to_ui(config_.c)));
  }
  return UmlValue(r);
}

// ---- btn ----------------------------------------------------------------------------

std::optional<std::string_view> UmlButton::id() const { return id_of(config_.id); }

// When the button's own touch answers true, the action goes out to the caller, and the time and
// count are kept for render to publish as the element's ButtonState.
Result<bool> UmlButton::touch(const framework::Touch& touch, Uml& doc, std::optional<std::string>& action) {
  auto button = button_.borrow();
  if (!button->touch(touch)) return false;
  action = config_.action;
  last_ = doc.t();
  ++count_;
  return true;
}

Result<UmlValue> UmlButton::render(PageCanvas& canvas, Uml& doc) {
  const Rect r = TRY(rect_of(config_.r, doc));
  auto button = button_.borrow();
  ui::Ui* ui = canvas.ui();
  if (ui && finite(r) && lands_finite(*ui, r)) {
    button->set(*ui, to_ui(r));
  } else {
    // No area this frame: a touch must not land on where a broken rectangle went.
    button->quad.reset();
  }
  return UmlValue(ButtonState{last_, count_, button->pressing.has_value()});
}

// ---- col ----------------------------------------------------------------------------

UmlCollection::UmlCollection(CollectionConfig config, std::unique_ptr<CollectionGrid> grid,
                             std::optional<CollectionJob> job)
    : config_(std::move(config)), grid_(std::move(grid)), job_(std::move(job)) {}

std::optional<std::string_view> UmlCollection::id() const { return id_of(config_.id); }

bool UmlCollection::settled() const {
  const auto& job = job_.peek();
  return !job || job->peek()->has_value();
}

Result<UmlValue> UmlCollection::render(PageCanvas& canvas, Uml& doc) {
  auto grid = grid_.borrow();
  {
    auto job = job_.borrow();
    // The fetched charts reach the grid here, in the first frame after the answer is ready. A
    // failed fetch is logged and leaves the grid's cards as they were; without a grid the answer
    // is dropped.
    if (*job) {
      if (auto answer = (*job)->take()) {
        job->reset();
        if (!*answer) {
          QUIL_WARN(kTarget, {tarvo_log::field("err", answer->error())}, "failed to fetch collection");
        } else if (*grid) {
          std::vector<charts_view::ChartEntry> cards;
          cards.reserve((*answer)->charts.size());
          for (const auto& chart : (*answer)->charts)
            cards.push_back(charts_view::ChartEntry::from_chart(chart));
          (*grid)->set(std::move(cards), doc.t());
        }
      }
    }
  }
  const Rect r = TRY(rect_of(config_.r, doc));
  // Both expressions are evaluated even without a grid, so a page's mistakes in them show up
  // either way.
  const float rh = TRY(number_of(config_.rh, doc));
  if (!*grid) return UmlValue(0.0f);
  // A broken height keeps the last good one, so the grid never divides by it.
  if (finite(rh) && rh > 0) row_height_ = rh;
  (*grid)->set_row_height(row_height_);
  // Runs also when there is no context or the rectangle is unusable, so the grid's state keeps up
  // with time while unseen.
  TRY((*grid)->update(doc.t()));
  ui::Ui* ui = canvas.ui();
  if (ui && finite(r) && lands_finite(*ui, r)) (*grid)->render(*ui, to_ui(r), doc.t());
  return UmlValue(0.0f);
}

Result<bool> UmlCollection::touch(const framework::Touch& touch, Uml& doc,
                                  std::optional<std::string>& action) {
  (void)action;
  auto grid = grid_.borrow();
  // Without a grid the touch is left unclaimed.
  if (!*grid) return false;
  return (*grid)->touch(touch, doc.t());
}

Result<void> UmlCollection::render_top(PageCanvas& canvas, Uml& doc) {
  auto grid = grid_.borrow();
  ui::Ui* ui = canvas.ui();
  if (*grid && ui) (*grid)->render_top(*ui, doc.t());
  return {};
}

// Ownership of a ready scene passes through the Push to the caller; a null one, like a missing
// grid, becomes None.
play::scene::NextScene UmlCollection::next_scene() {
  auto grid = grid_.borrow();
  if (!*grid) return play::scene::next::None{};
  auto scene = (*grid)->take_ready_scene();
  if (!scene) return play::scene::next::None{};
  return play::scene::next::Push{std::move(scene)};
}

// A nonzero flag reaches the grid as deleted.
void UmlCollection::on_result(float t, std::uint8_t flag) {
  auto grid = grid_.borrow();
  if (!*grid) return;
  (*grid)->returned(flag != 0, t);
}

}  // namespace tarvo::uml
