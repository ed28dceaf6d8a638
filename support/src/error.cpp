/*
 * Builds errors as a stack of messages and renders them. The constructor stores the first message
 * and each context call adds one behind it, so storage runs from root cause to outermost context.
 * The readers walk it backwards to show the newest context first.
 */
#include "support/error.h"

#include <algorithm>

namespace support {

std::string_view to_string(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Other:
      return "other";
    case ErrorKind::NotFound:
      return "not found";
    case ErrorKind::PermissionDenied:
      return "permission denied";
    case ErrorKind::AlreadyExists:
      return "already exists";
    case ErrorKind::InvalidData:
      return "invalid data";
    case ErrorKind::InvalidInput:
      return "invalid input";
    case ErrorKind::Io:
      return "i/o error";
    case ErrorKind::Timeout:
      return "timed out";
    case ErrorKind::Cancelled:
      return "cancelled";
    case ErrorKind::Unsupported:
      return "unsupported";
    case ErrorKind::TooLarge:
      return "too large";
    case ErrorKind::Network:
      return "network error";
    case ErrorKind::PathTraversal:
      return "path traversal";
  }
  // Reached only by a value that matches no case. With no default label, compilers can warn when a
  // new kind is not handled.
  return "other";
}

Error::Error(std::string message, ErrorKind kind) : kind_(kind) { layers_.push_back(std::move(message)); }

Error& Error::context(std::string message) & {
  layers_.push_back(std::move(message));
  return *this;
}

// Lets context be chained on a temporary without a copy. The result refers to that same object, so
// it must be used or moved from before the temporary ends.
Error&& Error::context(std::string message) && {
  layers_.push_back(std::move(message));
  return std::move(*this);
}

// The views point into this error's own strings, so they last only while it lives and gains no
// further context.
std::vector<std::string_view> Error::chain() const { return {layers_.rbegin(), layers_.rend()}; }

namespace {
// Appends `text`, indenting every line after the first by `indent` spaces.
void append_indented(std::string& out, std::string_view text, std::size_t indent) {
  std::size_t start = 0;
  while (true) {
    auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      out.append(text.substr(start));
      return;
    }
    out.append(text.substr(start, nl + 1 - start));
    // Also runs after a final newline, which leaves the indent at the end of the output.
    out.append(indent, ' ');
    start = nl + 1;
  }
}
}  // namespace

std::string Error::display() const {
  std::string out = message();
  if (layers_.size() == 1) return out;
  out += "\n\nCaused by:";
  // The constructor stores a message, so the subtraction does not wrap.
  const std::size_t causes = layers_.size() - 1;
  for (std::size_t i = 0; i < causes; ++i) {
    // Index size - 2 is the layer just below the newest. With layers c, b, a added in that order,
    // cause 0 is b and cause 1 is c.
    const std::string& cause = layers_[layers_.size() - 2 - i];
    out += '\n';
    if (causes == 1) {
      out += "    ";
      append_indented(out, cause, 4);
    } else {
      out += fmt::format("{:>5}: ", i);
      // Five columns for the number plus a colon and a space make 7, so continuation lines align
      // with the text.
      append_indented(out, cause, 7);
    }
  }
  return out;
}

std::string Error::one_line() const {
  std::string out;
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (it != layers_.rbegin()) out += ": ";
    out += *it;
  }
  return out;
}

}  // namespace support
