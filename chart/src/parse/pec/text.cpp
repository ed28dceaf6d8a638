#include "chart/parse/pec/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "support/parallel.h"

#include "chart/parse/chart.h"
#include "chart/parse/l10n.h"
#include "parse/pec/tokens.h"
#include "support/utf8.h"
#include "support/utf8_text.h"

namespace chart::parse {

namespace {

using support::Result;

// Byte classes of the shortcut: ASCII blanks, the line feed, everything else.
constexpr std::uint8_t OTHER = 0, BLANK = 1, LINE_FEED = 2;
constexpr auto FAST_CLASS = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t b = 0x09; b <= 0x0D; ++b) t[b] = BLANK;
  t[0x20] = BLANK;
  t['\n'] = LINE_FEED;
  return t;
}();

// The operands of a command line read in one pass over its bytes, without building error
// values. The line must end with a line feed, which stops every scan. A carriage return is
// a blank like the others: before the line feed it is dropped, elsewhere it is white
// space. Each reader takes a short plain number, as pec_take_f32 and pec_take_usize read
// them, that ends at a blank or the line feed, and gives up on anything else.
struct FastScan {
  const char* p;
  const char* end;  // of the text, somewhere after the line feed

  static std::uint8_t kind(char c) { return FAST_CLASS[static_cast<unsigned char>(c)]; }
  static bool token_ends(const char* q) { return kind(*q) != OTHER; }

  void skip_blanks() {
    while (kind(*p) == BLANK) ++p;
  }
  bool f32(float& out) {
    skip_blanks();
    const char* const q = detail::pec_scan_short_decimal(p, end, out);
    if (!q || !token_ends(q)) return false;
    p = q;
    return true;
  }
  bool index(std::uint64_t& out) {
    skip_blanks();
    const char* const q = detail::pec_scan_short_unsigned(p, end, out);
    if (!q || !token_ends(q)) return false;
    p = q;
    return true;
  }
  // A one-byte token `c` next, consumed when it is there.
  bool marker(char c) {
    skip_blanks();
    if (*p != c || !token_ends(p + 1)) return false;
    ++p;
    return true;
  }
  // Nothing but blanks up to the line feed: the position after it, else null.
  const char* line_end() {
    skip_blanks();
    return *p == '\n' ? p + 1 : nullptr;
  }
};

// A "#" or "&" line that a run of lines read on its own met before its first note: the
// note it applies to, if any, lies in an earlier run. `ok` is false when the value did not
// read; that error stands only when such a note exists (with none, the line's error is
// "no-notes-inserted", as a reading in order gives).
struct PendingMarker {
  std::size_t line;  // in the run, from 1
  char which;
  float value;
  bool ok;
};

class Reader {
 public:
  explicit Reader(PecText& out) : out_(out) {}
  // A reader of a run of lines after the tempo list: `out` already holds the tempo.
  struct Run {};
  Reader(PecText& out, Run) : out_(out), built_(true), run_(true) {}

  bool built() const { return built_; }
  PecNote* last_note() { return last_note_ ? &out_.lines[*last_note_].notes.back() : nullptr; }
  std::vector<PendingMarker>& pending() { return pending_; }
  // The text line the next call of `line` reads (pending markers record it).
  void at_line(std::size_t number) { number_ = number; }

  static void apply(PecNote& n, char which, float value) {
    if (which == '#') {
      n.speed = value;
    } else {
      set_size(n, value);
    }
  }

  Result<void> first_line(std::string_view line) {
    PecTokens tokens(line);
    const float ms = TRY(pec_take_f32(tokens));
    TRY(no_extra(tokens));
    out_.offset = ms / 1000.0f - 0.15f;
    return {};
  }

