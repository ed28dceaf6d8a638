#pragma once
// Table helpers for the service records: a JSON text and either the record it must read
// as, or a part of the error it must fail with ("" when any error will do).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "service/client/model/read.h"
#include "support/datetime.h"

namespace service_test {

template <class T>
struct Case {
  std::string in;
  std::optional<T> want;  // none: the read fails
  std::string error;      // part of the error, when it fails
};

template <class T>
Case<T> reads(std::string in, T want) {
  return {std::move(in), std::move(want), {}};
}
template <class T>
Case<T> fails(std::string in, std::string error = {}) {
  return {std::move(in), std::nullopt, std::move(error)};
}

template <class T>
void run(const std::vector<Case<T>>& cases) {
  for (const auto& c : cases) {
    auto r = tarvo::client::read<T>(c.in);
    if (!c.want) {
      ASSERT_FALSE(r) << c.in << " read";
      EXPECT_NE(r.error().message().find(c.error), std::string::npos)
          << c.in << "\n  error: " << r.error().message() << "\n  wanted: " << c.error;
      continue;
    }
    ASSERT_TRUE(r) << c.in << ": " << r.error().message();
    EXPECT_TRUE(*r == *c.want) << c.in;
  }
}

// A JSON object from key and value texts, in order.
using Members = std::vector<std::pair<std::string, std::string>>;

inline std::string object(const Members& m) {
  std::string out = "{";
  for (const auto& [k, v] : m) out += (out.size() > 1 ? "," : "") + ("\"" + k + "\":" + v);
  return out + "}";
}
inline std::string array(const Members& m) {
  std::string out = "[";
  for (const auto& [k, v] : m) out += (out.size() > 1 ? "," : "") + v;
  return out + "]";
}
// The members with one value replaced, or the key dropped when the value is empty.
inline Members with(Members m, const std::string& key, const std::string& value) {
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->first == key) {
      if (value.empty())
        m.erase(it);
      else
        it->second = value;
      return m;
    }
  m.emplace_back(key, value);
  return m;
}

template <class T>
T changed(T v, const std::function<void(T&)>& f) {
  f(v);
  return v;
}

inline support::UtcTime at(int y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s,
                           std::uint32_t ns = 0) {
  return support::UtcTime::from_civil(y, mo, d, h, mi, s, ns);
}

}  // namespace service_test
