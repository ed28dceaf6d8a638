// The double-array Aho–Corasick automaton of the word filter.
//
// Words become a trie over dense character codes (1..A, by the order of the scalar values;
// 0 is every character no word holds). The trie is laid into the double array breadth
// first, each state's children at base + code, with the first base whose slots are all free.
// Failure links follow; for leftmost matching a state that ends a word gets the dead state
// as its failure, so a search that has seen a match only goes on while it can lengthen it.

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

#include "app/censor.h"
#include "support/utf8.h"

namespace tarvo::censor {

namespace {

constexpr std::uint32_t kDead = 0;
constexpr std::uint32_t kRoot = 1;
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 4 + 1 + 4 + 4;
// Slots stay well inside u32, whose top value marks a free slot.
constexpr std::size_t kMaxSlots = std::size_t(1) << 31;

void put_u32(std::string& out, std::uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  out.append(b, 4);
}

std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  const auto b = [&](std::size_t k) { return std::uint32_t(static_cast<unsigned char>(bytes[at + k])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

support::Error invalid(std::string message) {
  return support::Error(std::move(message), support::ErrorKind::InvalidData);
}

// Smallest free slot at or after a position, over a growing slot table; used slots point
// past themselves, with path halving so long used runs are skipped at once.
class FreeSlots {
 public:
  FreeSlots() { use(kDead), use(kRoot); }
  std::size_t first_free(std::size_t i) {
    grow(i + 1);
    while (next_[i] != i) {
      grow(next_[i] + 1);
      next_[i] = next_[next_[i]];
      i = next_[i];
      grow(i + 1);
    }
    return i;
  }
  bool is_free(std::size_t i) const { return i >= next_.size() || next_[i] == i; }
  void use(std::size_t i) {
    grow(i + 2);
    next_[i] = i + 1;
    end_ = std::max(end_, i + 1);
  }
  std::size_t end() const { return end_; }

 private:
  void grow(std::size_t n) {
    while (next_.size() < n) next_.push_back(next_.size());
  }
  std::vector<std::size_t> next_;
  std::size_t end_ = 0;
};

}  // namespace

support::Result<Automaton> Automaton::build(std::span<const std::string> words, MatchKind kind) {
  std::vector<std::u32string> patterns;
  patterns.reserve(words.size());
  for (const auto& word : words) {
    auto scalars = support::decode_utf8(word);
    if (!scalars.empty()) patterns.emplace_back(scalars.begin(), scalars.end());
  }

  Automaton a;
  a.kind_ = kind;
  for (const auto& p : patterns) a.alphabet_.insert(a.alphabet_.end(), p.begin(), p.end());
  std::sort(a.alphabet_.begin(), a.alphabet_.end());
  a.alphabet_.erase(std::unique(a.alphabet_.begin(), a.alphabet_.end()), a.alphabet_.end());
  a.ascii_codes_.assign(128, 0);
  for (std::size_t i = 0; i < a.alphabet_.size() && a.alphabet_[i] < 128; ++i)
    a.ascii_codes_[a.alphabet_[i]] = std::uint32_t(i + 1);

  // The trie, node 0 its root.
  std::unordered_map<std::uint64_t, std::uint32_t> edges;
  std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> children(1);
  std::vector<std::uint32_t> own_len(1, 0);
  for (const auto& p : patterns) {
    std::uint32_t node = 0;
    for (char32_t c : p) {
      const std::uint32_t code = a.code_of(c);
      const std::uint64_t key = (std::uint64_t(node) << 32) | code;
      auto [it, added] = edges.try_emplace(key, std::uint32_t(children.size()));
      if (added) {
        if (children.size() >= kMaxSlots) return std::unexpected(support::Error("word list too large"));
        children[node].emplace_back(code, it->second);
        children.emplace_back();
        own_len.push_back(0);
      }
      node = it->second;
    }
    own_len[node] = std::uint32_t(p.size());
  }
  const auto child = [&](std::uint32_t node, std::uint32_t code) -> std::optional<std::uint32_t> {
    auto it = edges.find((std::uint64_t(node) << 32) | code);
    if (it == edges.end()) return std::nullopt;
    return it->second;
  };

  // Failure links and match lengths over trie nodes, breadth first.
  constexpr std::uint32_t kDeadNode = std::numeric_limits<std::uint32_t>::max();
  const bool leftmost = kind == MatchKind::LeftmostLongest;
  std::vector<std::uint32_t> fail(children.size(), 0);
  std::vector<std::uint32_t> match(children.size(), 0);
  std::vector<std::uint32_t> order;  // breadth-first, root first
  order.reserve(children.size());
  order.push_back(0);
  for (std::size_t qi = 0; qi < order.size(); ++qi) {
    const std::uint32_t id = order[qi];
    std::sort(children[id].begin(), children[id].end());
    for (auto [code, t] : children[id]) {
      order.push_back(t);
      if (leftmost && own_len[t] > 0) {
        fail[t] = kDeadNode;
        match[t] = own_len[t];
        continue;
      }
      std::uint32_t f = 0;
      if (id != 0) {
        f = fail[id];
        while (f != kDeadNode && f != 0 && !child(f, code)) f = fail[f];
        if (f != kDeadNode) f = child(f, code).value_or(0);
      }
      fail[t] = f;
      match[t] = own_len[t] > 0 ? own_len[t] : (f == kDeadNode ? 0 : match[f]);
    }
  }

  // Lay the trie into the double array.
  std::vector<std::uint32_t> slot_of(children.size(), 0);
  std::vector<std::uint32_t> base_of(children.size(), 0);
  slot_of[0] = kRoot;
  FreeSlots slots;
  for (std::uint32_t id : order) {
    const auto& kids = children[id];
    if (kids.empty()) continue;
    const std::size_t c0 = kids.front().first;
    std::size_t p = slots.first_free(c0 + 1);
    for (;;) {
      const std::size_t b = p - c0;
      bool fits = true;
      for (std::size_t k = 1; k < kids.size() && fits; ++k) fits = slots.is_free(b + kids[k].first);
      if (fits) break;
      p = slots.first_free(p + 1);
    }
    const std::size_t b = p - c0;
    if (b + kids.back().first >= kMaxSlots) return std::unexpected(support::Error("word list too large"));
    base_of[id] = std::uint32_t(b);
    for (auto [code, t] : kids) {
      slot_of[t] = std::uint32_t(b + code);
      slots.use(b + code);
    }
  }

  const std::size_t n = std::max<std::size_t>(slots.end(), 2);
  a.base_.assign(n, 0);
  a.check_.assign(n, kFree);
  a.fail_.assign(n, 0);
  a.match_len_.assign(n, 0);
  a.fail_[kRoot] = kRoot;
  a.base_[kRoot] = base_of[0];
  for (std::uint32_t id : order) {
    for (auto [code, t] : children[id]) {
      const std::uint32_t s = slot_of[t];
      a.check_[s] = slot_of[id];
      a.base_[s] = base_of[t];
      a.fail_[s] = fail[t] == kDeadNode ? kDead : slot_of[fail[t]];
      a.match_len_[s] = match[t];
    }
  }
  a.states_ = children.size() + 1;
  return a;
}

std::uint32_t Automaton::code_of(char32_t c) const {
  if (c < 128) return ascii_codes_.empty() ? 0 : ascii_codes_[c];
  auto it = std::lower_bound(alphabet_.begin(), alphabet_.end(), c);
  if (it == alphabet_.end() || *it != c) return 0;
  return std::uint32_t(it - alphabet_.begin() + 1);
}

std::uint32_t Automaton::next(std::uint32_t state, std::uint32_t code) const {
  for (;;) {
    if (code != 0) {
      const std::uint64_t t = std::uint64_t(base_[state]) + code;
      if (t < check_.size() && check_[t] == state) return std::uint32_t(t);
    }
    if (state == kRoot) return kRoot;
    state = fail_[state];
    if (state == kDead) return kDead;
  }
}

std::optional<Match> Automaton::find(std::u32string_view text) const {
  std::optional<Match> last;
  std::uint32_t s = kRoot;
  for (std::size_t i = 0; i < text.size(); ++i) {
    s = next(s, code_of(text[i]));
    if (s == kDead) return last;
    if (const std::uint32_t len = match_len_[s]; len != 0) {
      last = Match{i + 1 - len, i + 1};
      if (kind_ == MatchKind::Standard) return last;
    }
  }
  return last;
}

bool Automaton::is_match(std::u32string_view text) const {
  std::uint32_t s = kRoot;
  for (char32_t c : text) {
    s = next(s, code_of(c));
    if (s == kDead) return false;
    if (match_len_[s] != 0) return true;
  }
  return false;
}

std::string Automaton::serialize() const {
  std::string out;
  out.reserve(kHeaderBytes + 4 * alphabet_.size() + 16 * base_.size());
  put_u32(out, kFormatVersion);
  out.push_back(char(kind_));
  put_u32(out, std::uint32_t(alphabet_.size()));
  put_u32(out, std::uint32_t(base_.size()));
  for (char32_t c : alphabet_) put_u32(out, std::uint32_t(c));
  for (const auto* table : {&base_, &check_, &fail_, &match_len_})
    for (std::uint32_t v : *table) put_u32(out, v);
  return out;
}

support::Result<std::pair<Automaton, std::size_t>> Automaton::deserialize(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return std::unexpected(invalid("automaton header is truncated"));
  const std::uint32_t version = get_u32(bytes, 0);
  if (version != kFormatVersion)
    return std::unexpected(invalid(fmt::format("unsupported automaton version {}", version)));
  const auto kind_byte = static_cast<unsigned char>(bytes[4]);
  if (kind_byte > std::uint8_t(MatchKind::LeftmostLongest))
    return std::unexpected(invalid(fmt::format("unknown match kind {}", kind_byte)));
  const std::uint64_t alphabet_size = get_u32(bytes, 5);
  const std::uint64_t n = get_u32(bytes, 9);
  if (n < 2 || n > kMaxSlots) return std::unexpected(invalid(fmt::format("slot count {} out of range", n)));
  const std::uint64_t total = kHeaderBytes + 4 * alphabet_size + 16 * n;
  if (total > bytes.size())
    return std::unexpected(invalid(fmt::format("automaton needs {} bytes, {} given", total, bytes.size())));

  Automaton a;
  a.kind_ = MatchKind(kind_byte);
  std::size_t at = kHeaderBytes;
  a.alphabet_.resize(alphabet_size);
  for (auto& c : a.alphabet_) {
    const std::uint32_t v = get_u32(bytes, at);
    at += 4;
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
      return std::unexpected(invalid(fmt::format("alphabet holds {:#x}, no scalar value", v)));
    if (&c != a.alphabet_.data() && v <= std::uint32_t(*(&c - 1)))
      return std::unexpected(invalid("alphabet is not in increasing order"));
    c = char32_t(v);
  }
  a.ascii_codes_.assign(128, 0);
  for (std::size_t i = 0; i < a.alphabet_.size() && a.alphabet_[i] < 128; ++i)
    a.ascii_codes_[a.alphabet_[i]] = std::uint32_t(i + 1);
  for (auto* table : {&a.base_, &a.check_, &a.fail_, &a.match_len_}) {
    table->resize(n);
    for (auto& v : *table) {
      v = get_u32(bytes, at);
      at += 4;
    }
  }

  const auto is_state = [&](std::uint64_t s) { return s < n && (s <= kRoot || a.check_[s] != kFree); };
  if (a.check_[kDead] != kFree || a.base_[kDead] != 0 || a.fail_[kDead] != kDead || a.match_len_[kDead] != 0)
    return std::unexpected(invalid("dead state is malformed"));
  if (a.check_[kRoot] != kFree || a.fail_[kRoot] != kRoot || a.match_len_[kRoot] != 0)
    return std::unexpected(invalid("root state is malformed"));

  // Each state hangs below its parent on a valid code; counting children per parent gives
  // the breadth-first walk that finds every state's depth.
  std::vector<std::uint32_t> first_child(n + 1, 0);
  for (std::uint64_t t = 2; t < n; ++t) {
    const std::uint32_t p = a.check_[t];
    if (p == kFree) {
      if (a.base_[t] != 0 || a.fail_[t] != 0 || a.match_len_[t] != 0)
        return std::unexpected(invalid(fmt::format("free slot {} holds data", t)));
      continue;
    }
    if (p == kDead || !is_state(p))
      return std::unexpected(invalid(fmt::format("slot {} has parent {}", t, p)));
    if (t <= a.base_[p] || t - a.base_[p] > alphabet_size)
      return std::unexpected(invalid(fmt::format("slot {} lies on no character of its parent", t)));
    ++first_child[p + 1];
  }
  for (std::uint64_t i = 0; i < n; ++i) first_child[i + 1] += first_child[i];
  std::vector<std::uint32_t> kids(first_child[n]);
  {
    std::vector<std::uint32_t> fill(first_child.begin(), first_child.end() - 1);
    for (std::uint64_t t = 2; t < n; ++t)
      if (a.check_[t] != kFree) kids[fill[a.check_[t]]++] = std::uint32_t(t);
  }
  std::vector<std::uint32_t> depth(n, 0);
  std::vector<std::uint32_t> queue{kRoot};
  for (std::size_t qi = 0; qi < queue.size(); ++qi) {
    const std::uint32_t s = queue[qi];
    for (std::uint32_t k = first_child[s]; k < first_child[s + 1]; ++k) {
      depth[kids[k]] = depth[s] + 1;
      queue.push_back(kids[k]);
    }
  }
  if (queue.size() != kids.size() + 1) return std::unexpected(invalid("states not reachable from the root"));

  // Failure links lead to shallower states, so every failure walk ends.
  for (std::uint32_t s : queue) {
    if (s == kRoot) continue;
    const std::uint32_t f = a.fail_[s];
    if (!is_state(f)) return std::unexpected(invalid(fmt::format("state {} fails to slot {}", s, f)));
    if (f == kDead ? a.kind_ != MatchKind::LeftmostLongest : depth[f] >= depth[s])
      return std::unexpected(invalid(fmt::format("state {} fails to state {}", s, f)));
    if (a.match_len_[s] > depth[s])
      return std::unexpected(invalid(fmt::format("state {} matches more than its depth", s)));
  }
  a.states_ = queue.size() + 1;
  return std::pair{std::move(a), std::size_t(at)};
}

}  // namespace tarvo::censor
