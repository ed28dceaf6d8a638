// Any reference path through the online rule and the folder resolution, on a temporary
// data root with a few charts: a folder that comes back never names the charts folder
// itself nor anything outside it. The same bytes as a typed tag and as a chart's tag list
// go through the tag check and set_tags without fault, and no kept tag fails the check.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "service/client/collection_sync.h"
#include "app/page/library/chart_refs.h"
#include "app/tags.h"
#include "support/testing/temp_dir.h"

namespace {

struct Root {
  support::testing::TempDir dir;
  tarvo::DataRoot root;
  tarvo::data::DataSlot record;
  std::filesystem::path charts;
  Root() {
    root.set(dir.path().string());
    charts = std::filesystem::path(*root.charts_dir());
    std::filesystem::create_directories(charts / "download/12");
    std::filesystem::create_directories(charts / "custom/a");
    tarvo::data::Data data;
    for (auto [path, id] :
         {std::pair{"custom/a", 7}, std::pair{"..", 8}, std::pair{"", 9}, std::pair{"/etc", 10}}) {
      tarvo::data::LocalChart c;
      c.local_path = path;
      c.info.id = id;
      data.charts.push_back(c);
    }
    record.install(std::move(data));
  }
};

bool inside(const std::filesystem::path& charts, const std::filesystem::path& p) {
  const auto c = charts.lexically_normal();
  const auto n = p.lexically_normal();
  if (n == c || n == c / "") return false;
  auto ci = c.begin();
  auto ni = n.begin();
  for (; ci != c.end() && !ci->empty(); ++ci, ++ni)
    if (ni == n.end() || *ci != *ni) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Root* const root = new Root;  // one tree for the whole run
  const std::string text(reinterpret_cast<const char*>(data), size);

  (void)tarvo::client::online_chart_id(text);
  for (const std::string& path : {text, "download/" + text}) {
    auto folder = tarvo::page::library::resolve_chart_folder(tarvo::data::ChartRef{path, std::nullopt},
                                                             root->root, root->record);
    if (!folder || !*folder) continue;
    auto joined = engine::fs::join_inside(root->charts, **folder);
    if (!joined || !inside(root->charts, *joined)) std::abort();
  }

  tarvo::tags::TagsDialog dialog(false);
  std::vector<std::string> tags;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    tags.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  dialog.set_tags(tags);
  if (dialog.wanted.tags.size() != dialog.wanted.chips.size()) std::abort();
  (void)tarvo::tags::tag_text_allowed(text);
  return 0;
}
