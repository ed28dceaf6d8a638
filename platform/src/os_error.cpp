#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

support::ErrorKind os_error_kind(int code) noexcept {
  using support::ErrorKind;
  switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ESRCH:
      return ErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorKind::PermissionDenied;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorKind::AlreadyExists;
    case EFBIG:
    case E2BIG:
    case ENAMETOOLONG:
    case EOVERFLOW:
      return ErrorKind::TooLarge;
    case ETIMEDOUT:
      return ErrorKind::Timeout;
    case ECANCELED:
      return ErrorKind::Cancelled;
    case ENOSYS:
    case EOPNOTSUPP:
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
      return ErrorKind::Unsupported;
    case EINVAL:
      return ErrorKind::InvalidInput;
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTUNREACH:
      return ErrorKind::Network;
    default:
      return ErrorKind::Io;
  }
}

support::Error os_error(std::string_view what, int code) {
  // strerror's buffer may be shared; strerrordesc_np's texts are constant (and null for an
  // unknown code, where strerror would say "Unknown error").
  const char* text = ::strerrordesc_np(code);
  const std::string description = text ? std::string(text) : fmt::format("Unknown error {}", code);
  std::string message = what.empty() ? fmt::format("{} (os error {})", description, code)
                                     : fmt::format("{}: {} (os error {})", what, description, code);
  return support::Error(std::move(message), os_error_kind(code)).attach(SystemError{code});
}

}  // namespace platform
