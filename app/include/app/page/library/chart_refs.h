#pragma once
// The charts of favourites collections as the library shows them: references that become
// chart cards, the folder a reference names on this device, the search filter both the
// local list and the references pass through, and the background jobs that fill in the
// descriptions of referenced online charts or fetch an online collection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "app/charts_view.h"
#include "service/client/model/chart.h"
#include "service/client/model/collection.h"
#include "service/data/collection.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "support/error.h"
#include "support/task.h"
#include "support/uuid.h"

namespace tarvo::page::library {

// The library's search text, read once per rebuild: "#" and a whole number (white space
// around it ignored) searches by id, anything else by name.
struct SearchFilter {
  std::optional<std::int32_t> id;
  std::string text;

  static SearchFilter from(std::string_view search);
};

// With an id filter, the chart's id equals it; otherwise the name contains the text, both
// lower-cased in ASCII only (an empty text matches every chart).
bool chart_matches_search(const SearchFilter& filter, const data::BriefChartInfo& info);

// A reference's stored description of a service chart.
data::ChartRefChartInfo chart_ref_info(const client::Chart& chart);
// "download/<id>" with that description.
data::ChartRef chart_ref_from_chart(const client::Chart& chart);
std::vector<data::ChartRef> chart_refs_from_charts(const std::vector<client::Chart>& charts);

// The folder below "data/charts" that holds the referenced chart: the path itself when a
// folder of that name is there; for an online reference, else the first local chart with
// its id; otherwise none. A path that is empty, ".", absolute, escapes the charts folder or
// names it is no folder.
support::Result<std::optional<std::string>> resolve_chart_folder(const data::ChartRef& ref,
                                                                 const DataRoot& root = data_root(),
                                                                 const data::DataSlot& slot = data::DATA);

// Local chart entries by their local path (the caller's list outlives the map).
using LocalChartsByPath = std::unordered_map<std::string, const charts_view::ChartEntry*>;

// The card a collection's reference becomes, or none when it is left out: a copy of the
// local chart's entry, else one built from the stored description, each only when it
// passes the filter. A reference with neither and no folder writes one warning line to
// the standard error output.
std::optional<charts_view::ChartCard> chart_ref_card(const LocalChartsByPath& local,
                                                     const SearchFilter& filter, const data::ChartRef& ref,
                                                     const DataRoot& root = data_root(),
                                                     const data::DataSlot& slot = data::DATA);

// The debug form of a reference in warnings: ChartRef { path: "…", info: none }.
std::string debug_chart_ref(const data::ChartRef& ref);

// GET /chart/multi-get for the ids (in decimal, joined by ","): the records of those that
// exist. Shared by every screen that looks many charts up at once.
asio::awaitable<support::Result<std::vector<client::Chart>>> multi_get_charts(std::vector<std::int32_t> ids);

// Fills in the descriptions of the list's online references from one multi-get; local
// references and ids the service did not return keep theirs. No online reference: no
// request. The list comes back in its order.
asio::awaitable<support::Result<std::vector<data::ChartRef>>> fetch_chart_ref_infos(
    std::vector<data::ChartRef> refs);

// The jobs over it; each takes its inputs and gives them back with the filled list.
using RefreshedCharts = std::pair<support::Uuid, std::vector<data::ChartRef>>;
support::Task<support::Result<RefreshedCharts>> refresh_collection_charts(support::Uuid collection,
                                                                          std::vector<data::ChartRef> refs);
using NewCollectionCharts = std::pair<std::string, std::vector<data::ChartRef>>;
support::Task<support::Result<NewCollectionCharts>> fill_new_collection_charts(
    std::string name, std::vector<data::ChartRef> refs);
// Filled only when adding; a removal gives the references back without a request.
using EditedCollectionCharts = std::tuple<std::vector<data::ChartRef>, support::Uuid, bool>;
support::Task<support::Result<EditedCollectionCharts>> fill_collection_edit_charts(
    std::vector<data::ChartRef> refs, support::Uuid collection, bool add);
// GET /collection/<id>.
support::Task<support::Result<client::Collection>> fetch_collection(std::int32_t id);

}  // namespace tarvo::page::library
