/*
 * Checks the text of a room id before a RoomId can hold it, and appends debug text for judgements
 * and compact positions to the caller's string.
 */
#include "mp-common/records.h"

#include <algorithm>
#include <array>

namespace tarvo_mp_common {

Result<RoomId> RoomId::try_from(std::string text) {
  if (text.size() > max_bytes) return string_too_long();
  // Only these 64 ASCII characters pass, so a multi-byte UTF-8 letter is refused at its first
  // byte.
  const auto allowed = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  // all_of is true for an empty string, so emptiness needs its own test.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [&](char c) { return allowed(c); })) {
    return support::fail(std::string(wire_error::invalid_room_id), support::ErrorKind::InvalidData);
  }
  RoomId id;
  id.text_ = std::move(text);
  return id;
}

void Debug<Judgement>::write(std::string& out, Judgement v) {
  static constexpr std::array<std::string_view, 6> names = {"Perfect", "Good",        "Bad",
                                                            "Miss",    "HoldPerfect", "HoldGood"};
  const auto i = static_cast<std::size_t>(v);
  if (i < names.size()) {
    out += names[i];
  } else {
    // A value past the last name, such as 6, prints as Judgement(6).
    fmt::format_to(std::back_inserter(out), "Judgement({})", i);
  }
}

void Debug<CompactPos>::write(std::string& out, const CompactPos& v) {
  out += "CompactPos { x: ";
  write_debug(out, v.x());
  out += ", y: ";
  write_debug(out, v.y());
  out += " }";
}

}  // namespace tarvo_mp_common
