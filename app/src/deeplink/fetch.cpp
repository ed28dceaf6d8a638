#include "service/client/cache.h"
#include "app/deeplink.h"

namespace tarvo::deeplink {

asio::awaitable<support::Result<std::shared_ptr<const client::Chart>>> fetch_deeplink_chart(std::int32_t id) {
  auto chart = co_await client::load<client::Chart>(id);
  co_return chart;
}

}  // namespace tarvo::deeplink
