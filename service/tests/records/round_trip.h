#pragma once
// One table runner for the record tests: each row is a JSON text and either what the
// record writes back after reading it, or a part of the read error.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/json/read.h"
#include "support/json/write.h"

namespace records_test {

struct Row {
  std::string in;
  std::string out;  // the text written back, or a part of the error when !ok
  bool ok = true;
};

inline Row fails(std::string in, std::string error) { return Row{std::move(in), std::move(error), false}; }

template <class T>
void run_rows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    auto read = support::json::read<T>(r.in);
    if (!r.ok) {
      ASSERT_FALSE(read) << r.in << " read";
      EXPECT_NE(read.error().message().find(r.out), std::string::npos)
          << r.in << "\n  error: " << read.error().message() << "\n  wanted: " << r.out;
      continue;
    }
    ASSERT_TRUE(read) << r.in << ": " << read.error().message();
    auto written = support::json::write(*read);
    ASSERT_TRUE(written) << r.in << ": " << written.error().message();
    EXPECT_EQ(*written, r.out) << r.in;
    auto again = support::json::read<T>(*written);
    ASSERT_TRUE(again) << *written;
    EXPECT_TRUE(*again == *read) << *written;
  }
}

}  // namespace records_test
