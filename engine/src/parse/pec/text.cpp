/*
 * Reads a line-based chart text into a PecText, stopping at the first error and tagging it with
 * its line number. The first line holds the offset; each later line goes through Reader::line,
 * which picks a handler by the first token and then refuses leftover tokens. Tempo commands must
 * come before the first event or note, because that one builds the beat-to-time list that later
 * beats are converted with. The reader also remembers which line got the latest note, so that
 * standalone markers can change it.
 */
#include "engine/parse/pec/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/parse/l10n.h"
#include "engine/parse/pec/tokens.h"

namespace quil::parse {

namespace {

using support::Result;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a letter of two bytes
// counts once.
std::size_t count_chars(std::string_view token) {
  std::size_t n = 0;
  for (char c : token) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

class Reader {
 public:
  explicit Reader(PecText& out) : out_(out) {}

  Result<void> first_line(std::string_view line) {
    PecTokens tokens(line);
    const float ms = TRY(pec_take_f32(tokens));
    TRY(no_extra(tokens));
    // Milliseconds become seconds, less 0.15: a first line of 1150 gives an offset of about 1.
    out_.offset = ms / 1000.0f - 0.15f;
    return {};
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
    } else if (count_chars(cmd) == 2 && cmd[0] == 'c') {
      TRY(event(cmd, tokens));
    } else if (cmd.size() == 2 && cmd[0] == 'n' && cmd[1] >= '1' && cmd[1] <= '4') {
      TRY(note(cmd[1], tokens));
    } else {
      return unknown(cmd);
    }
    return no_extra(tokens);
  }

  // A chart without events or notes never reaches close_tempo, so its list is built here, even
  // from no tempo at all.
  void finish() {
    if (!built_) build_bpm();
  }

 private:
  static std::unexpected<support::Error> unknown(std::string_view cmd) {
    quil_l10n::L10nArgs args;
    args.set("cmd", cmd);
    return fail_tl("unknown-command", args);
  }

  static Result<void> no_extra(PecTokens& tokens) {
    if (const auto next = tokens.next()) {
      quil_l10n::L10nArgs args;
      args.set("next", *next);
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
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(bpm > 0.0f)) return fail_tl("bpm-invalid");
    out_.tempo.emplace_back(beat, bpm);
    return {};
  }

  // Converts through out_.bpm, so close_tempo must have run before this is called.
  Result<double> beat(PecTokens& tokens) {
    const float b = TRY(pec_take_f32(tokens));
    const double t = out_.bpm.time_of_beat(b);
    if (!std::isfinite(t)) return fail_tl("time-not-finite");
    return t;
  }

  Result<PecLine*> judge_line(PecTokens& tokens) {
    const std::uint64_t n = TRY(pec_take_usize(tokens));
    // Checked before the resize, which bounds how far one number can grow the list.
    if (n > PEC_MAX_LINE) {
      quil_l10n::L10nArgs args;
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
    // The caller counted characters, not bytes, so a "c" followed by a two-byte letter gets this
    // far. It is refused only after its line number and beat have been read.
    if (cmd.size() != 2) return unknown(cmd);
    switch (cmd[1]) {
      case 'v': {
        const float speed = TRY(pec_take_f32(tokens));
        // A speed of 11.7 in the text is stored as 2.
        line.speed.push_back({start, speed / 5.85f});
        return {};
      }
      case 'p': {
        const float x = TRY(pec_take_f32(tokens));
        const float y = TRY(pec_take_f32(tokens));
        // An equal start and end marks an instant change, which takes no easing from the text.
        line.move_x.push_back({start, start, x, 0});
        line.move_y.push_back({start, start, y, 0});
        return {};
      }
      case 'd': {
        const float angle = TRY(pec_take_f32(tokens));
        // Angles are stored with the opposite sign, here and in the interpolated form below.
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
        // This command has no easing token, so a fixed 2 is stored.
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
      quil_l10n::L10nArgs args;
      args.set("number", fmt::format("{}", number));
      return fail_tl("line-number-too-large", args);
    }
    PecNote n;
    // Digits '1' to '4' become 0 to 3, so the order of the PecNoteKind enumerators must match the
    // digits.
    n.kind = static_cast<PecNoteKind>(digit - '1');
    n.time = TRY(beat(tokens));
    if (n.kind == PecNoteKind::Hold) n.end_time = TRY(beat(tokens));
    // The factor is 1/1024: an x of 512 becomes 0.5.
    n.x = TRY(pec_take_f32(tokens)) * 0.0009765625f;
    // Any number other than 1 means not above, while the fake flag below accepts only 0 or 1.
    n.above = TRY(pec_take_usize(tokens)) == 1;
    const std::uint64_t fake = TRY(pec_take_usize(tokens));
    if (fake > 1) return fail_tl("expected-01");
    n.fake = fake == 1;
    // The optional parts must come in this order: with "&" before "#", the "#" is left over and
    // line() refuses it as extra.
    if (tokens.peek() == std::string_view("#")) {
      (void)tokens.next();
      n.speed = TRY(pec_take_f32(tokens));
    }
    if (tokens.peek() == std::string_view("&")) {
      (void)tokens.next();
      set_size(n, TRY(pec_take_f32(tokens)));
    }
    // The list grows only once the whole note has been read, so judge_line, which resizes at once,
    // is not used here.
    if (number >= out_.lines.size()) out_.lines.resize(number + 1);
    out_.lines[number].notes.push_back(n);
    last_note_ = number;
    return {};
  }

  static void set_size(PecNote& n, float size) {
    // A size within 1e-5 of 1 writes nothing and the field keeps what it held.
    if (std::abs(size - 1.0f) >= 1e-5f) n.size = size;
  }

  Result<void> marker(char which, PecTokens& tokens) {
    if (which == '#') {
      const float speed = TRY(pec_take_f32(tokens));
      if (!last_note_) return fail_tl("no-notes-inserted");
      out_.lines[*last_note_].notes.back().speed = speed;
      return {};
    }
    // The checks run in the opposite order to "#": with no note and no number, "&" reports the
    // missing note and "#" the bad number.
    if (!last_note_) return fail_tl("no-notes-inserted");
    const float size = TRY(pec_take_f32(tokens));
    set_size(out_.lines[*last_note_].notes.back(), size);
    return {};
  }

  PecText& out_;
  bool built_ = false;
  // Index of the line that got the latest note, which is the last in that line's list. An index
  // stays valid when out_.lines is resized, where a pointer might not.
  std::optional<std::size_t> last_note_;
};

}  // namespace

Result<PecText> read_pec_text(std::string_view text) {
  PecText out;
  Reader reader(out);
  std::size_t number = 0;
  std::size_t pos = 0;
  // Captures number by reference, so it names the line being read when the error occurs.
  auto location = [&] {
    quil_l10n::L10nArgs args;
    args.set("lid", number);
    return tl("line-location", args);
  };
  // The loop below would not run at all for empty text, so the missing first line is reported
  // here.
  if (text.empty()) {
    number = 1;
    return std::unexpected(support::Error(tl("unexpected-eol")).context(location()));
  }
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // After a final newline pos equals the size, so no extra empty line is read.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    ++number;
    auto r = number == 1 ? reader.first_line(line) : reader.line(line);
    if (!r) return std::unexpected(std::move(r).error().context(location()));
  }
  reader.finish();
  return out;
}

// Gives the latest time found plus one second: a last event ending at 30 gives 31.
double pec_end_time(const PecText& pec) {
  if (pec.lines.empty()) return 1.0;
  double end = -std::numeric_limits<double>::infinity();
  for (const PecLine& line : pec.lines) {
    if (line.empty()) {
      // Counts as time 0, so that a chart of empty lines ends at 1 and not at minus infinity.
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

}  // namespace quil::parse
