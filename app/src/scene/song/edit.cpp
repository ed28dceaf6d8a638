// NOT DONE: stub bodies so the song scene links against the header.
#include "app/scene/song/edit.h"

namespace tarvo::scene {

bool chart_edit_permission(const data::BriefChartInfo&, std::optional<std::int32_t>) { return false; }

asio::awaitable<support::Result<LoadedChart>> save_chart_edit(std::string, quil::ui::ChartInfoEdit,
                                                              quil::SharedTexture, bool) {
  co_return support::fail("save_chart_edit not done");
}

asio::awaitable<support::Result<LoadedChart>> overwrite_chart(std::string, std::string, quil::SharedTexture,
                                                              std::int32_t, std::int32_t) {
  co_return support::fail("overwrite_chart not done");
}

asio::awaitable<support::Result<bool>> verify_chart(std::string, std::optional<std::int32_t>) {
  co_return support::fail("verify_chart not done");
}

}  // namespace tarvo::scene
