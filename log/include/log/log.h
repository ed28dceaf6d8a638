#pragma once
// Structured logging: events with a level, a target and ordered fields, filtered by
// target prefix, printed to the console and written through the "log-writer" thread to
// one file per UTC day. The QUIL_* macros test the filter before anything is formatted.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "support/error.h"

namespace tarvo_log {

// Ordered from most to least verbose.
enum class Level : std::uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_name(Level level);
std::optional<Level> parse_level(std::string_view text);  // case-insensitive

// One field of an event. Text values are kept as they are; any other value is recorded
// as its debug text (its {fmt} form; an Error gives its one-line chain).
struct Field {
  std::string_view name;
  std::string value;
  bool is_text = false;
};

template <class T>
Field field(std::string_view name, T&& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (std::is_convertible_v<const V&, std::string_view> && !std::is_same_v<V, std::nullptr_t>) {
    return Field{name, std::string(std::string_view(value)), true};
  } else if constexpr (std::is_same_v<V, bool>) {
    return Field{name, value ? "true" : "false", false};
  } else {
    return Field{name, fmt::format("{}", std::forward<T>(value)), false};
  }
}

// An event as the macros hand it to the subscriber; a message is a text field "message".
struct Event {
  Level level;
  std::string_view target;
  std::span<const Field> fields;
};

// One event prepared for formatting.
struct LogRecord {
  Level level = Level::Info;
  std::string target;
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<std::string> message;

  static LogRecord from_event(const Event& event);
};

// Target filter: comma-separated directives, each a level name (every target) or
// "prefix=level" (targets beginning with prefix; the longest matching prefix wins).
class Filter {
 public:
  // Unreadable directives are skipped.
  static Filter parse(std::string_view text);
  // "debug,http=info,tls=info": HTTP and TLS layers at INFO, everything else at DEBUG.
  static Filter default_filter();
  // The filter variable's value when it is set and valid UTF-8, else the default.
  static Filter from_env(const char* variable = "TARVO_LOG");

  bool enabled(Level level, std::string_view target) const;
  // The most verbose level any target can pass; nullopt when nothing passes.
  std::optional<Level> most_verbose() const;

 private:
  // Levels as numbers, 5 meaning off.
  struct Directive {
    std::string prefix;
    int min_level;
  };
  int fallback_ = 5;                   // targets no prefix matches
  std::vector<Directive> directives_;  // longest prefix first
};

// Fast test used by the macros: false before logging is set up (no event is shown
// anywhere then), unless a LogCapture is active.
bool enabled(Level level, std::string_view target);

// Hands an event to the capture(s) and to the installed layer.
void dispatch(const Event& event);

// Bridge for libraries that report through their own callbacks (libcurl, OpenSSL, ...):
// logs `text` as the message of an event of `target` when the filter lets it through.
void log_bridge(std::string_view target, Level level, std::string_view text);

// The most verbose level the installed filter passes (for a bridged library's own
// verbosity switch); nullopt before set-up.
std::optional<Level> max_level();

// Timestamp of a line: local date "T" local time with fraction and UTC offset,
// e.g. 2026-12-15T11:44:00.123456700+01:00.
std::string format_timestamp(std::chrono::system_clock::time_point when);

// The plain line without its line feed, or nullopt when the event is suppressed.
std::optional<std::string> format_log_line(const Event& event);
// The console line (coloured when `colour`), or nullopt when suppressed.
std::optional<std::string> format_console_line(const Event& event, bool colour);
// Writes the console line to standard error (one locked write per line).
void print_log_line(const Event& event);
// Whether console lines are coloured: standard error is a terminal, TERM is not "dumb"
// and NO_COLOR is unset. Decided once.
bool console_colour();

// Writes text and a line feed to standard error as one locked write.
void write_stderr_line(std::string_view text);

using WallClock = std::function<std::chrono::system_clock::time_point()>;

// The log sink: the in-memory tail of recent lines and the channel to "log-writer".
class LogWriter {
 public:
  static constexpr std::size_t kTailLimit = 65536;
  static constexpr int kKeptDayFiles = 7;

  // Creates the folder, opens today's day file (UTC) for appending, prunes old day files
  // and starts the "log-writer" thread. `clock` decides the day of each line.
  static support::Result<std::shared_ptr<LogWriter>> open(std::filesystem::path folder, WallClock clock = {});
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Appends to the tail and sends the line; a missing final line feed is added.
  // With `try_tail` the tail is skipped when its lock is busy (the line is still sent),
  // so a panicking thread never waits on it.
  support::Result<void> write(std::string_view text, bool try_tail = false);
  // Returns once every earlier line has reached the day file and it was flushed, or at
  // once when the writer thread is gone.
  void flush();
  // Like flush, but gives up after `timeout`; true when the writer answered.
  bool flush_for(std::chrono::milliseconds timeout);

