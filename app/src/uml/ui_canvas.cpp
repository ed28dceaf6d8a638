#include "app/uml/ui_canvas.h"

#include <cstddef>

namespace tarvo::uml {

// The page keeps column c in m[c * 3 .. c * 3 + 2]; the context keeps row r in
// m[r * 3 .. r * 3 + 2].
Mat3 UiCanvas::matrix() const {
  Mat3 out{};
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) out[c * 3 + r] = ui_->transform.m[r * 3 + c];
  return out;
}

void UiCanvas::set_matrix(const Mat3& m) {
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) ui_->transform.m[r * 3 + c] = m[c * 3 + r];
}

}  // namespace tarvo::uml
