/*
 * Turns log events into text lines for standard error and for one file per UTC day. dispatch hands
 * an event first to the live captures and then, if the installed filter lets it pass, to
 * LogLayer::on_event, which formats it and passes it to LogWriter::write. That call adds the line
 * to a tail kept in memory and to a shared buffer, which a single background thread empties into
 * the day file. init_logging opens the writer and publishes the filter and layer through one
 * atomic pointer; until then events reach captures alone.
 */
#include "log/log.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/crash.h"
#include "support/panic.h"
#include "support/thread.h"
#include "support/utf8.h"

namespace tarvo_log {

namespace {

// As a minimum level this has to be greater than the integer value of each Level, because a level
// passes when int(level) >= minimum.
constexpr int kOff = 5;

// Works on ASCII letters alone and does not depend on the locale; other bytes pass through
// unchanged.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Optional level parse that also accepts "off" (as kOff).
std::optional<int> parse_level_or_off(std::string_view text) {
  std::string lower;
  for (char c : text) lower += ascii_lower(c);
  if (lower == "off") return kOff;
  if (auto l = parse_level(lower)) return int(*l);
  return std::nullopt;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "?";
}

std::optional<Level> parse_level(std::string_view text) {
  std::string lower;
  for (char c : text) lower += ascii_lower(c);
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn") return Level::Warn;
  if (lower == "error") return Level::Error;
  return std::nullopt;
}

// ---- record ----

LogRecord LogRecord::from_event(const Event& event) {
  LogRecord r;
  r.level = event.level;
  r.target = std::string(event.target);
  for (const Field& f : event.fields) {
    if (f.name == "message") {
      r.message = f.value;
    } else if (f.name == "log.target" && f.is_text) {
      r.target = f.value;
    } else if (f.name.starts_with("log.")) {
      // facility metadata, not shown
    } else {
      r.fields.emplace_back(std::string(f.name), f.value);
    }
  }
  return r;
}

// ---- filter ----

namespace {
// Puts longer prefixes first, so that the first match found by Filter::enabled is the most
// specific one. With "http=info,http::client=debug" the target "http::client" is tested against
// debug, not info.
struct DirectiveLess {
  template <class D>
  bool operator()(const D& a, const D& b) const {
    return a.prefix.size() > b.prefix.size();
  }
};
}  // namespace

// Reads comma-separated items: a bare level sets the fallback, "prefix=level" adds a directive.
// "debug,http=info" gives the fallback Debug and one directive for "http". Items that are empty or
// cannot be read are skipped without an error, and of several bare levels the last one wins.
Filter Filter::parse(std::string_view text) {
  Filter f;
  bool any = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view d = trim(text.substr(start, comma - start));
    // Steps past the comma. After the last item this is text.size() + 1, which ends the loop; a
    // trailing comma merely yields one more empty item.
    start = comma + 1;
    if (d.empty()) continue;
    std::size_t eq = d.find('=');
    if (eq == std::string_view::npos) {
      if (auto lvl = parse_level_or_off(d)) f.fallback_ = *lvl, any = true;
      continue;
    }
    std::string_view prefix = trim(d.substr(0, eq));
    auto lvl = parse_level_or_off(trim(d.substr(eq + 1)));
    if (prefix.empty() || !lvl) continue;
    // A later directive for the same prefix replaces the earlier one.
    std::erase_if(f.directives_, [&](const Directive& x) { return x.prefix == prefix; });
    f.directives_.push_back(Directive{std::string(prefix), *lvl});
    any = true;
  }
  // With nothing readable the filter lets errors through, as an empty one does.
  if (!any) f.fallback_ = int(Level::Error);
  // Different prefixes of equal length cannot both match one target, so their order among
  // themselves does not affect the result.
  std::stable_sort(f.directives_.begin(), f.directives_.end(), DirectiveLess{});
  return f;
}

Filter Filter::default_filter() { return parse("debug,http=info,tls=info"); }

// An unset variable or one that is not valid UTF-8 gives the default filter. A variable that is
// set but holds nothing readable goes through parse and so lets errors alone through.
Filter Filter::from_env(const char* variable) {
  const char* v = std::getenv(variable);
  if (v == nullptr || !support::is_valid_utf8(v)) return default_filter();
  return parse(v);
}

// The first matching directive decides, even when it rejects the event; the fallback applies when
// none matches. Prefixes are compared as plain text, so "http" also covers a target such as
// "httpd".
bool Filter::enabled(Level level, std::string_view target) const {
  for (const Directive& d : directives_)
    if (target.starts_with(d.prefix)) return int(level) >= d.min_level;
  return int(level) >= fallback_;
}

// The lowest minimum over the fallback and the directives: no level below it can pass for any
// target. Returns nullopt when everything is off.
std::optional<Level> Filter::most_verbose() const {
  int best = fallback_;
  for (const Directive& d : directives_) best = std::min(best, d.min_level);
  if (best >= kOff) return std::nullopt;
  return Level(best);
}

// ---- subscriber ----

namespace {

struct Subscriber {
  Filter filter;
  LogLayer layer;
  // filter.most_verbose() as an integer, or kOff, worked out once so that enabled() can reject
  // most calls with one comparison.
  int most_verbose;
};

// Once published the subscriber is not deleted or changed, so readers use the pointer without a
// lock. The acquire loads pair with the exchange in init_logging, which makes the contents visible
// along with the pointer.
std::atomic<const Subscriber*> g_subscriber{nullptr};

// Guards g_captures and stays held while dispatch pushes to the captures. It is not recursive, so
// a capture's observer must not log, nor create or destroy a capture.
std::mutex g_capture_mutex;
std::vector<LogCapture*> g_captures;
// Lets enabled() and dispatch() skip the mutex when there is no capture. Relaxed loads suffice
// because dispatch looks at the list again under the lock.
std::atomic<int> g_capture_count{0};

std::mutex g_sink_mutex;
std::shared_ptr<LogWriter> g_sink;

}  // namespace

// While a capture exists this is true for every level and target, so that captures see what the
// filter would drop. A true result therefore does not mean that a line is printed: dispatch asks
// the filter again.
bool enabled(Level level, std::string_view target) {
  if (g_capture_count.load(std::memory_order_relaxed) > 0) return true;
  const Subscriber* s = g_subscriber.load(std::memory_order_acquire);
  if (s == nullptr || int(level) < s->most_verbose) return false;
  return s->filter.enabled(level, target);
}

// Reflects the filter alone; captures do not raise it, unlike in enabled().
std::optional<Level> max_level() {
  const Subscriber* s = g_subscriber.load(std::memory_order_acquire);
  if (s == nullptr) return std::nullopt;
  return s->filter.most_verbose();
}

// Captures get the event unfiltered. The filter sees event.target, not a "log.target" field, so
// such a field changes the target that is shown but not whether the event passes.
void dispatch(const Event& event) {
  if (g_capture_count.load(std::memory_order_relaxed) > 0) {
    std::lock_guard lock(g_capture_mutex);
    if (!g_captures.empty()) {
      LogRecord r = LogRecord::from_event(event);
      for (LogCapture* c : g_captures) c->push(r);
    }
  }
  const Subscriber* s = g_subscriber.load(std::memory_order_acquire);
  if (s != nullptr && s->filter.enabled(event.level, event.target)) s->layer.on_event(event);
}

void log_bridge(std::string_view target, Level level, std::string_view text) {
  if (!enabled(level, target)) return;
  Field message{"message", std::string(text), true};
  // The event only points at `message` and at the caller's text, so whoever receives it must copy
  // what it wants to keep, as LogRecord::from_event does.
  dispatch(Event{level, target, std::span<const Field>(&message, 1)});
}

// Registers the object by its address, so a capture has to stay where it was built until its
// destructor takes it off the list.
LogCapture::LogCapture() {
  std::lock_guard lock(g_capture_mutex);
  g_captures.push_back(this);
  g_capture_count.fetch_add(1);
}

LogCapture::~LogCapture() {
  // dispatch holds this mutex while it pushes, so the destructor waits for a push under way and
  // none can start on this object afterwards.
  std::lock_guard lock(g_capture_mutex);
  std::erase(g_captures, this);
  g_capture_count.fetch_sub(1);
}

LogCapture::LogCapture(std::function<void(const LogRecord&)> observer) : LogCapture() {
  observer_ = std::move(observer);
}

void LogCapture::push(LogRecord record) {
  {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
  }
  // Called after mutex_ is released, so an observer may call records(), contains() or clear() on
  // this same capture.
  if (observer_) observer_(record);
}

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

// The level must be equal, not merely as severe, and the text may stand anywhere in the message. A
// record without a message does not match.
bool LogCapture::contains(Level level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.level == level && r.message && r.message->find(text) != std::string::npos;
  });
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

