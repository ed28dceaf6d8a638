#pragma once
// Ordered floats: a double that is never NaN, so sort keys and maxima order totally.

#include <compare>

namespace engine {

// A float that is never NaN, so it orders totally (sort keys, maxima).
class NotNan {
 public:
  double value() const { return v_; }
  std::strong_ordering operator<=>(const NotNan& o) const {
    if (v_ < o.v_) return std::strong_ordering::less;
    if (v_ > o.v_) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
  }
  bool operator==(const NotNan& o) const { return v_ == o.v_; }

 private:
  friend NotNan not_nan(double v);
  explicit NotNan(double v) : v_(v) {}
  double v_;
};

// Panics on NaN: callers pass values their readers have already checked.
NotNan not_nan(double v);

}  // namespace engine
