#pragma once
// The JSON form of a beat position: [bar, numerator, denominator], an i32 and two u32, with
// nothing checked beyond the three types and the length (a denominator of 0 reads as it
// stands; the beat conversion refuses it). Charts and their extras read it alike, from the
// text or from a value already held (support::json::read_from<core::Triple>).

#include <cstdint>

#include "support/codec/codec.h"
#include "support/record.h"

#include "engine/core/bpm.h"

namespace quil::parse::detail {

// The record the three numbers are read through, so that its messages name
// "tuple struct Triple".
struct TripleForm {
  std::int32_t bar = 0;
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;

  static constexpr auto fields() {
    using S = TripleForm;
    return support::record("Triple", support::RecordOptions{.positional = true, .tuple = true},
                           support::required("bar", &S::bar), support::required("numerator", &S::numerator),
                           support::required("denominator", &S::denominator));
  }
};

}  // namespace quil::parse::detail

template <>
struct support::codec::Codec<quil::core::Triple> {
  using Form = quil::parse::detail::TripleForm;
  template <class S>
  static bool read(S& s, Cursor& c, quil::core::Triple& out) {
    Form f;
    if (!read_as<Form>(s, c, f)) return false;
    out = {f.bar, f.numerator, f.denominator};
    return true;
  }
  static void write(Sink& k, const quil::core::Triple& t) {
    Codec<Form>::write(k, Form{t.bar, t.numerator, t.denominator});
  }
};