// ---- lines ----

namespace {

// Digits written by hand: this runs for every event, and {fmt}'s general path costs more
// than the rest of the line.
void append_digits(std::string& out, long value, int width) {
  // Twenty characters hold the 19 digits of the largest 64-bit value. Digits are filled in from
  // the end; `width` is a minimum, so 7 with width 2 gives "07" and 2026 with width 2 still gives
  // "2026". `value` must not be negative and `width` must not exceed 20.
  char digits[20];
  char* const end = digits + sizeof digits;
  char* p = end;
  do {
    *--p = char('0' + value % 10);
    value /= 10;
  } while (value > 0 || end - p < width);
  out.append(p, end);
}

// The parts of a timestamp that only change from one second to the next: the local date and
// time to the second, and the UTC offset. Lines come many to a second, so each thread keeps
// the last second's parts and only a new second, or a time zone set anew, asks the C library
// again.
struct LocalSecond {
  bool valid = false;
  std::time_t secs = 0;
  long zone = 0;
  int dst = 0;
  // Compared by address, not by content, which keeps matches() down to a few plain comparisons.
  const char* names[2] = {nullptr, nullptr};
  std::string head;    // 2026-12-15T11:44:00
  std::string offset;  // +01:00

  // The zone globals are part of the key: tzset can change them within the same second, and the
  // cached text would then show the old offset.
  bool matches(std::time_t s) const {
    return valid && secs == s && zone == ::timezone && dst == ::daylight && names[0] == ::tzname[0] &&
           names[1] == ::tzname[1];
  }

