// Arbitrary UTF-8 through the mention matcher and the linking of every unlinked mention:
// matches fall on character boundaries, in order and apart; the text outside the
// mentions comes back byte for byte, and each linked mention reads back with its id.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/scene/song/mentions.h"
#include "support/utf8.h"

namespace {

bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!support::is_valid_utf8(text)) return 0;
  std::size_t last_end = 0;
  for (const auto& m : tarvo::scene::MENTION_PATTERN.find_all(text)) {
    check(m.start >= last_end && m.start < m.end && m.end <= text.size());
    check(on_boundary(text, m.start) && on_boundary(text, m.end) && text[m.start] == '@');
    check(!m.name.empty() && m.name.data() == text.data() + m.start + 1);
    check(support::is_valid_utf8(m.name));
    last_end = m.end;
  }

  // A resolver that knows every name: the id is the name's length.
  const auto mentions = tarvo::scene::find_unlinked_mentions(text);
  std::vector<std::int32_t> ids;
  for (const auto& m : mentions) ids.push_back(static_cast<std::int32_t>(m.name.size()));
  const std::string linked = tarvo::scene::link_mentions(text, mentions, ids);
  check(support::is_valid_utf8(linked));

  // Walk both texts: the gaps between mentions are equal, and each mention became
  // "@name#id" and the rest of it as written.
  std::size_t in = 0, out = 0;
  for (std::size_t k = 0; k < mentions.size(); ++k) {
    const auto& m = mentions[k];
    const std::size_t gap = m.start - in;
    check(linked.compare(out, gap, text, in, gap) == 0);
    out += gap;
    const std::string head = "@" + m.name + "#" + std::to_string(ids[k]);
    check(linked.compare(out, head.size(), head) == 0);
    out += head.size();
    const std::size_t rest = m.end - (m.start + 1 + m.name.size());
    check(linked.compare(out, rest, text, m.start + 1 + m.name.size(), rest) == 0);
    out += rest;
    in = m.end;
  }
  check(linked.size() - out == text.size() - in && linked.compare(out, std::string::npos, text, in) == 0);
  return 0;
}
