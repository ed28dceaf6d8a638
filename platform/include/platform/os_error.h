#pragma once
// The error value of a failed system call: one text shape and one errno-to-kind table for
// every caller, so a missing file is NotFound wherever it is met.

#include <string_view>

#include "support/error.h"

namespace platform {

// The payload of an os_error, for the callers that tell one code from another (a missing
// file from a missing folder on its path, say).
struct SystemError {
  int code = 0;
  bool operator==(const SystemError&) const = default;
};

// The kind a caller may branch on for `code` (an errno value): NotFound, PermissionDenied,
// AlreadyExists, TooLarge, Timeout, Cancelled, Unsupported, InvalidInput or Network where
// one fits, Io for every other code.
support::ErrorKind os_error_kind(int code) noexcept;

// "<what>: <strerror> (os error <code>)", or without "<what>: " when `what` is empty, of
// os_error_kind(code), with the code attached as a SystemError.
support::Error os_error(std::string_view what, int code);

}  // namespace platform