  void set(std::time_t s) {
    std::tm tm{};
    localtime_r(&s, &tm);
    head.clear();
    const int year = tm.tm_year + 1900;
    // append_digits takes no negative values, so a year outside the four-digit range goes through
    // {fmt}.
    if (year >= 0 && year <= 9999)
      append_digits(head, year, 4);
    else
      fmt::format_to(std::back_inserter(head), "{:04}", year);
    head += '-';
    append_digits(head, tm.tm_mon + 1, 2);
    head += '-';
    append_digits(head, tm.tm_mday, 2);
    head += 'T';
    append_digits(head, tm.tm_hour, 2);
    head += ':';
    append_digits(head, tm.tm_min, 2);
    head += ':';
    append_digits(head, tm.tm_sec, 2);
    long off = tm.tm_gmtoff;
    offset.clear();
    offset += off < 0 ? '-' : '+';
    // The sign is already written, and append_digits needs a value that is not negative. For
    // -12600 seconds: '-', then 12600 / 3600 = 3 and 210 % 60 = 30, giving "-03:30".
    if (off < 0) off = -off;
    append_digits(offset, off / 3600, 2);
    offset += ':';
    append_digits(offset, (off / 60) % 60, 2);
    // Some zones have offsets that are not whole minutes; the seconds are added for those alone.
    if (off % 60 != 0) {
      offset += ':';
      append_digits(offset, off % 60, 2);
    }
    // Read after the call, which sets the zone up on first use.
    secs = s;
    zone = ::timezone;
    dst = ::daylight;
    names[0] = ::tzname[0];
    names[1] = ::tzname[1];
    valid = true;
  }
};

void append_timestamp(std::string& out, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  auto ns_total = duration_cast<nanoseconds>(when.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ns_total / 1'000'000'000);
  long ns = static_cast<long>(ns_total % 1'000'000'000);
  // Division rounds towards zero, so a time before 1970 leaves a negative remainder. For -1.5 s,
  // secs is -1 and ns is -500'000'000; this turns them into -2 and 500'000'000, the same moment
  // with a positive fraction.
  if (ns < 0) ns += 1'000'000'000, --secs;
  // One cache per thread, so no lock is needed.
  thread_local LocalSecond second;
  if (!second.matches(secs)) second.set(secs);
  out += second.head;
  // The fraction takes 0, 3, 6 or 9 digits, the fewest of these that lose nothing: 250'000'000 ns
  // gives ".250" and 1'500 ns gives ".000001500".
  if (ns == 0) {
  } else if (ns % 1'000'000 == 0) {
    out += '.';
    append_digits(out, ns / 1'000'000, 3);
  } else if (ns % 1000 == 0) {
    out += '.';
    append_digits(out, ns / 1000, 6);
  } else {
    out += '.';
    append_digits(out, ns, 9);
  }
  out += second.offset;
}

}  // namespace

std::string format_timestamp(std::chrono::system_clock::time_point when) {
  std::string out;
  append_timestamp(out, when);
  return out;
}

namespace {

// An event as its lines show it, read in place: the effective target, the message and the
// fields that are printed, without copying any of them.
struct LineView {
  Level level;
  std::string_view target;
  const Field* message = nullptr;
  std::span<const Field> fields;

  // When a field is repeated, the last one wins. The view points into the event and must not
  // outlive it.
  explicit LineView(const Event& event) : level(event.level), target(event.target), fields(event.fields) {
    for (const Field& f : fields) {
      if (f.name == "message")
        message = &f;
      else if (f.name == "log.target" && f.is_text)
        target = f.value;
    }
  }
  // Fields other than the message and the facility's "log." metadata.
  static bool shown(const Field& f) { return f.name != "message" && !f.name.starts_with("log."); }
  // Looks at the target after a "log.target" field has been applied, so an event that reaches this
  // code under another name is judged by the one it would be shown with.
  bool suppressed() const { return target.starts_with("jni::") && int(level) < int(Level::Warn); }
};

void append_padded_level(std::string& out, Level level) {
  const std::string_view name = level_name(level);
  // Aligns names to the right in five columns, so INFO becomes " INFO". The min keeps the unsigned
  // subtraction from wrapping if a longer name is ever added.
  out.append(5 - std::min<std::size_t>(5, name.size()), ' ');
  out += name;
}

// Produces, for example, "2026-12-15T11:44:00+01:00  INFO http {port=80}: ready". Braces appear
// only when there is a field to show, the colon only when there is a message, and the caller adds
// the line feed.
void plain_line(std::string& out, const LineView& r, std::string_view timestamp) {
  out += timestamp;
  out += ' ';
  append_padded_level(out, r.level);
  out += ' ';
  out += r.target;
  bool first = true;
  for (const Field& f : r.fields) {
    if (!LineView::shown(f)) continue;
    out += first ? " {" : " ";
    first = false;
    out += f.name;
    out += '=';
    out += f.value;
  }
  if (!first) out += '}';
  if (r.message) {
    out += ": ";
    out += r.message->value;
  }
}

// ANSI colour codes, which console_line places in its escape sequences.
int level_colour(Level level) {
  switch (level) {
    case Level::Trace:
      return 90;
    case Level::Debug:
      return 35;
    case Level::Info:
      return 32;
    case Level::Warn:
      return 33;
    case Level::Error:
      return 31;
  }
  return 0;
}

void console_line(std::string& out, const LineView& r, std::string_view timestamp, bool colour) {
  // Each painted piece ends with a reset, so a style cannot run on into the unpainted text after
  // it or into the next line.
  auto paint = [&](auto&& write, int code) {
    if (colour) fmt::format_to(std::back_inserter(out), "\x1b[{}m", code);
    write();
    if (colour) out += "\x1b[0m";
  };
  paint(
      [&] {
        out += timestamp;
        out += ' ';
      },
      90);
  paint([&] { append_padded_level(out, r.level); }, level_colour(r.level));
  out += ' ';
  paint([&] { out += r.target; }, 90);
  bool first = true;
  for (const Field& f : r.fields) {
    if (!LineView::shown(f)) continue;
    if (first)
      paint([&] { out += '{'; }, 1);
    else
      out += ' ';
    first = false;
    paint([&] { out += f.name; }, 3);
    out += '=';
    out += f.value;
  }
  if (!first) paint([&] { out += '}'; }, 1);
  if (r.message) {
    out += ": ";
    out += r.message->value;
  }
}

// Whether console lines go anywhere: standard error is open and is not the null device.
// Decided once, like the colour.
bool console_attached() {
  static const bool attached = [] {
    struct stat err{}, null{};
    if (::fstat(STDERR_FILENO, &err) != 0) return false;
    // st_rdev names the device itself, so the null device is recognised whatever path it was
    // opened by.
    if (S_ISCHR(err.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
        err.st_rdev == null.st_rdev)
      return false;
    return true;
  }();
  return attached;
}

// The mutex keeps lines from different threads from mixing when one takes several writes. An
// interrupted write is tried again; on another failure the rest of the line is dropped, as there
// is no further place to report it.
void write_stderr_raw(std::string_view line) {
  static std::mutex console_mutex;
  std::lock_guard lock(console_mutex);
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += std::size_t(n);
  }
}

}  // namespace

// Stamps the line with the time of this call and leaves out the final line feed. A suppressed
// event gives nullopt.
std::optional<std::string> format_log_line(const Event& event) {
  const LineView r(event);
  if (r.suppressed()) return std::nullopt;
  std::string out;
  plain_line(out, r, format_timestamp(std::chrono::system_clock::now()));
  return out;
}

std::optional<std::string> format_console_line(const Event& event, bool colour) {
  const LineView r(event);
  if (r.suppressed()) return std::nullopt;
  std::string out;
  console_line(out, r, format_timestamp(std::chrono::system_clock::now()), colour);
  return out;
}

bool console_colour() {
  static const bool colour = [] {
    if (!isatty(STDERR_FILENO)) return false;
    // Being set is enough to turn colour off, whatever the value. An unset TERM, by contrast,
    // leaves colour on.
    if (std::getenv("NO_COLOR") != nullptr) return false;
    const char* term = std::getenv("TERM");
    return !(term != nullptr && std::string_view(term) == "dumb");
  }();
  return colour;
}

void write_stderr_line(std::string_view text) {
  // The line feed is joined on first so that text and line end go out under one hold of the
  // console lock.
  std::string line(text);
  line += '\n';
  write_stderr_raw(line);
}

void print_log_line(const Event& event) {
  if (auto line = format_console_line(event, console_colour())) write_stderr_line(*line);
}

// Both lines of an event share one timestamp and are built in buffers the thread keeps, so
// a steady stream of events allocates nothing here.
void LogLayer::on_event(const Event& event) const {
  const LineView r(event);
  if (r.suppressed()) return;
  thread_local std::string buffer, stamp;
  stamp.clear();
  append_timestamp(stamp, std::chrono::system_clock::now());
  if (console_attached()) {
    buffer.clear();
    console_line(buffer, r, stamp, console_colour());
    buffer += '\n';
    write_stderr_raw(buffer);
  }
  // Without a sink the event has gone to the console at most.
  if (!sink_) return;
  buffer.clear();
  plain_line(buffer, r, stamp);
  buffer += '\n';
  (void)sink_->write(buffer);
}

// ---- day files ----

std::string day_file_name(std::chrono::year_month_day date) {
  return fmt::format("tarvo.{:04}-{:02}-{:02}.log", int(date.year()), unsigned(date.month()),
                     unsigned(date.day()));
}

// Files are split by UTC date while the lines carry local time. At +01:00 a line stamped 00:30 on
// the 15th was written at 23:30 UTC and is found in the file of the 14th.
std::filesystem::path log_file_path(const std::filesystem::path& folder,
                                    std::chrono::system_clock::time_point date) {
  return folder / day_file_name(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(date)));
}

// The inverse of day_file_name, and the two must change together: 6 characters of prefix, 10 of
// date and 4 of suffix make the length of 20. The date is checked against the calendar too, so
// 2026-02-30 is refused.
std::optional<std::chrono::year_month_day> parse_day_file_name(std::string_view name) {
  // tarvo.YYYY-MM-DD.log
  if (name.size() != 20 || !name.starts_with("tarvo.") || !name.ends_with(".log")) return std::nullopt;
  std::string_view d = name.substr(6, 10);
  auto digits = [&](std::size_t pos, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
      if (d[i] < '0' || d[i] > '9') return false;
      out = out * 10 + (d[i] - '0');
    }
    return true;
  };
  int y, m, day;
  if (d[4] != '-' || d[7] != '-' || !digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, day))
    return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                  std::chrono::day(unsigned(day))};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

