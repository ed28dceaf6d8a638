#pragma once
// Beat positions of the RPE chart and extras files: their JSON form, and the one checked
// conversion to seconds every reader goes through.
//
// A written beat is outside input: its denominator may be 0 and the tempo list may be
// empty or hold tempos that are no numbers. Each conversion refuses those here, so no
// reader hands the model a time that is not a finite number.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/codec/codec.h"
#include "support/error.h"
#include "support/record.h"

#include "chart/core/bpm.h"

namespace chart::parse {

// The form a Triple is read in: exactly three integers [bar, numerator, denominator],
// "tuple struct Triple with 3 elements" in the errors.
struct TripleForm {
  std::int32_t bar = 0;
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;

  static constexpr auto fields() {
    using S = TripleForm;
    return support::record("Triple", support::RecordOptions{.positional = false, .tuple = true},
                           support::required("bar", &S::bar), support::required("numerator", &S::numerator),
                           support::required("denominator", &S::denominator));
  }
};

// The beat value bar + numerator / denominator; a denominator of 0 is refused.
support::Result<double> checked_beats(const core::Triple& t);

// A tempo list from (beat, bpm) pairs in the given order. Every bpm must be a finite
// number above 0 ("bpm-invalid") and every beat finite. An empty list is accepted: only
// converting a beat with it fails.
support::Result<core::BpmList> checked_bpm_list(std::vector<std::pair<double, double>> changes);

// Seconds of a beat position through the tempo list: refuses a denominator of 0, an
// empty list and a result that is not a finite number.
support::Result<double> beat_seconds(core::BpmList& bpm, const core::Triple& t);

// The same checks without the conversion, for a reader that converts through a builder
// of its own afterwards: the denominator and a tempo to convert with.
support::Result<void> check_beat(const core::BpmList& bpm, const core::Triple& t);

}  // namespace chart::parse

// Triple travels as its TripleForm.
template <>
struct support::codec::Codec<chart::core::Triple> {
  template <class S>
  static bool read(S& s, Cursor& c, chart::core::Triple& out) {
    // Nearly every beat of a chart is a short tight array such as [12,1,4]: read straight
    // from the text when the source can, the record way otherwise (and for every error).
    if constexpr (requires {
                    s.template take_tight_array<3>(
                        [](std::size_t, const auto&, std::string_view) { return true; });
                  }) {
      std::array<std::int64_t, 3> v;
      // Integers only; the numerator and denominator are unsigned (the record way refuses
      // what is left).
      const auto take = [&](std::size_t i, const auto& n, std::string_view) {
        if (!n.integer || (n.negative && i > 0)) return false;
        v[i] = n.negative ? -static_cast<std::int64_t>(n.digits) : static_cast<std::int64_t>(n.digits);
        return true;
      };
      if (s.template take_tight_array<3>(take)) {
        out = chart::core::Triple{static_cast<std::int32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                                  static_cast<std::uint32_t>(v[2])};
        return true;
      }
    }
    chart::parse::TripleForm f;
    if (!read_as<chart::parse::TripleForm>(s, c, f)) return false;
    out = chart::core::Triple{f.bar, f.numerator, f.denominator};
    return true;
  }
  static void write(Sink& k, const chart::core::Triple& t) {
    Codec<chart::parse::TripleForm>::write(k, chart::parse::TripleForm{t.bar, t.numerator, t.denominator});
  }
};
