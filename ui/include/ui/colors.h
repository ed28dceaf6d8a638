#pragma once
// White and black at an opacity: the text, veils and shadows of every screen are drawn in
// these two.

#include "framework/color.h"

namespace ui {

constexpr framework::Color white(float a) { return {1, 1, 1, a}; }
constexpr framework::Color black(float a) { return {0, 0, 0, a}; }

}  // namespace ui