namespace {

// Appends lines to the day file of the current UTC date, starting a new file at the first
// line after UTC midnight and keeping at most seven day files.
class DayFileWriter {
 public:
  DayFileWriter(std::filesystem::path folder, WallClock clock)
      : folder_(std::move(folder)), clock_(std::move(clock)) {}
  ~DayFileWriter() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Returns at once while the date stays the same. On a new date the next file is opened before
  // the old one is closed, so a failed open leaves fd_ and date_ as they were and the next write
  // tries again. Appending lets a restarted program continue the file of the day.
  support::Result<void> open_for_now() {
    auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(clock_()));
    if (fd_ >= 0 && today == date_) return {};
    prune(day_file_name(today));
    auto path = folder_ / day_file_name(today);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return support::failf("cannot open {}: {}", path.string(), std::strerror(errno));
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    date_ = today;
    return {};
  }

  // The date is looked up once per call, so a batch goes whole into one file even when midnight
  // falls between its lines.
  support::Result<void> write(std::string_view text) {
    if (auto r = open_for_now(); !r) return r;
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return support::fail(std::strerror(errno), support::ErrorKind::Io);
      // Treated as a failure because trying again could loop without end.
      if (n == 0) return support::fail("write accepted no bytes", support::ErrorKind::Io);
      done += std::size_t(n);
    }
    return {};
  }

 private:
  // Only exact day-file names count; everything else in the folder is left alone.
  void prune(const std::string& keep) {
    // Errors are swallowed: pruning must not keep a line from being written, and files that could
    // not be removed are considered again at the next change of day.
    std::error_code ec;
    std::vector<std::pair<std::chrono::year_month_day, std::filesystem::path>> files;
    for (auto it = std::filesystem::directory_iterator(folder_, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name == keep) continue;
      auto date = parse_day_file_name(name);
      if (!date) continue;
      std::error_code sec;
      // is_regular_file follows symbolic links, so links need a check of their own.
      if (!it->is_regular_file(sec) || it->is_symlink(sec)) continue;
      files.emplace_back(*date, it->path());
    }
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // `keep` was left out of the list and counts as one of the kept files. With a limit of 7 and 8
    // older files, 8 - 6 = 2 are removed, the oldest first. The comparison comes first because the
    // subtraction is unsigned.
    std::size_t excess = files.size() > std::size_t(LogWriter::kKeptDayFiles - 1)
                             ? files.size() - std::size_t(LogWriter::kKeptDayFiles - 1)
                             : 0;
    for (std::size_t i = 0; i < excess; ++i) std::filesystem::remove(files[i].second, ec);
  }

  std::filesystem::path folder_;
  WallClock clock_;
  int fd_ = -1;
  std::chrono::year_month_day date_{};
};

