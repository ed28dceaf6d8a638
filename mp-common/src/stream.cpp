/*
 * Formats a shortened byte dump, tells whether the calling thread is a runtime worker, and turns a
 * system error code into an Io error.
 */
#include "mp-common/stream.h"

#include <algorithm>
#include <iterator>

namespace tarvo_mp_common::stream_detail {

// With a limit of 2, the bytes 1, 2, 3 give [1, 2, ...]; no bytes give [].
std::string bytes_text(std::span<const std::uint8_t> bytes, std::size_t limit) {
  std::string out = "[";
  const std::size_t shown = std::min(bytes.size(), limit);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i) out += ", ";
    fmt::format_to(std::back_inserter(out), "{}", bytes[i]);
  }
  if (shown < bytes.size()) out += ", ...";
  out += ']';
  return out;
}

bool on_runtime_worker() {
  const support::Runtime* rt = support::Runtime::current();
  if (!rt) return false;
  const auto ids = rt->worker_ids();
  return std::find(ids.begin(), ids.end(), std::this_thread::get_id()) != ids.end();
}

std::unexpected<support::Error> io_error(const std::error_code& ec) {
  return support::fail(ec.message(), support::ErrorKind::Io);
}

}  // namespace tarvo_mp_common::stream_detail
