#pragma once
// Test failures show a description as its info.yml text.
#include <ostream>

#include "engine/info.h"

namespace quil {

inline void PrintTo(const ChartInfo& info, std::ostream* os) {
  auto text = write_chart_info(info);
  *os << "\n" << (text ? *text : "<cannot be written: " + text.error().message() + ">");
}

}  // namespace quil