// Lets code that may run on the writer thread find that out before it waits for a flush which only
// that thread can complete.
thread_local bool t_on_writer_thread = false;

// How long the writer lets a burst gather after its first line, and the size at which a
// batch goes out at once. A flush never waits for either.
constexpr auto kLinger = std::chrono::milliseconds(2);
constexpr std::size_t kBatchBytes = 64 * 1024;

}  // namespace

// Lines travel as bytes appended to one buffer; the writer takes the whole buffer at once
// and writes it with one call. Senders wake it only for the first line of a batch (or when
// the batch is full), and flushes are numbered so that a flush waits for the batch that
// held every line sent before it.
struct LogWriter::Channel {
  std::mutex mutex;
  std::condition_variable wake;     // the writer waits here
  std::condition_variable written;  // flushes wait here
  std::string pending;
  std::uint64_t flush_asked = 0;  // the number of the latest flush
  std::uint64_t flush_done = 0;   // every flush up to this one has been written
  bool senders_closed = false;
  bool receiver_gone = false;
  bool receiver_idle = false;   // waiting for a first line
  bool receiver_woken = false;  // a sender has woken it for this batch

  Channel() { pending.reserve(kBatchBytes); }

  // `text` with a line feed added when it lacks one.
  bool send(std::string_view text) {
    bool notify = false;
    {
      std::lock_guard lock(mutex);
      if (receiver_gone) return false;
      pending += text;
      if (text.empty() || text.back() != '\n') pending += '\n';
      // A batch needs one wake at most: receiver_woken stays set until the writer takes the
      // buffer. Lines sent while the writer is busy with the file need none, as it looks at
      // `pending` again before it waits.
      if (!receiver_woken && (receiver_idle || pending.size() >= kBatchBytes)) notify = receiver_woken = true;
    }
    if (notify) wake.notify_one();
    return true;
  }

