#pragma once
// The word filter: whether a text the player wrote holds a banned word.
//
// Banned words sit in a double-array Aho–Corasick automaton over Unicode scalar values. A
// built automaton can be kept in a compressed cache file ("censor.bin" in the cache folder):
// the bytes "CSAC", a version byte 1, then one Zstandard stream of the automaton's own
// serialised form.
//
// The serialised form (all integers little-endian u32 unless noted):
//   version (1), match kind (u8), alphabet size A, slot count N,
//   A scalar values in increasing order (the character of code i + 1 is entry i),
//   then N entries each of base, check, fail and match length.
// Slot 0 is the dead state and slot 1 the root; a slot t >= 2 is a state when check[t]
// names its parent, else it is free (check = 0xFFFFFFFF, every other entry 0). The child
// of s on code c is base[s] + c when that slot's check is s.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "service/paths.h"
#include "support/error.h"

namespace tarvo::censor {

enum class MatchKind : std::uint8_t {
  // Reports the match that ends first.
  Standard = 0,
  // Reports the match that starts first, and of those the longest.
  LeftmostLongest = 1,
};

// A match in scalar values of the searched text: [start, end).
struct Match {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Match&) const = default;
};

class Automaton {
 public:
  // Words are UTF-8 (a malformed byte counts as U+FFFD) and are matched as given. An empty
  // word is left out: it would match every text.
  static support::Result<Automaton> build(std::span<const std::string> words, MatchKind kind);

  MatchKind kind() const { return kind_; }
  // States including the dead state and the root.
  std::size_t state_count() const { return states_; }

  // The match the kind defines, or none.
  std::optional<Match> find(std::u32string_view text) const;
  // Whether any word occurs in the text; stops at the first match state it reaches.
  bool is_match(std::u32string_view text) const;

  std::string serialize() const;
  // Reads one automaton from the front of `bytes`; returns it and the bytes it took.
  // Every length is checked against the bytes before anything is allocated, and every index
  // before it is used, so no content can make a search read outside the tables or loop.
  static support::Result<std::pair<Automaton, std::size_t>> deserialize(std::string_view bytes);

  friend bool operator==(const Automaton&, const Automaton&) = default;

 private:
  Automaton() = default;
  std::uint32_t code_of(char32_t c) const;
  std::uint32_t next(std::uint32_t state, std::uint32_t code) const;

  MatchKind kind_ = MatchKind::LeftmostLongest;
  std::size_t states_ = 2;
  std::vector<char32_t> alphabet_;
  std::vector<std::uint32_t> ascii_codes_;  // derived from alphabet_: codes of U+0000..U+007F
  std::vector<std::uint32_t> base_;
  std::vector<std::uint32_t> check_;
  std::vector<std::uint32_t> fail_;
  std::vector<std::uint32_t> match_len_;
};

// Fails with the current language's "contains-banned-words" text when the text, with ASCII
// capitals lowered (nothing else is folded), holds a banned word. The automaton must be a
// leftmost one; any other is a programming error.
support::Result<void> check(std::string_view text, const Automaton& automaton);

// "{cache}/censor.bin", the cache folder made when missing.
support::Result<std::string> cache_path(const DataRoot& root = data_root());

// A cache file may hold at most this many bytes, and its stream may unpack to at most
// kMaxDecompressed; both are far above any real word list.
inline constexpr std::size_t kMaxCacheFile = std::size_t(64) << 20;
inline constexpr std::size_t kMaxDecompressed = std::size_t(256) << 20;

support::Result<Automaton> load_cache(const std::filesystem::path& path);
// Writes beside the old file and renames over it, so a failed save leaves the old one.
support::Result<void> save_cache(const std::filesystem::path& path, const Automaton& automaton);

// The job the main routine starts at start-up. The filter is not in use yet: no list is
// fetched, no cache is read or written, and the job ends at once.
asio::awaitable<void> startup_job();

}  // namespace tarvo::censor
