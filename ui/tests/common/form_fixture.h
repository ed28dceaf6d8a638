#pragma once
// Frames of the form widgets: a fresh Ui per frame over the UiTest context, with the
// frame's touches given by the test, and readers of what the frame drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/testing/ui_fixture.h"
#include "ui/text_button.h"
#include "ui/ui.h"
#include "framework/color.h"

namespace formtest {

using framework::Color;
using framework::QuadVertex;
using framework::Rect;
using framework::Touch;
using framework::TouchPhase;
using framework::Vec2;

inline Touch touch(std::uint64_t id, TouchPhase phase, float x, float y) { return {id, phase, {x, y}, 0}; }

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Vec2 center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

class FormTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::forget_widget_states_for_tests();
  }

  // Runs one frame: the batcher emptied, a new Ui whose touches are `touches`, then `f`.
  template <class F>
  decltype(auto) frame(std::vector<Touch> touches, F&& f) {
    quad().reset();
    ui::Ui ui = make_ui();
    ui.touches = std::move(touches);
    return f(ui);
  }

  // Untextured vertices of the frame whose colour is `c` (after the byte conversion).
  std::vector<QuadVertex> filled(Color c) {
    const std::uint8_t want[4] = {framework::color_byte(c.r), framework::color_byte(c.g),
                                  framework::color_byte(c.b), framework::color_byte(c.a)};
    std::vector<QuadVertex> out;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      if (dc.texture != quad().white_texture()) continue;
      for (const QuadVertex& v : dc.vertices)
        if (std::equal(std::begin(want), std::end(want), v.color)) out.push_back(v);
    }
    return out;
  }

  // Vertices of glyphs (drawn with the painter's cache texture), in order.
  std::vector<QuadVertex> glyphs() {
    std::vector<QuadVertex> out;
    for (std::size_t i = 0; i < quad().draw_calls_count(); ++i) {
      auto dc = quad().draw_call(i);
      if (dc.texture == quad().white_texture()) continue;
      out.insert(out.end(), dc.vertices.begin(), dc.vertices.end());
    }
    return out;
  }

  static Box bounds(const std::vector<QuadVertex>& vs) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const QuadVertex& v : vs) {
      b.x0 = std::min(b.x0, v.position[0]), b.x1 = std::max(b.x1, v.position[0]);
      b.y0 = std::min(b.y0, v.position[1]), b.y1 = std::max(b.y1, v.position[1]);
    }
    return b;
  }
};

}  // namespace formtest