  // Waits until every line sent before the call is written; false when `deadline` passed.
  bool flush(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex);
    // The writer leaves only when nothing is pending, and send refuses lines after that, so there
    // is nothing to wait for.
    if (receiver_gone) return true;
    // Lines sent earlier are now in `pending` or in a batch being written. If this is ticket 3, a
    // batch already under way was taken with flush_asked at 2 or less and cannot satisfy it; the
    // next one taken can. Several flushes may share a batch.
    const std::uint64_t ticket = ++flush_asked;
    receiver_woken = true;
    wake.notify_one();
    auto done = [&] { return flush_done >= ticket || receiver_gone; };
    if (!deadline) {
      written.wait(lock, done);
      return true;
    }
    return written.wait_until(lock, *deadline, done);
  }
};

namespace {

// Owns the file and shares the channel, so both outlive the LogWriter until the last lines are
// out. The lock is held throughout, except while waiting and while writing to the file.
void log_writer_thread(std::unique_ptr<DayFileWriter> file, std::shared_ptr<LogWriter::Channel> channel) {
  t_on_writer_thread = true;
  std::string batch;
  batch.reserve(kBatchBytes);
  std::unique_lock lock(channel->mutex);
  for (;;) {
    auto urgent = [&] {
      return channel->flush_asked > channel->flush_done || channel->senders_closed ||
             channel->pending.size() >= kBatchBytes;
    };
    channel->receiver_idle = true;
    channel->wake.wait(lock, [&] { return !channel->pending.empty() || urgent(); });
    channel->receiver_idle = false;
    // A burst of lines gathers into one write.
    if (!urgent()) channel->wake.wait_for(lock, kLinger, urgent);
    // Closing alone does not end the thread: lines still pending are written first, and the next
    // round finds the buffer empty and leaves.
    if (channel->pending.empty() && channel->senders_closed) {
      channel->receiver_gone = true;
      channel->written.notify_all();
      return;
    }
    // The swap hands the emptied batch, with its capacity, back to the senders, so the two buffers
    // take turns without new allocations.
    batch.swap(channel->pending);
    channel->receiver_woken = false;
    // Must be read under the same lock as the swap. Read later, it could count a flush whose lines
    // are not in this batch.
    const std::uint64_t flushes = channel->flush_asked;
    // Senders can go on appending while the disk is slow.
    lock.unlock();
    if (!batch.empty())
      if (auto r = file->write(batch); !r)
        write_stderr_line(fmt::format("failed to write log line: {}", r.error()));
    batch.clear();
    // After a burst of more than 256 KiB the memory is given back instead of being kept for good.
    if (batch.capacity() > 4 * kBatchBytes) batch.shrink_to_fit();
    lock.lock();
    // Moves on after a failed write as well, so that a flush does not wait for lines that will not
    // be tried again.
    channel->flush_done = flushes;
    channel->written.notify_all();
  }
}

}  // namespace

