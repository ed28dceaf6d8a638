#pragma once
// Error values: a message with a chain of context layers and an optional kind.
//
//   Result<Config> load(const Path& p) {
//     auto bytes = TRY(with_context(read_file(p), "failed to read settings"));
//     if (bytes.empty()) return fail("empty file", ErrorKind::InvalidData);
//     ...
//   }
//
// Exceptions never carry ordinary failures; see panic.h for programming errors.
//
// Result is [[nodiscard]]: a failure can be handled, passed on with TRY, or unwrapped by
// rule with must() (panic.h), but not dropped by accident.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace support {

// What callers may branch on. Most errors are Other; a kind is set where a caller needs
// to tell a failure apart (a missing file counts as absent, a refused size, ...).
enum class ErrorKind : std::uint8_t {
  Other,
  NotFound,
  PermissionDenied,
  AlreadyExists,
  InvalidData,
  InvalidInput,
  Io,
  Timeout,
  Cancelled,
  Unsupported,
  TooLarge,
  Network,
  // A path that would leave the folder it is read in or written to.
  PathTraversal,
};

std::string_view to_string(ErrorKind kind) noexcept;

class Error {
 public:
  explicit Error(std::string message, ErrorKind kind = ErrorKind::Other);

  // Wraps the error in an outer message; the previous outermost message becomes a cause.
  Error& context(std::string message) &;
  Error&& context(std::string message) &&;

  // The outermost message.
  const std::string& message() const noexcept { return layers_.back(); }
  // The innermost message (the original failure).
  const std::string& root_cause() const noexcept { return layers_.front(); }
  // Outermost first: message(), then each cause.
  std::vector<std::string_view> chain() const;
  std::size_t depth() const noexcept { return layers_.size(); }

  ErrorKind kind() const noexcept { return kind_; }
  bool is(ErrorKind kind) const noexcept { return kind_ == kind; }
  Error& set_kind(ErrorKind kind) & noexcept {
    kind_ = kind;
    return *this;
  }
  Error&& set_kind(ErrorKind kind) && noexcept {
    kind_ = kind;
    return std::move(*this);
  }

  // The form shown to the player and in error dialogs: the message; when there are
  // causes, a blank line, "Caused by:" and the causes (one cause indented by four spaces,
  // several numbered from 0 in a five-character field).
  std::string display() const;
  // "outer: cause: root", for log lines.
  std::string one_line() const;

  // Wraps the error in an outer message that also carries a typed value, for callers that
  // look for it anywhere in the chain (a service's error code, an expired session) with
  // find_layer. Layers added later, typed or not, stay above it.
  template <class L>
  Error& context_with(std::string message, L value) & {
    layer_values_.resize(layers_.size());
    layers_.push_back(std::move(message));
    layer_values_.push_back(std::make_shared<const PayloadOf<L>>(std::move(value)));
    return *this;
  }
  template <class L>
  Error&& context_with(std::string message, L value) && {
    return std::move(context_with(std::move(message), std::move(value)));
  }
  // The value of the outermost layer holding an L, past layers of other types; null when
  // no layer holds one.
  template <class L>
  const L* find_layer() const noexcept {
    for (std::size_t i = layer_values_.size(); i-- > 0;) {
      if (const auto* held = dynamic_cast<const PayloadOf<L>*>(layer_values_[i].get())) return &held->value;
    }
    return nullptr;
  }

  // A typed detail for the callers that branch on more than the kind (a shader's compile
  // log, a file's system error), while everyone else passes the error on as text. Attaching
  // replaces an earlier payload.
  template <class P>
  Error& attach(P payload) & {
    payload_ = std::make_shared<const PayloadOf<P>>(std::move(payload));
    return *this;
  }
  template <class P>
  Error&& attach(P payload) && {
    return std::move(attach(std::move(payload)));
  }
  // The payload when it is a P, otherwise null.
  template <class P>
  const P* payload() const noexcept {
    const auto* held = dynamic_cast<const PayloadOf<P>*>(payload_.get());
    return held ? &held->value : nullptr;
  }

  // Same texts and kind, and equal payloads (a payload type without == compares by
  // identity).
  friend bool operator==(const Error& a, const Error& b) {
    if (a.layers_ != b.layers_ || a.kind_ != b.kind_) return false;
    if (!same_payload(a.payload_, b.payload_)) return false;
    const std::size_t n = std::max(a.layer_values_.size(), b.layer_values_.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto& x = i < a.layer_values_.size() ? a.layer_values_[i] : nullptr_payload();
      const auto& y = i < b.layer_values_.size() ? b.layer_values_[i] : nullptr_payload();
      if (!same_payload(x, y)) return false;
    }
    return true;
  }

