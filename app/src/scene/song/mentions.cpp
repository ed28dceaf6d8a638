/*
 * Finds mentions such as @name#12 (role) in a text and turns them into collaborators or linked
 * text. MentionPattern::find_all is the one scanner: find_unlinked_mentions keeps its matches
 * without an id, parse_collaborators those with one. link_mentions writes ids in at the offsets
 * find_unlinked_mentions gave, so it needs the same text and the mentions in their original order.
 */
#include "app/scene/song/mentions.h"

#include <charconv>

#include "support/panic.h"
#include "support/utf8.h"

namespace tarvo::scene {

namespace {

constexpr char32_t kFullOpen = 0xFF08;
constexpr char32_t kFullClose = 0xFF09;
// A byte that starts no well-formed sequence is read as this: no class of the pattern
// holds it.
constexpr char32_t kBroken = 0xFFFFFFFF;

struct Char {
  char32_t c;
  std::size_t len;
};

Char char_at(std::string_view s, std::size_t i) {
  if (auto d = support::decode_utf8_at(s, i)) return {d->value, d->length};
  // A length of 1 lets the scanning loops step over a malformed byte instead of standing still.
  return {kBroken, 1};
}

bool is_space(char32_t c) { return c != kBroken && support::is_white_space(c); }
bool in_name(char32_t c) { return !is_space(c) && c != '#' && c != '@' && c != '(' && c != kFullOpen; }
bool is_close(char32_t c) { return c == ')' || c == kFullClose; }

}  // namespace

std::vector<MentionMatch> MentionPattern::find_all(std::string_view text) const {
  std::vector<MentionMatch> out;
  // The first closing parenthesis at or after a position. Queries only move forward, and
  // no closing parenthesis lies between an earlier query and its answer, so each byte is
  // scanned once however many roles stay unclosed.
  std::optional<std::size_t> closer;
  const auto first_close_at_or_after = [&](std::size_t from) {
    if (closer && *closer >= from) return *closer;
    std::size_t i = from;
    while (i < text.size() && !is_close(char_at(text, i).c)) i += char_at(text, i).len;
    closer = i;
    return i;
  };

  // For the text @ann#12 (art) this finds start 0, name ann, id 12, role art and end 13, one past
  // the closing parenthesis.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '@') {
      i += char_at(text, i).len;
      continue;
    }
    const std::size_t start = i;
    std::size_t p = i + 1;
    // Another @ ends the name as well, so @a@b gives two mentions.
    while (p < text.size()) {
      const Char ch = char_at(text, p);
      if (!in_name(ch.c)) break;
      p += ch.len;
    }
    if (p == start + 1) {  // no name: this "@" starts no mention
      ++i;
      continue;
    }
    MentionMatch m;
    m.start = start;
    m.name = text.substr(start + 1, p - start - 1);
    if (p < text.size() && text[p] == '#') {
      std::size_t q = p + 1;
      while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
      // A # with no digit after it is left out of the match, and the mention has no id.
      if (q > p + 1) {
        m.id = text.substr(p + 1, q - p - 1);
        p = q;
      }
    }
    // q looks past the spaces while p stays behind, so a mention without a usable role ends right
    // after its name or id.
    std::size_t q = p;
    while (q < text.size()) {
      const Char ch = char_at(text, q);
      if (!is_space(ch.c)) break;
      q += ch.len;
    }
    if (q < text.size()) {
      const Char open = char_at(text, q);
      if (open.c == '(' || open.c == kFullOpen) {
        const std::size_t role_start = q + open.len;
        const std::size_t close = first_close_at_or_after(role_start);
        // An unclosed parenthesis gives close == text.size() and an empty pair gives close ==
        // role_start; neither makes a role.
        if (close < text.size() && close > role_start) {
          m.role = text.substr(role_start, close - role_start);
          p = close + char_at(text, close).len;
        }
      }
    }
    m.end = p;
    out.push_back(m);
    i = p;
  }
  return out;
}

std::vector<UnlinkedMention> find_unlinked_mentions(std::string_view text) {
  std::vector<UnlinkedMention> out;
  for (const auto& m : MENTION_PATTERN.find_all(text))
    if (!m.id) out.push_back({m.start, m.end, std::string(m.name)});
  return out;
}

std::map<std::int32_t, Collaborator> parse_collaborators(std::string_view text) {
  std::map<std::int32_t, Collaborator> out;
  for (const auto& m : MENTION_PATTERN.find_all(text)) {
    if (!m.id) continue;
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(m.id->data(), m.id->data() + m.id->size(), id);
    // An id too large for an int32 makes from_chars fail, and the mention is skipped.
    if (ec != std::errc{} || end != m.id->data() + m.id->size()) continue;
    auto [it, added] = out.try_emplace(id);
    if (added) {
      if (m.role) it->second.role = std::string(*m.role);
    } else if (!it->second.role && m.role) {
      // The first role found for an id wins. An entry made without a role can still take one from
      // a later mention, but a role already there is not replaced.
      it->second = Collaborator{std::string(*m.role), {}};
    }
  }
  return out;
}

std::string link_mentions(std::string_view text, std::span<const UnlinkedMention> mentions,
                          std::span<const std::int32_t> ids) {
  if (mentions.size() != ids.size()) support::panic("link_mentions: one id per mention");
  std::string out(text);
  // Goes from last to first: a replacement changes the length of what follows it, and the offsets
  // of the earlier mentions must still hold.
  for (std::size_t k = mentions.size(); k-- > 0;) {
    const auto& m = mentions[k];
    // `rest` is just past the name, so spaces and role are kept: @ann (art) with id 7 becomes
    // @ann#7 (art).
    const std::size_t rest = m.start + 1 + m.name.size();
    std::string linked = "@" + m.name + "#" + std::to_string(ids[k]);
    linked.append(text.substr(rest, m.end - rest));
    out.replace(m.start, m.end - m.start, linked);
  }
  return out;
}

}  // namespace tarvo::scene