support::Result<std::shared_ptr<LogWriter>> LogWriter::open(std::filesystem::path folder, WallClock clock) {
  if (!clock) clock = [] { return std::chrono::system_clock::now(); };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return support::failf("cannot create log folder {}: {}", folder.string(), ec.message());
  auto file = std::make_unique<DayFileWriter>(folder, clock);
  // Opening the first file here reports an unusable folder to the caller instead of at the first
  // line.
  if (auto r = file->open_for_now(); !r) return std::unexpected(std::move(r).error());
  auto channel = std::make_shared<Channel>();
  // Without its thread the log goes to the console only; the caller goes on.
  auto writer =
      TRY(support::with_context(support::spawn_named_thread("log-writer",
                                                            [file = std::move(file), channel]() mutable {
                                                              log_writer_thread(std::move(file), channel);
                                                            }),
                                "cannot start log writer thread"));
  writer.detach();
  std::shared_ptr<LogWriter> w(new LogWriter());
  w->folder_ = std::move(folder);
  w->channel_ = std::move(channel);
  return w;
}

// Only tells the thread to finish; it does not wait. Call flush() first when the lines must be in
// the file.
LogWriter::~LogWriter() {
  {
    std::lock_guard lock(channel_->mutex);
    channel_->senders_closed = true;
  }
  channel_->wake.notify_all();
}

