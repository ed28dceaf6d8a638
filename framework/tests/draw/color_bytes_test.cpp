// Colour to bytes: the four components converted together give what each gives alone.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/color.h"

using framework::Color;
using framework::color_byte;
using framework::ColorBytes;
using framework::to_bytes;

namespace {

TEST(ColorBytes, ComponentsClampTruncateAndTurnNaNToZero) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float c;
    std::uint8_t want;
  };
  for (const Case& k : {Case{0.0f, 0}, Case{-0.0f, 0}, Case{-0.5f, 0}, Case{-inf, 0}, Case{nan, 0},
                        Case{1.0f / 255.0f, 1}, Case{0.5f, 127}, Case{0.999f, 254}, Case{1.0f, 255},
                        Case{1.5f, 255}, Case{inf, 255}, Case{0.423529f, 107}, Case{0.262745f, 66}}) {
    EXPECT_EQ(color_byte(k.c), k.want) << k.c;
    // The same value in every position, so a lane of the combined form that went astray shows.
    EXPECT_EQ(to_bytes(Color{k.c, k.c, k.c, k.c}), (ColorBytes{k.want, k.want, k.want, k.want})) << k.c;
  }
}

TEST(ColorBytes, TheCombinedFormMatchesEachComponentAcrossTheRange) {
  // Every byte's boundary and its neighbours on both sides, each component at a different one.
  std::vector<float> values;
  for (int k = -2; k <= 258; ++k) {
    const float edge = static_cast<float>(k) / 255.0f;
    values.push_back(std::nextafter(edge, -1.0f));
    values.push_back(edge);
    values.push_back(std::nextafter(edge, 2.0f));
  }
  for (std::size_t i = 0; i + 3 < values.size(); ++i) {
    const Color c{values[i], values[values.size() - 1 - i], values[(i * 7) % values.size()],
                  values[(i * 13 + 5) % values.size()]};
    const ColorBytes want{color_byte(c.r), color_byte(c.g), color_byte(c.b), color_byte(c.a)};
    ASSERT_EQ(to_bytes(c), want) << c.r << " " << c.g << " " << c.b << " " << c.a;
  }
}

}  // namespace