  const std::filesystem::path& folder() const { return folder_; }
  std::string tail() const;
  // Runs fn(tail bytes) with the tail locked.
  void with_tail(const std::function<void(std::string_view)>& fn) const;
  // Like with_tail but only when the lock is free right now; false otherwise.
  bool try_with_tail(const std::function<void(std::string_view)>& fn) const;
  // True when called on the "log-writer" thread itself.
  static bool on_writer_thread();

  struct Channel;

 private:
  LogWriter() = default;
  std::filesystem::path folder_;
  // The tail is tail_buffer_[tail_start_, end): dropping old lines only moves the start,
  // and the kept bytes move to the front once the buffer would outgrow twice the limit.
  std::string_view tail_view() const { return std::string_view(tail_buffer_).substr(tail_start_); }
  void append_tail(std::string_view line, bool add_newline);
  mutable std::mutex tail_mutex_;
  std::string tail_buffer_;
  std::size_t tail_start_ = 0;
  std::shared_ptr<Channel> channel_;
};

// The folder joined with "tarvo.YYYY-MM-DD.log" for the UTC date of `date`.
std::filesystem::path log_file_path(const std::filesystem::path& folder,
                                    std::chrono::system_clock::time_point date);
// The day-file name of a UTC calendar date.
std::string day_file_name(std::chrono::year_month_day date);
// The date of an exact day-file name ("tarvo.YYYY-MM-DD.log"), else nullopt.
std::optional<std::chrono::year_month_day> parse_day_file_name(std::string_view name);

// Sets up the sink in `folder`, installs the panic hook, builds the filter from TARVO_LOG
// and registers the layer. Failures leave logging on the console only. Once per process.
void init_logging(const std::filesystem::path& folder);
// The process-wide sink, or nullptr when init_logging made none.
std::shared_ptr<LogWriter> global_log_writer();

// The program's event hook: console line (unless stderr is closed or /dev/null), then sink line.
class LogLayer {
 public:
  explicit LogLayer(std::shared_ptr<LogWriter> sink) : sink_(std::move(sink)) {}
  void on_event(const Event& event) const;

 private:
  std::shared_ptr<LogWriter> sink_;
};

// Collects every event (all levels, filter bypassed) while alive; for tests.
class LogCapture {
 public:
  LogCapture();
  // Also calls `observer` with each record, on the thread that logged it, after storing it.
  explicit LogCapture(std::function<void(const LogRecord&)> observer);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  // True when a record of `level` has a message containing `text`.
  bool contains(Level level, std::string_view text) const;
  void clear();

  void push(LogRecord record);

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
  std::function<void(const LogRecord&)> observer_;
};

namespace detail {
template <class... A>
void emit(Level level, std::string_view target, fmt::format_string<A...> f, A&&... args) {
  Field message{"message", fmt::format(f, std::forward<A>(args)...), true};
  dispatch(Event{level, target, std::span<const Field>(&message, 1)});
}
inline void emit(Level level, std::string_view target, std::initializer_list<Field> fields) {
  dispatch(Event{level, target, std::span<const Field>(fields.begin(), fields.size())});
}
template <class... A>
void emit(Level level, std::string_view target, std::initializer_list<Field> fields,
          fmt::format_string<A...> f, A&&... args) {
  Field message{"message", fmt::format(f, std::forward<A>(args)...), true};
  // Most events carry a few fields: those are gathered on the stack, not in a vector.
  constexpr std::size_t kInline = 8;
  if (fields.size() < kInline) {
    std::array<Field, kInline> all;
    std::copy(fields.begin(), fields.end(), all.begin());
    all[fields.size()] = std::move(message);
    dispatch(Event{level, target, std::span<const Field>(all.data(), fields.size() + 1)});
    return;
  }
  std::vector<Field> all(fields);
  all.push_back(std::move(message));
  dispatch(Event{level, target, std::span<const Field>(all)});
}
}  // namespace detail

}  // namespace tarvo_log

// QUIL_WARN(target, "format {}", args...)
// QUIL_WARN(target, {tarvo_log::field("err", e)}, "format {}", args...)
// QUIL_WARN(target, {tarvo_log::field("line", 3)})
// Nothing after the target is evaluated unless the level is enabled for it.
#define QUIL_LOG(level, target, ...)                                                                        \
  do {                                                                                                      \
    if (::tarvo_log::enabled((level), (target))) ::tarvo_log::detail::emit((level), (target), __VA_ARGS__); \
  } while (0)
#define QUIL_ERROR(target, ...) QUIL_LOG(::tarvo_log::Level::Error, target, __VA_ARGS__)
#define QUIL_WARN(target, ...) QUIL_LOG(::tarvo_log::Level::Warn, target, __VA_ARGS__)
#define QUIL_INFO(target, ...) QUIL_LOG(::tarvo_log::Level::Info, target, __VA_ARGS__)
#define QUIL_DEBUG(target, ...) QUIL_LOG(::tarvo_log::Level::Debug, target, __VA_ARGS__)
#define QUIL_TRACE(target, ...) QUIL_LOG(::tarvo_log::Level::Trace, target, __VA_ARGS__)