  // A line of one of the common shapes that ends with a line feed, applied: gives the
  // start of the next line. Null (with nothing changed that the general reading of the
  // line would not change alike) for any other line, which `line` reads with every rule
  // and error.
  const char* fast_line(const char* at, const char* text_end) {
    FastScan s{at, text_end};
    s.skip_blanks();
    if (*s.p == '\n') return s.p + 1;
    const char c0 = s.p[0];
    const char c1 = s.p[1];
    const bool one = FastScan::token_ends(s.p + 1);
    if (!one && !FastScan::token_ends(s.p + 2)) return nullptr;
    s.p += one ? 1 : 2;
    const char* next = nullptr;
    if (one) {
      float v = 0.0f;
      if ((c0 != '#' && c0 != '&') || !last_note_ || !s.f32(v) || !(next = s.line_end())) return nullptr;
      apply(out_.lines[*last_note_].notes.back(), c0, v);
      return next;
    }
    if (c0 == 'b' && c1 == 'p') {
      float beat = 0.0f, bpm = 0.0f;
      if (built_ || !s.f32(beat) || !s.f32(bpm) || !(next = s.line_end()) || !(bpm > 0.0f)) return nullptr;
      // A falling beat is refused by the general reader, which names it.
      if (!out_.tempo.empty() && !(beat >= out_.tempo.back().first)) return nullptr;
      out_.tempo.emplace_back(beat, bpm);
      return next;
    }
    if (c0 != 'c' && c0 != 'n') return nullptr;
    if (!built_) {
      if (out_.tempo.empty()) return nullptr;
      build_bpm();
    }
    std::uint64_t number = 0;
    double start = 0.0;
    if (!s.index(number) || number > PEC_MAX_LINE || !fast_beat(s, start)) return nullptr;
    if (c0 == 'n') return fast_note(s, c1, number, start);
    double end = start;
    float a = 0.0f, b = 0.0f;
    std::uint64_t written = 0;
    bool read = false;
    switch (c1) {
      case 'v':
      case 'd':
      case 'a':
        read = s.f32(a);
        break;
      case 'p':
        read = s.f32(a) && s.f32(b);
        break;
      case 'm':
        read = fast_beat(s, end) && s.f32(a) && s.f32(b) && s.index(written) && written <= 255;
        break;
      case 'r':
        read = fast_beat(s, end) && s.f32(a) && s.index(written) && written <= 255;
        break;
      case 'f':
        read = fast_beat(s, end) && s.f32(a);
        break;
      default:
        break;
    }
    if (!read || !(next = s.line_end())) return nullptr;
    PecLine& line = line_at(number);
    const std::uint8_t easing = c1 == 'm' || c1 == 'r' ? detail::pec_tween_id(written) : 0;
    switch (c1) {
      case 'v':
        line.speed.push_back({start, a / 5.85f});
        break;
      case 'p':
        line.move_x.push_back({start, start, a, 0});
        line.move_y.push_back({start, start, b, 0});
        break;
      case 'd':
        line.rotate.push_back({start, start, -a, 0});
        break;
      case 'a':
        line.alpha.push_back({start, start, a, 0});
        break;
      case 'm':
        line.move_x.push_back({start, end, a, easing});
        line.move_y.push_back({start, end, b, easing});
        break;
      case 'r':
        line.rotate.push_back({start, end, -a, easing});
        break;
      default:  // 'f'
        line.alpha.push_back({start, end, a, 2});
        break;
    }
    return next;
  }

  Result<void> line(std::string_view line) {
    PecTokens tokens(line);
    const auto command = tokens.next();
    if (!command) return {};
    const std::string_view cmd = *command;
    if (cmd.size() == 1 && (cmd[0] == '#' || cmd[0] == '&')) {
      TRY(marker(cmd[0], tokens));
    } else if (cmd == "bp") {
      TRY(tempo(tokens));
    } else if (support::utf8_char_count(cmd) == 2 && cmd[0] == 'c') {
      TRY(event(cmd, tokens));
    } else if (cmd.size() == 2 && cmd[0] == 'n' && cmd[1] >= '1' && cmd[1] <= '4') {
      TRY(note(cmd[1], tokens));
    } else {
      return unknown(cmd);
    }
    return no_extra(tokens);
  }

  void finish() {
    if (!built_) build_bpm();
  }

 private:
  static std::unexpected<support::Error> unknown(std::string_view cmd) {
    l10n::L10nArgs args;
    args.set("cmd", support::escaped_excerpt(cmd));
    return fail_tl("unknown-command", args);
  }

  static Result<void> no_extra(PecTokens& tokens) {
    if (const auto next = tokens.next()) {
      l10n::L10nArgs args;
      args.set("next", support::escaped_excerpt(*next));
      return fail_tl("unexpected-extra", args);
    }
    return {};
  }

  void build_bpm() {
    out_.bpm = core::BpmList(out_.tempo);
    built_ = true;
  }

  // The first event or note closes the tempo list.
  Result<void> close_tempo() {
    if (built_) return {};
    if (out_.tempo.empty()) return fail_tl("bpm-missing");
    build_bpm();
    return {};
  }

