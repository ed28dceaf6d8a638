#pragma once
// Collaborator mentions in a chart's description: "@name", an optional "#id" and an
// optional role in ASCII or full-width parentheses ("@mapper#12 (Mapper)", "@art（Art)").
// The matcher reads code points, so U+FF08 and U+FF09 are never split, and runs in time
// linear in the text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/buttons.h"

namespace tarvo::scene {

// One mention as found: byte ranges into the text it was found in.
struct MentionMatch {
  std::size_t start = 0;                 // the "@"
  std::size_t end = 0;                   // one past the mention
  std::string_view name;                 // one or more characters, none white space, "#", "@", "(" or "（"
  std::optional<std::string_view> id;    // ASCII digits after "#"
  std::optional<std::string_view> role;  // inside the parentheses, not empty
};

// "@" name, then optionally "#" digits, then optionally white space, "(" or "（", a role
// without ")" or "）", and ")" or "）". Text that is not UTF-8 reads each broken byte as a
// character of its own, which may stand in a name.
class MentionPattern {
 public:
  // Every mention in text order; mentions never overlap.
  std::vector<MentionMatch> find_all(std::string_view text) const;
};
inline const MentionPattern MENTION_PATTERN{};

// A mention without an id: the byte range of the whole mention and its name.
struct UnlinkedMention {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;
  bool operator==(const UnlinkedMention&) const = default;
};
std::vector<UnlinkedMention> find_unlinked_mentions(std::string_view text);

struct Collaborator {
  std::optional<std::string> role;
  ui::RectButton button;
};
// The mentioned users by id: mentions whose id does not fit a signed 32-bit integer are
// skipped, and the first role given for an id is kept.
std::map<std::int32_t, Collaborator> parse_collaborators(std::string_view text);

// `text` with each of `mentions` (found in it, in text order) given the matching id of
// `ids`: "@name#id" and the rest of the mention as written. Replaced from the last to the
// first, so the byte ranges stay valid; the text around the mentions is kept.
std::string link_mentions(std::string_view text, std::span<const UnlinkedMention> mentions,
                          std::span<const std::int32_t> ids);

}  // namespace tarvo::scene
