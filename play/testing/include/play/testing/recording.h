#pragma once
// Judge logs recorded once and kept with the tests: a play must judge exactly as recorded.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace roadtest {

// The recording's lines, without blank lines and "#" comments. A missing file fails the
// test and reads as no lines.
inline std::vector<std::string> read_recording(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

}  // namespace roadtest