 private:
  struct Payload {
    virtual ~Payload() = default;
    virtual bool equals(const Payload& other) const = 0;
  };
  template <class P>
  struct PayloadOf final : Payload {
    explicit PayloadOf(P v) : value(std::move(v)) {}
    bool equals(const Payload& other) const override {
      if constexpr (std::equality_comparable<P>) {
        const auto* o = dynamic_cast<const PayloadOf*>(&other);
        return o != nullptr && o->value == value;
      } else {
        return this == &other;
      }
    }
    P value;
  };

  static bool same_payload(const std::shared_ptr<const Payload>& a, const std::shared_ptr<const Payload>& b) {
    if (a == b) return true;
    return a && b && a->equals(*b);
  }
  static const std::shared_ptr<const Payload>& nullptr_payload() {
    static const std::shared_ptr<const Payload> none;
    return none;
  }

  std::vector<std::string> layers_;  // innermost first
  // The typed values of context layers, by the index of their layer; shorter than layers_
  // when the outer layers carry none.
  std::vector<std::shared_ptr<const Payload>> layer_values_;
  ErrorKind kind_;
  // Shared: errors are copied along context chains, and a payload never changes.
  std::shared_ptr<const Payload> payload_;
};

// A value or an Error. It is std::expected in every respect except that it cannot be
// discarded silently; it converts from and to std::expected<T, Error>.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
  using Base = std::expected<T, Error>;

 public:
  using value_type = T;
  using Base::Base;
  using Base::operator=;
  Result() = default;
  Result(const Base& other) : Base(other) {}
  Result(Base&& other) : Base(std::move(other)) {}

  // Two results are equal when both hold equal values or equal errors.
  friend bool operator==(const Result& a, const Result& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

inline std::unexpected<Error> fail(std::string message, ErrorKind kind = ErrorKind::Other) {
  return std::unexpected<Error>(std::in_place, std::move(message), kind);
}

template <class... Args>
std::unexpected<Error> failf(fmt::format_string<Args...> format, Args&&... args) {
  return fail(fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
std::unexpected<Error> failf(ErrorKind kind, fmt::format_string<Args...> format, Args&&... args) {
  return fail(fmt::format(format, std::forward<Args>(args)...), kind);
}

// The value of the outermost layer of `error` holding an L, or null.
template <class L>
const L* find_layer(const Error& error) noexcept {
  return error.find_layer<L>();
}

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};
template <class T>
struct is_result<std::expected<T, Error>> : std::true_type {};
template <class T>
concept ResultType = is_result<std::remove_cvref_t<T>>::value;

namespace detail {
template <class M>
std::string context_text(M&& message) {
  if constexpr (std::is_invocable_v<M>) {
    return std::string(std::forward<M>(message)());
  } else {
    return std::string(std::forward<M>(message));
  }
}
}  // namespace detail

// Adds a context layer to a failed result; `message` is a text or a callable returning one
// (called only on failure).
template <ResultType R, class M>
Result<typename std::remove_cvref_t<R>::value_type> with_context(R&& result, M&& message) {
  Result<typename std::remove_cvref_t<R>::value_type> out = std::forward<R>(result);
  if (!out) out.error().context(detail::context_text(std::forward<M>(message)));
  return out;
}

}  // namespace support

// Evaluates a Result expression; on failure returns its error from the enclosing
// function (which returns any Result), otherwise yields the value. The value is read
// unchecked: the failure has just been tested, and the throwing path of value() would
// keep small decoders that TRY every field from being inlined.
#define TRY(...)                                                                                            \
  ({                                                                                                        \
    auto&& tarvo_try_result_ = (__VA_ARGS__);                                                               \
    if (!tarvo_try_result_) return std::unexpected<::support::Error>(std::move(tarvo_try_result_).error()); \
    *std::move(tarvo_try_result_);                                                                          \
  })

// TRY for coroutines whose result is a Result. g++ 12 fails on CO_TRY(co_await ...):
// await into a variable first.
#define CO_TRY(...)                                                                      \
  ({                                                                                     \
    auto&& tarvo_try_result_ = (__VA_ARGS__);                                            \
    if (!tarvo_try_result_)                                                              \
      co_return std::unexpected<::support::Error>(std::move(tarvo_try_result_).error()); \
    *std::move(tarvo_try_result_);                                                       \
  })

template <>
struct fmt::formatter<support::Error> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const support::Error& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.one_line(), ctx);
  }
};
