#include <cmath>

#include "app/uml/element.h"
#include "app/uml/uml.h"

namespace tarvo::uml {

using support::Result;

namespace {

Result<float> number_of(const UmlExpr& e, const Uml& doc) { return expect_float(TRY(e.eval(doc))); }

}  // namespace

Result<UmlValue> UmlLet::render(PageCanvas& canvas, Uml& doc) {
  (void)canvas;
  return expr_.eval(doc);
}

Result<UmlValue> UmlTranslate::render(PageCanvas& canvas, Uml& doc) {
  float dx = TRY(number_of(config_.dx, doc));
  float dy = TRY(number_of(config_.dy, doc));
  doc.push_transform(canvas, UmlTransform{UmlTransform::Matrix{{1, 0, 0, 0, 1, 0, dx, dy, 1}}});
  return UmlValue(0.0f);
}

Result<UmlValue> UmlRotate::render(PageCanvas& canvas, Uml& doc) {
  float a = TRY(number_of(config_.angle, doc));
  float cx = TRY(number_of(config_.cx, doc));
  float cy = TRY(number_of(config_.cy, doc));
  float c = std::cos(a), s = std::sin(a);
  // A rotation by a about (cx, cy): the centre is moved to the origin, turned and moved back.
  doc.push_transform(
      canvas,
      UmlTransform{UmlTransform::Matrix{{c, s, 0, -s, c, 0, cx - cx * c + cy * s, cy - cx * s - cy * c, 1}}});
  return UmlValue(0.0f);
}

Result<UmlValue> UmlMatrix::render(PageCanvas& canvas, Uml& doc) {
  std::array<float, 16> v{};
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = TRY(number_of(config_.x[i], doc));
  auto x = [&](int row, int col) { return v[static_cast<std::size_t>(row * 4 + col)]; };
  // The first nine values read column by column as a four-by-four matrix stored by
  // columns would hold them; pages are written against this order.
  doc.push_transform(canvas, UmlTransform{UmlTransform::Matrix{{x(0, 0), x(1, 0), x(2, 0), x(3, 0), x(0, 1),
                                                                x(1, 1), x(2, 1), x(3, 1), x(0, 2)}}});
  return UmlValue(0.0f);
}

Result<UmlValue> UmlAlpha::render(PageCanvas& canvas, Uml& doc) {
  float a = TRY(number_of(config_.a, doc));
  doc.push_transform(canvas, UmlTransform{UmlTransform::Opacity{a}});
  return UmlValue(0.0f);
}

Result<UmlValue> UmlPop::render(PageCanvas& canvas, Uml& doc) {
  doc.pop_transform(canvas);
  return UmlValue(0.0f);
}

}  // namespace tarvo::uml