  Result<void> tempo(PecTokens& tokens) {
    const float beat = TRY(pec_take_f32(tokens));
    const float bpm = TRY(pec_take_f32(tokens));
    if (built_) return fail_tl("bp-error");
    if (!(bpm > 0.0f)) return fail_tl("bpm-invalid");
    // The tempo list keeps the file's order, and its lookups need beats that never fall:
    // a tempo change before the one above it has no place in the chart's time.
    if (!out_.tempo.empty() && !(beat >= out_.tempo.back().first)) {
      l10n::L10nArgs args;
      args.set("beat", fmt::format("{}", beat));
      args.set("previous", fmt::format("{}", out_.tempo.back().first));
      return fail_tl("bp-backwards", args);
    }
    out_.tempo.emplace_back(beat, bpm);
    return {};
  }

  Result<double> beat(PecTokens& tokens) {
    const float b = TRY(pec_take_f32(tokens));
    const double t = out_.bpm.time_of_beat(b);
    if (!std::isfinite(t)) return fail_tl("time-not-finite");
    return t;
  }

  Result<PecLine*> judge_line(PecTokens& tokens) {
    const std::uint64_t n = TRY(pec_take_usize(tokens));
    if (n > PEC_MAX_LINE) {
      l10n::L10nArgs args;
      args.set("number", fmt::format("{}", n));
      return fail_tl("line-number-too-large", args);
    }
    if (n >= out_.lines.size()) out_.lines.resize(n + 1);
    return &out_.lines[n];
  }

  Result<void> event(std::string_view cmd, PecTokens& tokens) {
    TRY(close_tempo());
    PecLine& line = *TRY(judge_line(tokens));
    const double start = TRY(beat(tokens));
    if (cmd.size() != 2) return unknown(cmd);
    switch (cmd[1]) {
      case 'v': {
        const float speed = TRY(pec_take_f32(tokens));
        line.speed.push_back({start, speed / 5.85f});
        return {};
      }
      case 'p': {
        const float x = TRY(pec_take_f32(tokens));
        const float y = TRY(pec_take_f32(tokens));
        line.move_x.push_back({start, start, x, 0});
        line.move_y.push_back({start, start, y, 0});
        return {};
      }
      case 'd': {
        const float angle = TRY(pec_take_f32(tokens));
        line.rotate.push_back({start, start, -angle, 0});
        return {};
      }
      case 'a': {
        const float alpha = TRY(pec_take_f32(tokens));
        line.alpha.push_back({start, start, alpha, 0});
        return {};
      }
      case 'm': {
        const double end = TRY(beat(tokens));
        const float x = TRY(pec_take_f32(tokens));
        const float y = TRY(pec_take_f32(tokens));
        const std::uint8_t easing = TRY(pec_take_tween(tokens));
        line.move_x.push_back({start, end, x, easing});
        line.move_y.push_back({start, end, y, easing});
        return {};
      }
      case 'r': {
        const double end = TRY(beat(tokens));
        const float angle = TRY(pec_take_f32(tokens));
        const std::uint8_t easing = TRY(pec_take_tween(tokens));
        line.rotate.push_back({start, end, -angle, easing});
        return {};
      }
      case 'f': {
        const double end = TRY(beat(tokens));
        const float alpha = TRY(pec_take_f32(tokens));
        line.alpha.push_back({start, end, alpha, 2});
        return {};
      }
      default:
        return unknown(cmd);
    }
  }

  Result<void> note(char digit, PecTokens& tokens) {
    TRY(close_tempo());
    const std::uint64_t number = TRY(pec_take_usize(tokens));
    if (number > PEC_MAX_LINE) {
      l10n::L10nArgs args;
      args.set("number", fmt::format("{}", number));
      return fail_tl("line-number-too-large", args);
    }
    PecNote n;
    n.kind = static_cast<PecNoteKind>(digit - '1');
    n.time = TRY(beat(tokens));
    if (n.kind == PecNoteKind::Hold) n.end_time = TRY(beat(tokens));
    n.x = TRY(pec_take_f32(tokens)) * 0.0009765625f;
    n.above = TRY(pec_take_usize(tokens)) == 1;
    const std::uint64_t fake = TRY(pec_take_usize(tokens));
    if (fake > 1) return fail_tl("expected-01");
    n.fake = fake == 1;
    if (tokens.peek() == std::string_view("#")) {
      (void)tokens.next();
      n.speed = TRY(pec_take_f32(tokens));
    }
    if (tokens.peek() == std::string_view("&")) {
      (void)tokens.next();
      set_size(n, TRY(pec_take_f32(tokens)));
    }
    if (number >= out_.lines.size()) out_.lines.resize(number + 1);
    out_.lines[number].notes.push_back(n);
    last_note_ = number;
    return {};
  }

