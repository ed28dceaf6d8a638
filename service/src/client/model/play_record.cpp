#include "service/client/model/play_record.h"

#include <openssl/evp.h>

#include "support/json/write.h"
#include "support/panic.h"

namespace tarvo::client {

namespace {

struct UploadWire {
  std::int32_t chart = 0;
  std::string token;
  std::optional<support::ServiceTime> chart_updated;

  static constexpr auto fields() {
    using S = UploadWire;
    return support::record("PlayUploadBody", support::required("chart", &S::chart),
                           support::required("token", &S::token),
                           support::optional("chartUpdated", &S::chart_updated));
  }
};

}  // namespace

std::string base64(std::string_view bytes) {
  // One byte more for the terminator EVP_EncodeBlock writes.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  // EVP_EncodeBlock takes an int length; the play data is far below that.
  support::check(bytes.size() <= std::size_t(INT32_MAX / 4 * 3), "base64: input too long");
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  out.resize(std::size_t(n));
  return out;
}

std::string PlayUploadBody::serialize() const {
  UploadWire w{chart, base64(token), std::nullopt};
  if (chart_updated) w.chart_updated = support::ServiceTime(*chart_updated);
  // Only an integer, Base64 text and a time: nothing the writer could refuse.
  return support::must(support::json::write(w), "play upload body");
}

}  // namespace tarvo::client
