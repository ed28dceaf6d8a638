#pragma once
// The META object of an RPE chart as a chart description reads it: the chart's texts and
// the file names of its background and song.

#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"
#include "support/json/value.h"
#include "support/record.h"

namespace chart::parse {

struct RPEMeta {
  std::string name;
  std::string level;
  std::string background;  // file name of the background image
  std::string charter;
  std::optional<std::string> composer;
  std::optional<std::string> illustration;  // the illustrator's name
  std::string song;                         // file name of the music

  bool operator==(const RPEMeta&) const = default;

  static constexpr auto fields() {
    using S = RPEMeta;
    return support::record(
        "RPEMeta", support::required("name", &S::name), support::required("level", &S::level),
        support::required("background", &S::background), support::required("charter", &S::charter),
        support::optional("composer", &S::composer), support::optional("illustration", &S::illustration),
        support::required("song", &S::song));
  }
};

// Reads the value found under "META"; a missing required key or a value of another kind
// fails the whole reading.
support::Result<RPEMeta> read_rpe_meta(const support::json::Value& meta);

// The META of a chart text, read in one pass that keeps nothing but the "META" member:
// none when the text is not a JSON object or its META does not read as RPEMeta.
std::optional<RPEMeta> find_rpe_meta(std::string_view chart_text);

}  // namespace chart::parse