  bool fast_beat(FastScan& s, double& out) {
    float b = 0.0f;
    if (!s.f32(b)) return false;
    out = out_.bpm.time_of_beat(b);
    return std::isfinite(out);
  }

  const char* fast_note(FastScan& s, char digit, std::uint64_t number, double time) {
    if (digit < '1' || digit > '4') return nullptr;
    PecNote n;
    n.kind = static_cast<PecNoteKind>(digit - '1');
    n.time = time;
    float x = 0.0f;
    std::uint64_t above = 0, fake = 0;
    if (n.kind == PecNoteKind::Hold && !fast_beat(s, n.end_time)) return nullptr;
    if (!s.f32(x) || !s.index(above) || !s.index(fake) || fake > 1) return nullptr;
    n.x = x * 0.0009765625f;
    n.above = above == 1;
    n.fake = fake == 1;
    float v = 0.0f;
    if (s.marker('#')) {
      if (!s.f32(v)) return nullptr;
      n.speed = v;
    }
    if (s.marker('&')) {
      if (!s.f32(v)) return nullptr;
      set_size(n, v);
    }
    const char* const next = s.line_end();
    if (!next) return nullptr;
    line_at(number).notes.push_back(n);
    last_note_ = number;
    return next;
  }

  PecLine& line_at(std::uint64_t n) {
    if (n >= out_.lines.size()) out_.lines.resize(n + 1);
    return out_.lines[n];
  }

  static void set_size(PecNote& n, float size) {
    if (std::abs(size - 1.0f) >= 1e-5f) n.size = size;
  }

  Result<void> marker(char which, PecTokens& tokens) {
    if (which == '#') {
      const float speed = TRY(pec_take_f32(tokens));
      if (!last_note_) return no_note_yet('#', speed, true);
      out_.lines[*last_note_].notes.back().speed = speed;
      return {};
    }
    if (!last_note_) {
      auto size = pec_take_f32(tokens);
      TRY(no_note_yet('&', size.value_or(0.0f), size.has_value()));
      return size ? Result<void>() : std::unexpected(std::move(size).error());
    }
    const float size = TRY(pec_take_f32(tokens));
    set_size(out_.lines[*last_note_].notes.back(), size);
    return {};
  }

  // A marker without a note before it: an error, or in a run, pending on the runs before.
  Result<void> no_note_yet(char which, float value, bool ok) {
    if (!run_) return fail_tl("no-notes-inserted");
    pending_.push_back({number_, which, value, ok});
    return {};
  }

  PecText& out_;
  bool built_ = false;
  bool run_ = false;
  std::optional<std::size_t> last_note_;
  std::vector<PendingMarker> pending_;
  std::size_t number_ = 0;
};

// Reads the lines of `text` from `pos` on, counting them in `number`; the first line of a
// `header` is the offset. With `until_built` it stops after the line that closed the tempo
// list. Gives the position reached; an error has no location yet: it is on line `number`.
Result<std::size_t> read_lines(Reader& reader, std::string_view text, std::size_t pos, std::size_t& number,
                               bool header, bool until_built) {
  // The shortcut reads lines that end with a line feed: all but a last one without.
  const std::size_t last_feed = text.rfind('\n');
  const std::size_t fast_limit = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  while (pos < text.size()) {
    if (until_built && reader.built()) break;
    ++number;
    const bool first = header && number == 1;
    if (!first && pos < fast_limit) {
      if (const char* next = reader.fast_line(text.data() + pos, text.data() + text.size())) {
        pos = static_cast<std::size_t>(next - text.data());
        continue;
      }
    }
    std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    reader.at_line(number);
    TRY(first ? reader.first_line(line) : reader.line(line));
  }
  return pos;
}

// A run of lines read on its own, and what joining it to the runs before needs.
struct RunOfLines {
  PecText out;
  std::size_t lines = 0;                // lines read (up to the failing one)
  std::optional<support::Error> error;  // on line `lines` of the run
  std::vector<PendingMarker> pending;   // markers before its first note
  PecNote* last_note = nullptr;
};

