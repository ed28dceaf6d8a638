#pragma once
// The two records the save loop alternates between: about 1 MB of charts each, told apart
// by their names and their language.

#include <string>

#include "service/data/data.h"

namespace save_loop {

inline tarvo::data::Data record(int which) {
  tarvo::data::Data d;
  d.language = which == 0 ? "en-US" : "ja-JP";
  const std::string pad(200, which == 0 ? 'a' : 'b');
  for (int i = 0; i < 4000; ++i) {
    tarvo::data::LocalChart c;
    c.info.name = pad + std::to_string(i);
    c.info.level = "IN 13";
    c.local_path = "custom/" + std::to_string(which) + "-" + std::to_string(i);
    d.charts.push_back(std::move(c));
  }
  return d;
}

}  // namespace save_loop
