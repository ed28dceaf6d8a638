#pragma once
// Shared by the wire tables: rows that check a value against its bytes both ways, decoding
// only (lenient reads), or a refusal with its exact text.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "mp-common/wire.h"

namespace wire_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

inline Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

template <class T>
Bytes encoded(const T& v) {
  Bytes out;
  tarvo_mp_common::encode(v, out);
  return out;
}

template <class T>
std::string describe(const T& v) {
  if constexpr (tarvo_mp_common::HasWireDebug<T> || std::same_as<T, std::string>) {
    return tarvo_mp_common::debug_text(v);
  } else {
    return "(value)";
  }
}

struct Row {
  std::string label;
  std::function<void()> check;
};

inline void run(const std::vector<Row>& rows) {
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    r.check();
  }
}

// The value encodes to exactly these bytes, and these bytes decode to the value, using
// them all.
template <class T>
Row both_ways(std::string label, T value, Bytes wire) {
  return {std::move(label), [value = std::move(value), wire = std::move(wire)] {
            EXPECT_EQ(encoded(value), wire);
            tarvo_mp_common::WireReader in(wire);
            auto got = tarvo_mp_common::decode<T>(in);
            ASSERT_TRUE(got) << got.error().one_line();
            EXPECT_TRUE(*got == value) << describe(*got);
            EXPECT_EQ(in.position(), wire.size());
          }};
}

// A lenient read: the bytes decode to the value (which writes back differently).
template <class T>
Row decodes_to(std::string label, T value, Bytes wire) {
  return {std::move(label), [value = std::move(value), wire = std::move(wire)] {
            auto got = tarvo_mp_common::decode_packet<T>(wire);
            ASSERT_TRUE(got) << got.error().one_line();
            EXPECT_TRUE(*got == value) << describe(*got);
          }};
}

template <class T>
Row refused(std::string label, Bytes wire, std::string text) {
  return {std::move(label), [wire = std::move(wire), text = std::move(text)] {
            auto got = tarvo_mp_common::decode_packet<T>(wire);
            ASSERT_FALSE(got) << describe(*got);
            EXPECT_EQ(got.error().message(), text);
          }};
}

}  // namespace wire_test