// Each list of `to` followed by the same list of `from`.
void append_line(PecLine& to, PecLine& from) {
  const auto join = [](auto& a, auto& b) {
    if (a.empty()) {
      a = std::move(b);
    } else {
      a.insert(a.end(), b.begin(), b.end());
    }
  };
  join(to.speed, from.speed);
  join(to.alpha, from.alpha);
  join(to.move_x, from.move_x);
  join(to.move_y, from.move_y);
  join(to.rotate, from.rotate);
  join(to.notes, from.notes);
}

// Texts from this size on are read on several threads.
constexpr std::size_t PARALLEL_TEXT_BYTES = std::size_t{1} << 19;

}  // namespace

Result<PecText> read_pec_text(std::string_view text) {
  return read_pec_text(text, text.size() >= PARALLEL_TEXT_BYTES ? conversion_workers(PARALLEL_ENTRIES) : 1);
}

Result<PecText> read_pec_text(std::string_view text, std::size_t workers) {
  const auto located = [](support::Error error, std::size_t number) {
    l10n::L10nArgs args;
    args.set("lid", number);
    return std::unexpected(std::move(error).context(tl("line-location", args)));
  };
  if (text.empty()) return located(support::Error(tl("unexpected-eol")), 1);
  PecText out;
  Reader reader(out);
  std::size_t number = 0;
  // The head (offset and tempo list) is read in order; after it, every line reads alike.
  auto head = read_lines(reader, text, 0, number, true, workers > 1);
  if (!head) return located(std::move(head).error(), number);
  const std::string_view rest = text.substr(*head);
  if (rest.empty()) {
    reader.finish();
    return out;
  }

  // The rest is cut into runs that end after a line feed, read at the same time.
  std::vector<std::size_t> cuts{0};
  for (std::size_t c = 1; c < workers; ++c) {
    const std::size_t at = rest.find('\n', std::max(cuts.back(), rest.size() / workers * c));
    if (at == std::string_view::npos || at + 1 >= rest.size()) break;
    cuts.push_back(at + 1);  // the search starts at the last cut, so runs are never empty
  }
  cuts.push_back(rest.size());
  std::vector<RunOfLines> runs(cuts.size() - 1);
  for (RunOfLines& run : runs) run.out.bpm = out.bpm;
  support::parallel_for(runs.size(), runs.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t c = begin; c < end; ++c) {
      RunOfLines& run = runs[c];
      Reader r(run.out, Reader::Run{});
      auto read = read_lines(r, rest.substr(cuts[c], cuts[c + 1] - cuts[c]), 0, run.lines, false, false);
      if (!read) run.error = std::move(read).error();
      run.pending = std::move(r.pending());
      run.last_note = r.last_note();
    }
  });

  // Joined in order: a run's pending markers go to the last note before it, and the first
  // error in text order is the one reported.
  PecNote* last = reader.last_note();
  std::size_t base = number;
  for (RunOfLines& run : runs) {
    for (const PendingMarker& m : run.pending) {
      if (!last) return located(support::Error(tl("no-notes-inserted")), base + m.line);
      if (m.ok) Reader::apply(*last, m.which, m.value);
    }
    if (run.error) return located(std::move(*run.error), base + run.lines);
    if (run.last_note) last = run.last_note;
    base += run.lines;
  }
  std::size_t count = out.lines.size();
  for (const RunOfLines& run : runs) count = std::max(count, run.out.lines.size());
  out.lines.resize(count);
  for (RunOfLines& run : runs) {
    for (std::size_t i = 0; i < run.out.lines.size(); ++i) append_line(out.lines[i], run.out.lines[i]);
  }
  return out;
}

double pec_end_time(const PecText& pec) {
  if (pec.lines.empty()) return 1.0;
  double end = -std::numeric_limits<double>::infinity();
  for (const PecLine& line : pec.lines) {
    if (line.empty()) {
      end = std::max(end, 0.0);
      continue;
    }
    double m = -std::numeric_limits<double>::infinity();
    for (const auto* events : {&line.alpha, &line.move_x, &line.move_y, &line.rotate}) {
      for (const PecLineEvent& e : *events) m = std::max(m, e.end);
    }
    for (const PecSpeedEvent& e : line.speed) m = std::max(m, e.time);
    for (const PecNote& n : line.notes) m = std::max(m, n.time);
    end = std::max(end, m);
  }
  return end + 1.0;
}

}  // namespace chart::parse
