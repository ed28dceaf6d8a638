// NOT DONE: stub body so the song scene links against the header.
#include "app/scene/song/upload.h"

namespace tarvo::scene {

asio::awaitable<support::Result<data::BriefChartInfo>> upload_chart(std::string, std::optional<std::int32_t>,
                                                                    std::optional<support::UtcTime>) {
  co_return support::fail("upload_chart not done");
}

}  // namespace tarvo::scene