support::Result<void> LogWriter::write(std::string_view text, bool try_tail) {
  const bool ends = !text.empty() && text.back() == '\n';
  // With try_tail a busy tail is skipped rather than waited for, and the line still goes to the
  // file. The tail is filled before the channel is tried, so it holds the line even if the writer
  // thread has stopped.
  if (std::unique_lock lock(tail_mutex_, std::defer_lock); try_tail ? lock.try_lock() : (lock.lock(), true))
    append_tail(text, !ends);
  if (!channel_->send(text)) return support::fail("log writer thread has stopped");
  return {};
}

// `line` ends with a line feed, or gets one when `add_newline`. Keeps the longest run of
// whole trailing lines of at most kTailLimit - 1 bytes once the tail would pass kTailLimit.
void LogWriter::append_tail(std::string_view line, bool add_newline) {
  const std::size_t length = line.size() + (add_newline ? 1 : 0);
  // Old lines are skipped by moving tail_start_ and are erased only when the buffer would pass
  // twice the limit, so the bytes are not shifted for each line.
  if (tail_buffer_.size() + length > 2 * kTailLimit && tail_start_ > 0) {
    tail_buffer_.erase(0, tail_start_);
    tail_start_ = 0;
  }
  tail_buffer_ += line;
  if (add_newline) tail_buffer_ += '\n';
  std::size_t size = tail_buffer_.size() - tail_start_;
  if (size > kTailLimit) {
    // The buffer ends with a line feed, so one is found. With a limit of 10, "aaaa\nbbbb\ncc\n" is
    // 13 bytes: the search starts at 3, finds the feed at 4, and the tail becomes "bbbb\ncc\n".
    std::size_t cut = tail_buffer_.find('\n', tail_buffer_.size() - kTailLimit);
    tail_start_ = cut + 1;
  }
  // Reached when the last line alone is over the limit; the tail is then empty.
  if (tail_start_ == tail_buffer_.size()) {
    tail_buffer_.clear();
    tail_start_ = 0;
  }
}

bool LogWriter::flush_for(std::chrono::milliseconds timeout) {
  return channel_->flush(std::chrono::steady_clock::now() + timeout);
}

// Waits without limit, so it must not be called on the writer thread, which would wait for itself.
void LogWriter::flush() { (void)channel_->flush(std::nullopt); }

std::string LogWriter::tail() const {
  std::lock_guard lock(tail_mutex_);
  return std::string(tail_view());
}

// `fn` runs with the tail locked: it must not write to this writer in the ordinary way, and must
// not keep the view after it returns.
void LogWriter::with_tail(const std::function<void(std::string_view)>& fn) const {
  std::lock_guard lock(tail_mutex_);
  fn(tail_view());
}

// For callers that cannot afford to wait; when the lock is taken, `fn` is not called and the
// result is false.
bool LogWriter::try_with_tail(const std::function<void(std::string_view)>& fn) const {
  std::unique_lock lock(tail_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  fn(tail_view());
  return true;
}

bool LogWriter::on_writer_thread() { return t_on_writer_thread; }

// ---- set-up ----

std::shared_ptr<LogWriter> global_log_writer() {
  std::lock_guard lock(g_sink_mutex);
  return g_sink;
}

// Only the first call has an effect; a later one with another folder changes nothing. If the
// writer cannot be opened, the sink stays null and logging goes on with the console alone.
void init_logging(const std::filesystem::path& folder) {
  static std::once_flag once;
  std::call_once(once, [&] {
    std::shared_ptr<LogWriter> sink;
    if (auto w = LogWriter::open(folder)) {
      std::lock_guard lock(g_sink_mutex);
      if (!g_sink) g_sink = *w;
      sink = g_sink;
    }
    install_panic_hook();
    Filter filter = Filter::from_env("TARVO_LOG");
    // Has to come before the filter is moved into the subscriber.
    auto verbose = filter.most_verbose();
    auto* s = new Subscriber{std::move(filter), LogLayer(std::move(sink)), verbose ? int(*verbose) : kOff};
    const Subscriber* expected = nullptr;
    if (!g_subscriber.compare_exchange_strong(expected, s, std::memory_order_acq_rel)) delete s;
  });
}

}  // namespace tarvo_log
